#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x0B_0x0C.h"

#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace Cs0x0B_0x0C {

namespace {
constexpr const char* kFetchLogTag = "AVGSDK";
constexpr const char* kFetchSource = "platform_client/Mobile/AVGSDK/RoomLogic/Cs0x0B_0x0C";
constexpr int kFetchDetailLevel = 5;
constexpr int kFetchErrorLevel = 4;
// The result of a queued request when the caller is not on the main thread.
constexpr int32_t kOutcomeOnProcessorThread = 0;
}  // namespace

#define FETCHALL_LOG(level, function, ...) \
  LogWriter::Print(LogWriter::Instance(), level, kFetchLogTag, kFetchSource, __LINE__, function, __VA_ARGS__)

bool CCmdCodec::EncodeBody() { return m_pEncPack->AddDWord(m_pSend->dwSeq, true); }

void CCmdCodec::DecodeBody(tag_st_obj*) {
  tagDataReply& r = *m_pReply;
  Read(r.dwFirstValue);
  Read(r.dwUpdateSeq);
  uint16_t count = 0;
  bool listRead = Read(count);
  CBIPack& pack = *m_pDecPack;
  // Every announced entry is kept; from the first failed read on, the rest
  // stay zeroed and are not read.
  if (listRead && count != 0) {
    r.users.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
      r.users.emplace_back();
      if (!listRead) continue;
      tagUserItem& item = r.users.back();
      listRead = pack.GetQWord(&item.u64Uin, true) && pack.GetByte(&item.cFlag) && pack.GetByte(&item.cClientType);
      if (!listRead) item = tagUserItem{};
    }
    // A short list is reported once, however many entries it lacks; the
    // body has ended with it, so the last value stays 0 unreported.
    if (!listRead) {
      PrintBrokenCodecFail();
      return;
    }
  }
  if (listRead) Read(r.dwLastValue);
}

bool CCsCmdJob::FetchAll(uint32_t dwSeq, IFetchAllCallback* callback) {
  tagDataSend* send = new tagDataSend();
  send->dwSeq = dwSeq;
  const bool sent = !IsPending() && SendCmdData(send, kOutcomeOnProcessorThread, callback);
  send->Release();
  if (!sent) {
    FETCHALL_LOG(kFetchDetailLevel, "FetchAll", "FetchAll Error");
    return false;
  }
  FETCHALL_LOG(kFetchDetailLevel, "FetchAll", "FetchAll Start(dwSeq=%lu)", static_cast<unsigned long>(dwSeq));
  return true;
}

void CCsCmdJob::HandleReplyData(int32_t& result, tagDataSend*, tagDataReply* reply) {
  if (!reply) {
    result = kCsCmdResultFail;
    return;
  }
  // Any reply is taken: the caller reads its result code itself.
  result = kCsCmdResultOk;
  if (reply->nResult != 0 || reply->users.empty()) return;
  const uint64_t self = AVGAPI_GetEnvUin();
  for (const tagUserItem& item : reply->users)
    if (item.u64Uin == self) return;
  FETCHALL_LOG(kFetchErrorLevel, "HandleReplyData", "SelfUin is not found in Cs0x0B_0x0C ReplyData");
}

void CCsCmdJob::Callback(int32_t result, tagDataSend*, tagDataReply* reply) {
  FETCHALL_LOG(kFetchDetailLevel, "Callback", "FetchAll Callback(eResult=%ld, nRetCode=%ld)", static_cast<long>(result),
               static_cast<long>(CallbackRetCode(reply)));
  IFetchAllCallback* callback = GetCallback();
  if (!callback) return;
  // Taken out of the job before the call, so a new fetch the callback
  // starts keeps its own.
  callback->AddRef();
  SetCallback(nullptr);
  callback->OnCallback(result, reply);
  callback->Release();
}

#undef FETCHALL_LOG

}  // namespace Cs0x0B_0x0C
