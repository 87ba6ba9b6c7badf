#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x2B_0x2C.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace Cs0x2B_0x2C {

namespace {
constexpr const char* kLogTag = "AVGSDK";
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/RoomLogic/Cs0x2B_0x2C";
}  // namespace

bool CCsCmdJob::ModifyOption(uint32_t securityFlag, uint32_t videoFlag, uint32_t audioFlag,
                             IAVGModifyOptionCallback* callback) {
  tagDataSend* send = new tagDataSend();
  send->eSecurityFlag = static_cast<uint8_t>(securityFlag);
  send->eVideoFlag = static_cast<uint8_t>(videoFlag);
  send->eAudioFlag = static_cast<uint8_t>(audioFlag);
  const bool sent = SendCmdData(send, 1, callback);
  send->Release();
  if (!sent) {
    LogWriter::Print(LogWriter::Instance(), 4, kLogTag, kSource, __LINE__, "ModifyOption", "ModifyOption Error");
    return false;
  }
  LogWriter::Print(LogWriter::Instance(), 5, kLogTag, kSource, __LINE__, "ModifyOption",
                   "ModifyOption Start(eSecurityFlag=%lu, eVideoFlag=%lu, eAudioFlag=%lu)",
                   static_cast<unsigned long>(securityFlag), static_cast<unsigned long>(videoFlag),
                   static_cast<unsigned long>(audioFlag));
  return true;
}

void CCsCmdJob::Callback(int32_t result, tagDataSend* send, tagDataReply* reply) {
  const uint32_t security = send ? send->eSecurityFlag : 0;
  const uint32_t video = send ? send->eVideoFlag : 0;
  const uint32_t audio = send ? send->eAudioFlag : 0;
  LogWriter::Print(LogWriter::Instance(), 5, kLogTag, kSource, __LINE__, "Callback",
                   "ModifyOption Callback(eResult=%ld, nRetCode=%ld, eSecurityFlag=%lu, eVideoFlag=%lu, "
                   "eAudioFlag=%lu)",
                   static_cast<long>(result), static_cast<long>(CallbackRetCode(reply)),
                   static_cast<unsigned long>(security), static_cast<unsigned long>(video),
                   static_cast<unsigned long>(audio));
  if (IAVGModifyOptionCallback* callback = GetCallback())
    callback->OnCallback(result, reply, security != 0, video != 0, audio != 0);
}

}  // namespace Cs0x2B_0x2C
