#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x6B_0x6C.h"

#include <cstdio>

namespace Cs0x6B_0x6C {

bool CCsCmdJob::ChangeWorkMode(uint32_t eSrcMode, uint32_t eDstMode, IAVGChangeWorkModeCallback* callback) {
  tagDataSend* send = new tagDataSend();
  send->eSrcMode = static_cast<uint16_t>(eSrcMode);
  send->eDstMode = static_cast<uint16_t>(eDstMode);
  const bool sent = SendCmdData(send, 1, callback);
  send->Release();
  char line[96];
  if (sent)
    std::snprintf(line, sizeof line, "ChangeWorkMode Start(eSrcMode=%lu, eDstMode=%lu)",
                  static_cast<unsigned long>(eSrcMode), static_cast<unsigned long>(eDstMode));
  else
    std::snprintf(line, sizeof line, "ChangeWorkMode Error");
  AVGRightCmdLog("ChangeWorkMode", line);
  return sent;
}

void CCsCmdJob::Callback(int32_t result, tagDataSend* send, tagDataReply* reply) {
  const uint32_t src = send ? send->eSrcMode : 0;
  const uint32_t dst = send ? send->eDstMode : 0;
  char line[160];
  std::snprintf(line, sizeof line, "ChangeWorkMode Callback(eResult=%ld, nRetCode=%ld, eSrcMode=%lu, eDstMode=%lu)",
                static_cast<long>(result), static_cast<long>(CallbackRetCode(reply)), static_cast<unsigned long>(src),
                static_cast<unsigned long>(dst));
  AVGRightCmdLog("Callback", line);
  IAVGChangeWorkModeCallback* callback = GetCallback();
  if (!callback) return;
  callback->AddRef();
  SetCallback(nullptr);
  callback->OnCallback(result, reply, src, dst);
  callback->Release();
}

}  // namespace Cs0x6B_0x6C
