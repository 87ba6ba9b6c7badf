#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushUDT.h"

#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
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
