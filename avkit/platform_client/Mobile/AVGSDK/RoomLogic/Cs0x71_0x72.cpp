#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x71_0x72.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace Cs0x71_0x72 {

namespace {
constexpr const char* kLogTag = "AVGSDK";
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/RoomLogic/Cs0x71_0x72";
}  // namespace

bool CCsCmdJob::ModifyGAdmin(uint64_t target, uint32_t type, IAVGModifyGAdminCallback* callback) {
  tagDataSend* send = new tagDataSend();
  send->u64Target = target;
  send->eType = static_cast<uint8_t>(type);
  const bool sent = SendCmdData(send, 1, callback);
  send->Release();
  if (!sent) {
    LogWriter::Print(LogWriter::Instance(), 4, kLogTag, kSource, __LINE__, "ModifyGAdmin", "ModifyGAdmin Error");
    return false;
  }
  LogWriter::Print(LogWriter::Instance(), 5, kLogTag, kSource, __LINE__, "ModifyGAdmin",
                   "ModifyGAdmin Start(eType=%lu)", static_cast<unsigned long>(type));
  return true;
}

void CCsCmdJob::Callback(int32_t result, tagDataSend* send, tagDataReply* reply) {
  const uint32_t type = send ? send->eType : 0;
  LogWriter::Print(LogWriter::Instance(), 5, kLogTag, kSource, __LINE__, "Callback",
                   "ModifyGAdmin Callback(eResult=%ld, nRetCode=%ld, eType=%lu)", static_cast<long>(result),
                   static_cast<long>(CallbackRetCode(reply)), static_cast<unsigned long>(type));
  if (IAVGModifyGAdminCallback* callback = GetCallback()) callback->OnCallback(result, reply, type);
}

}  // namespace Cs0x71_0x72
