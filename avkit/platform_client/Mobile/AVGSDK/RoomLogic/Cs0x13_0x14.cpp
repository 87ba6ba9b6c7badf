#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x13_0x14.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace Cs0x13_0x14 {

namespace {
constexpr const char* kLogTag = "AVGSDK";
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/RoomLogic/Cs0x13_0x14";
constexpr uint32_t kMaxViewSize = 0xFFFF;
}  // namespace

bool CCmdCodec::EncodeBody() {
  bool ok = m_pEncPack->AddWord(static_cast<uint16_t>(m_pSend->pt_ar.size()), true);
  for (const tagAVGView& view : m_pSend->pt_ar) {
    ok = ok && m_pEncPack->AddQWord(view.u64TinyID, true) && m_pEncPack->AddWord(view.wHeight, true) &&
         m_pEncPack->AddWord(view.wWidth, true) && m_pEncPack->AddByte(view.cReserve) &&
         m_pEncPack->AddDWord(view.dwReserve, true);
  }
  return ok && m_pEncPack->AddDWord(m_pSend->dwFlags, true);
}

void CCmdCodec::DecodeBody(tag_st_obj*) { Read(m_pReply->dwValue); }

bool CCsCmdJob::RequestView(const tagViewEntry* views, uint32_t count, uint32_t flags,
                            IAVGRequestViewCallback* callback) {
  if (!views && count != 0) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (views[i].dwWidth > kMaxViewSize || views[i].dwHeight > kMaxViewSize) return false;
  }
  tagDataSend* send = new tagDataSend();
  for (uint32_t i = 0; i < count; ++i) {
    tagAVGView view;
    view.u64TinyID = views[i].u64TinyID;
    view.wHeight = static_cast<uint16_t>(views[i].dwHeight);
    view.wWidth = static_cast<uint16_t>(views[i].dwWidth);
    send->pt_ar.push_back(view);
    LogWriter::Print(LogWriter::Instance(), 5, kLogTag, kSource, __LINE__, "RequestView", "[%lu] %llu - %ux%u",
                     static_cast<unsigned long>(i), static_cast<unsigned long long>(view.u64TinyID),
                     static_cast<unsigned>(view.wWidth), static_cast<unsigned>(view.wHeight));
  }
  send->dwFlags = flags;
  const bool sent = SendCmdData(send, 1, callback);
  send->Release();
  if (!sent) {
    LogWriter::Print(LogWriter::Instance(), 4, kLogTag, kSource, __LINE__, "RequestView", "RequestView Error");
    return false;
  }
  LogWriter::Print(LogWriter::Instance(), 5, kLogTag, kSource, __LINE__, "RequestView",
                   "RequestView Start(dwCount=%lu, dwFlags = %lu", static_cast<unsigned long>(count),
                   static_cast<unsigned long>(flags));
  return true;
}

void CCsCmdJob::Callback(int32_t result, tagDataSend*, tagDataReply* reply) {
  LogWriter::Print(LogWriter::Instance(), 5, kLogTag, kSource, __LINE__, "Callback",
                   "RequestView Callback(eResult=%ld, nRetCode=%ld)", static_cast<long>(result),
                   static_cast<long>(CallbackRetCode(reply)));
  if (IAVGRequestViewCallback* callback = GetCallback()) callback->OnCallback(result, reply);
}

}  // namespace Cs0x13_0x14
