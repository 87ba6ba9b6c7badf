#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushUDT.h"

#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtRecv.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtSend.h"

bool AVGReadUDTParamBlock(const uint8_t* bytes, uint32_t length, tagUDTSendParams* send,
                          tagUDTRecvParams* recv) {
  if (!bytes || length < kAVGUDTParamBlockMin || !send || !recv) return false;
  CBIPack pack;
  if (!pack.SetUnpackBuf(bytes, length, true)) return false;
  uint8_t enable = 0;
  pack.GetByte(&enable);
  if (!enable) return false;
  uint16_t words[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (uint16_t& word : words)
    if (!pack.GetWord(&word, true)) break;
  *send = tagUDTSendParams{};
  *recv = tagUDTRecvParams{};
  send->wQueuePeriod = words[0];
  send->wResendMin = words[1];
  send->wResendMax = words[2];
  send->wRTTDelta = words[3];
  recv->wFirstReGetTime = words[4];
  recv->wDataRequestInterval = words[5];
  recv->wSpare = words[6];
  recv->wTimelineDeltaMax = words[7];
  send->wMaxResendCnt = words[8];
  return true;
}

void AVGApplyUDTParams(ICoreCsProcessor* processor, int32_t udtVersion, const tagUDTSendParams& send,
                       const tagUDTRecvParams& recv) {
  if (!processor) return;
  processor->SetUDTMode(1);
  processor->EnableUDTSend(true);
  processor->SetUDTV2(udtVersion > 0 ? 1 : 0);
  processor->SetUDTParams(&send, &recv);
}

bool AVGUDTParamsFromQosPush(const Sc0x11B_0x11C::tagUDTParam& param, uint32_t timelineDelta,
                             tagUDTSendParams* send, tagUDTRecvParams* recv) {
  if (!param.cEnable || !send || !recv) return false;
  *send = tagUDTSendParams{};
  *recv = tagUDTRecvParams{};
  send->wQueuePeriod = static_cast<uint16_t>(param.dwQueuePeriod);
  send->wResendMin = static_cast<uint16_t>(param.dwMinResend);
  send->wResendMax = static_cast<uint16_t>(param.dwMaxResend);
  send->wRTTDelta = static_cast<uint16_t>(param.dwRttDelta);
  send->wMaxResendCnt = static_cast<uint16_t>(param.dwMaxResendCount);
  send->wTimerResendCnt = static_cast<uint16_t>(param.dwTimerResendCount);
  recv->wTimelineDeltaMax = static_cast<uint16_t>(param.dwTimelineDeltaMax);
  recv->wFirstReGetTime = static_cast<uint16_t>(param.dwFirstReGetTime);
  recv->wDataRequestInterval = static_cast<uint16_t>(param.dwDataRequestInterval);
  recv->wSpare = static_cast<uint16_t>(param.dwReceiverField8);
  recv->wLossCalcPeriod = 0;
  recv->wTimelineDelta = static_cast<uint16_t>(timelineDelta);
  return true;
}
