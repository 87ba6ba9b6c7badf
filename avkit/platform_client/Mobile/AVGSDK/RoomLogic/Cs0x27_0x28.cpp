#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x27_0x28.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace Cs0x27_0x28 {

namespace {
constexpr const char* kBanLogTag = "AVGSDK";
constexpr const char* kBanSource = "platform_client/Mobile/AVGSDK/RoomLogic/Cs0x27_0x28";
constexpr int kBanLogLevel = 5;
}  // namespace

bool CCmdCodec::EncodeBody() {
  return m_pEncPack->AddQWord(m_pSend->u64Uin, true) && m_pEncPack->AddByte(m_pSend->cBanType) &&
         m_pEncPack->AddDWord(m_pSend->dwDuration, true);
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  Read(m_pReply->u64Uin);
  Read(m_pReply->dwBanResult);
  Read(m_pReply->dwSecond);
  Read(m_pReply->dwReserved);
}

bool CCsCmdJob::Ban(uint64_t uin, uint32_t banType, IAVGBanCallback* callback) {
  tagDataSend* send = new tagDataSend();
  send->u64Uin = uin;
  send->cBanType = static_cast<uint8_t>(banType);
  const bool sent = SendCmdData(send, 1, callback);
  send->Release();
  if (!sent) {
    LogWriter::Print(LogWriter::Instance(), kBanLogLevel, kBanLogTag, kBanSource, __LINE__, "Ban",
                     "Ban Error");
    return false;
  }
  LogWriter::Print(LogWriter::Instance(), kBanLogLevel, kBanLogTag, kBanSource, __LINE__, "Ban",
                   "Ban Start(eBanType=%lu)", static_cast<unsigned long>(banType));
  return true;
}

void CCsCmdJob::HandleReplyData(int32_t& result, tagDataSend* send, tagDataReply* reply) {
  const bool accepted = reply && send && reply->nResult == 0 && reply->u64Uin == send->u64Uin;
  result = accepted ? kCsCmdResultOk : kCsCmdResultFail;
}

void CCsCmdJob::Callback(int32_t result, tagDataSend* send, tagDataReply* reply) {
  IAVGBanCallback* callback = GetCallback();
  if (!callback) return;
  const uint32_t banType = send ? send->cBanType : 0;
  const uint32_t banResult = reply ? reply->dwBanResult : 0;
  const uint32_t seconds = reply ? reply->dwSecond : 0;
  LogWriter::Print(LogWriter::Instance(), kBanLogLevel, kBanLogTag, kBanSource, __LINE__,
                   "Callback",
                   "Ban Callback(eResult=%ld, nRetCode=%ld, u64Uin=%llu, eBanType=%lu, "
                   "eBanResult=%lu, dwSecond=%lu)",
                   static_cast<long>(result), static_cast<long>(reply ? reply->nResult : 1),
                   static_cast<unsigned long long>(reply ? reply->u64Uin : 0),
                   static_cast<unsigned long>(banType), static_cast<unsigned long>(banResult),
                   static_cast<unsigned long>(seconds));
  callback->OnBanResult(result, reply, send ? send->u64Uin : 0, banType, banResult, seconds);
}

}  // namespace Cs0x27_0x28
