// The records the room logic hands its owner by value: the reliable-UDP
// limits the owner sets, the quality block (GetQualityParam) and the
// figures of the last hello (GetHelloStat).
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"

// The twelve UDT parameters of the ability option, then the timeline delta
// of the protobuf QoS push.
struct tagAVGUDTLimits {
  uint32_t dwSendq = 0;
  uint32_t dwMinResend = 0;
  uint32_t dwMaxResend = 0;
  uint32_t dwRtt = 0;
  uint32_t dwReget1 = 0;
  uint32_t dwReget2 = 0;
  uint32_t dwTimeout = 0;
  uint32_t dwRecvq = 0;
  uint32_t dwFlag = 0;
  uint32_t dwResendCnt = 0;
  uint32_t dwTimerResendCnt = 0;
  uint32_t dwSwitch = 0;
  uint32_t dwTimeline = 0;
};

// Losses in 0.01 % units, rates in kbit/s and packets per second over the
// last hello period.
struct tagAVGRoomQualityParam {
  uint32_t dwSendRate = 0;
  uint32_t dwSendPacketRate = 0;
  uint16_t wUplinkLoss = 0;
  // Word 4 of the last hello reply.
  uint16_t wReplyValue = 0;
  uint32_t dwRecvRate = 0;
  uint32_t dwRecvPacketRate = 0;
  uint16_t wDownlinkLoss = 0;
  // 100 x the mean sequence gap of the last hello.
  uint16_t wGapFigure = 0;
  // The last hello's process CPU figure and the one beside it.
  uint16_t wHelloValue1 = 0;
  uint16_t wHelloValue2 = 0;
  uint32_t dwRtt = 0;
  uint8_t cUDTSendPresent = 0;
  uint8_t cUDTRecvPresent = 0;
  uint16_t wUDTSendLossRate = 0;
  uint16_t wUDTSendLossMode = 0;
  uint16_t wUDTRecvLossRate = 0;
  uint16_t wUDTRecvLossMode = 0;
  uint8_t cOCState = 0;
  // Stream packets of the last hello interval by their path.
  uint32_t dwOCPackets = 0;
  uint32_t dwChannelPackets = 0;
  uint32_t dwLastOCOperation = 0;
  tagAVGServerAddr server;
  uint32_t dwHwCodecFlag = 0;
};

// One entry of the hello's per-member report lists.
struct tagAVGHelloReportA {
  uint32_t dwValue[5] = {};
};
struct tagAVGHelloReportB {
  uint32_t dwValue[6] = {};
};

// The figures of the last hello sent. The lists belong to the room logic
// and stay valid until its next hello.
struct tagAVGRoomHelloStat {
  uint32_t dwPeriodStartTick = 0;
  uint32_t dwSendTick = 0;
  // Bytes sent / 256 (21 bits kept) and packets sent / 2.
  uint32_t dwSentBytes256 = 0;
  uint32_t dwSentPackets2 = 0;
  uint16_t wUplinkLoss = 0;
  uint16_t wReplyValue = 0;
  uint32_t dwRecvBytes = 0;
  uint32_t dwRecvPackets2 = 0;
  uint16_t wDownlinkLoss = 0;
  uint16_t wGapFigure = 0;
  uint16_t wHelloValue1 = 0;
  uint16_t wHelloValue2 = 0;
  uint32_t dwRtt = 0;
  const tagAVGHelloReportA* pListA = nullptr;
  uint32_t dwListACount = 0;
  const tagAVGHelloReportB* pListB = nullptr;
  uint32_t dwListBCount = 0;
};
