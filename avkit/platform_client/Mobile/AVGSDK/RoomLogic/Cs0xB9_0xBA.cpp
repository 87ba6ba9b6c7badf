#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0xB9_0xBA.h"

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"

namespace Cs0xB9_0xBA {

namespace {
constexpr const char* kLogTag = "AVGSDK";
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/RoomLogic/Cs0xB9_0xBA";
}  // namespace

bool CCmdCodec::EncodeBody() {
  AVGRoomLogic::CmdCodec::CAVGAbilityCodec abilityCodec;
  CBIBuffer ability;
  if (!m_pSend->pAbilityOption || !abilityCodec.Encode(m_pSend->pAbilityOption, ability)) {
    PrintBrokenCodecFail();
    return true;
  }
  return m_pEncPack->AddBuf(ability) && m_pEncPack->AddDWord(m_pSend->dwReserved, true);
}

void CCmdCodec::DecodeBody(tag_st_obj* context) {
  // A reply is only ever read for its own request: both records carry the
  // family's reply sub-command.
  if (const tagDataSend* pDataSend = dynamic_cast<const tagDataSend*>(context)) {
    const tagDataReply* m_pOutST = m_pReply;
    XP_ASSERT(m_pOutST->wSubCmdReply == pDataSend->wSubCmdReply);
  }
  Read(m_pReply->dwValue);
}

bool CCsCmdJob::ChangeAVAbility(tagAVGAbilityOption* option, IAVGChangeAVAbilityCallback* callback) {
  if (!option) {
    LogWriter::Print(LogWriter::Instance(), 5, kLogTag, kSource, __LINE__, "ChangeAVAbility",
                     "ChangeAVAbility Param Error");
    return false;
  }
  tagDataSend* send = new tagDataSend();
  send->SetAbilityOption(option);
  const bool sent = SendCmdData(send, 1, callback);
  send->Release();
  if (!sent) {
    LogWriter::Print(LogWriter::Instance(), 5, kLogTag, kSource, __LINE__, "ChangeAVAbility",
                     "ChangeAVAbility Error");
    return false;
  }
  LogWriter::Print(LogWriter::Instance(), 5, kLogTag, kSource, __LINE__, "ChangeAVAbility",
                   "ChangeAVAbility Start(dwFlags=%lu)", static_cast<unsigned long>(option->dwFlag));
  return true;
}

void CCsCmdJob::Callback(int32_t result, tagDataSend* send, tagDataReply* reply) {
  LogWriter::Print(LogWriter::Instance(), 5, kLogTag, kSource, __LINE__, "Callback",
                   "ChangeAVAbility Callback(eResult=%ld, nRetCode=%ld, dwFlags=%lu)", static_cast<long>(result),
                   static_cast<long>(CallbackRetCode(reply)),
                   static_cast<unsigned long>(AVGAbilityFlags(send ? send->pAbilityOption : nullptr)));
  if (IAVGChangeAVAbilityCallback* callback = GetCallback()) callback->OnCallback(result, reply);
}

}  // namespace Cs0xB9_0xBA
