#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x25_0x26.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace Cs0x25_0x26 {

namespace {
constexpr const char* kLogTag = "AVGSDK";
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/RoomLogic/Cs0x25_0x26";
}  // namespace

bool CCmdCodec::EncodeBody() {
  return m_pEncPack->AddByte(m_pSend->eChangeType) && m_pEncPack->AddDWord(m_pSend->dwReserved, true);
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  Read(m_pReply->eChangeResult);
  Read(m_pReply->dwValue);
}

bool CCsCmdJob::ChangeAVState(uint32_t changeType, IAVGChangeAVStateCallback* callback) {
  tagDataSend* send = new tagDataSend();
  send->eChangeType = static_cast<uint8_t>(changeType);
  const bool sent = SendCmdData(send, 1, callback);
  send->Release();
  if (!sent) {
    LogWriter::Print(LogWriter::Instance(), 4, kLogTag, kSource, __LINE__, "ChangeAVState", "ChangeAVState Error");
    return false;
  }
  LogWriter::Print(LogWriter::Instance(), 5, kLogTag, kSource, __LINE__, "ChangeAVState",
                   "ChangeAVState Start(eChangeType=%lu)", static_cast<unsigned long>(changeType));
  return true;
}

void CCsCmdJob::Callback(int32_t result, tagDataSend* send, tagDataReply* reply) {
  const uint32_t changeType = send ? send->eChangeType : 0;
  const uint32_t changeResult = reply ? reply->eChangeResult : 0;
  LogWriter::Print(LogWriter::Instance(), 5, kLogTag, kSource, __LINE__, "Callback",
                   "ChangeAVState Callback(eResult=%ld, nRetCode=%ld, eChangeType=%u, eChangeResult=%lu)",
                   static_cast<long>(result), static_cast<long>(CallbackRetCode(reply)),
                   static_cast<unsigned>(changeType), static_cast<unsigned long>(changeResult));
  if (IAVGChangeAVStateCallback* callback = GetCallback())
    callback->OnCallback(result, reply, changeType, changeResult);
}

}  // namespace Cs0x25_0x26
