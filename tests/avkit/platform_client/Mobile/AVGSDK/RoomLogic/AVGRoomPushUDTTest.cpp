#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessorImpl.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushUDT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtRecv.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtSend.h"

namespace roompushudt_test {

using roomtest::hex;

struct BlockCase {
  const char* name;
  const char* block;
  bool enabled;
  // queue, min, max, rtt, max resend count
  std::vector<uint16_t> send;
  // timeline delta max, first re-get, request interval, spare
  std::vector<uint16_t> recv;
};

TEST(UDTParamBlockTest, ReadsTheFieldsInOrderWhileBytesRemain) {
  const BlockCase cases[] = {
      {"full", "01 0258 012C 0320 00C8 0064 0032 0011 0190 0007", true, {600, 300, 800, 200, 7}, {400, 100, 50, 17}},
      {"17 bytes: no resend count", "05 0001 0002 0003 0004 0005 0006 0007 0008", true, {1, 2, 3, 4, 0}, {8, 5, 6, 7}},
      {"18 bytes: half a resend count", "01 0001 0002 0003 0004 0005 0006 0007 0008 09", true, {1, 2, 3, 4, 0},
       {8, 5, 6, 7}},
      {"16 bytes", "01 0001 0002 0003 0004 0005 0006 0007 00", false, {}, {}},
      {"disabled", "00 0258 012C 0320 00C8 0064 0032 0011 0190 0007", false, {}, {}},
      {"empty", "", false, {}, {}},
  };
  for (const BlockCase& c : cases) {
    const auto bytes = hex(c.block);
    tagUDTSendParams send;
    send.wTimerResendCnt = 77;  // untouched unless read
    tagUDTRecvParams recv;
    recv.wLossCalcPeriod = 77;
    EXPECT_EQ(AVGReadUDTParamBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), &send, &recv), c.enabled)
        << c.name;
    if (!c.enabled) {
      EXPECT_EQ(send.wTimerResendCnt, 77) << c.name;
      continue;
    }
    EXPECT_EQ((std::vector<uint16_t>{send.wQueuePeriod, send.wResendMin, send.wResendMax, send.wRTTDelta,
                                     send.wMaxResendCnt}),
              c.send)
        << c.name;
    EXPECT_EQ((std::vector<uint16_t>{recv.wTimelineDeltaMax, recv.wFirstReGetTime, recv.wDataRequestInterval,
                                     recv.wSpare}),
              c.recv)
        << c.name;
    // The timer resend count, the loss period and the timeline delta are
    // not the block's: 0.
    EXPECT_EQ(send.wTimerResendCnt, 0) << c.name;
    EXPECT_EQ(recv.wLossCalcPeriod, 0) << c.name;
    EXPECT_EQ(recv.wTimelineDelta, 0) << c.name;
  }
  EXPECT_FALSE(AVGReadUDTParamBlock(nullptr, 19, nullptr, nullptr));
}

// A processor that notes the UDT calls it is given before doing them.
class NotingProcessor : public CAVGCsProcessor {
 public:
  bool SetUDTMode(uint32_t mode) override {
    calls.push_back("SetUDTMode " + std::to_string(mode));
    return CAVGCsProcessor::SetUDTMode(mode);
  }
  bool EnableUDTSend(bool on) override {
    calls.push_back(std::string("EnableUDTSend ") + (on ? "1" : "0"));
    return CAVGCsProcessor::EnableUDTSend(on);
  }
  bool SetUDTV2(uint8_t on) override {
    calls.push_back("SetUDTV2 " + std::to_string(on));
    return CAVGCsProcessor::SetUDTV2(on);
  }
  bool SetUDTParams(const tagUDTSendParams* send, const tagUDTRecvParams* recv) override {
    calls.push_back("SetUDTParams " + std::to_string(send ? send->wQueuePeriod : 0) + " " +
                    std::to_string(recv ? recv->wTimelineDeltaMax : 0));
    return CAVGCsProcessor::SetUDTParams(send, recv);
  }
  std::vector<std::string> calls;
};

TEST(UDTParamBlockTest, TheProcessorGetsModeSenderVersionAndParametersInThatOrder) {
  for (int32_t version : {2, 0}) {
    auto* proc = new NotingProcessor();
    tagUDTSendParams send;
    send.wQueuePeriod = 600;
    tagUDTRecvParams recv;
    recv.wTimelineDeltaMax = 400;
    AVGApplyUDTParams(proc, version, send, recv);
    EXPECT_EQ(proc->calls, (std::vector<std::string>{"SetUDTMode 1", "EnableUDTSend 1",
                                                     version ? "SetUDTV2 1" : "SetUDTV2 0", "SetUDTParams 600 400"}));
    ASSERT_TRUE(proc->HasUDTSend());
    EXPECT_EQ(proc->UDTSender()->Params().wQueuePeriod, 600);
    proc->Destroy();
    proc->Release();
  }
  AVGApplyUDTParams(nullptr, 2, tagUDTSendParams{}, tagUDTRecvParams{});
}

TEST(UDTParamBlockTest, TheProtobufQosPushSplitsItsParametersIntoSenderAndReceiverRecords) {
  Sc0x11B_0x11C::tagUDTParam param;
  param.dwQueuePeriod = 11;
  param.dwMinResend = 12;
  param.dwMaxResend = 13;
  param.dwRttDelta = 14;
  param.dwFirstReGetTime = 15;
  param.dwDataRequestInterval = 16;
  param.dwReceiverField8 = 17;
  param.dwTimelineDeltaMax = 18;
  param.dwMaxResendCount = 19;
  param.dwTimerResendCount = 0x10014;  // taken as 16 bits: 20
  tagUDTSendParams send;
  tagUDTRecvParams recv;
  // Not enabled: nothing is applied and both records stay as they were.
  send.wQueuePeriod = 7;
  EXPECT_FALSE(AVGUDTParamsFromQosPush(param, 1500, &send, &recv));
  EXPECT_EQ(send.wQueuePeriod, 7);
  param.cEnable = 1;
  ASSERT_TRUE(AVGUDTParamsFromQosPush(param, 1500, &send, &recv));
  EXPECT_EQ((std::vector<uint16_t>{send.wQueuePeriod, send.wResendMin, send.wResendMax, send.wRTTDelta,
                                   send.wMaxResendCnt, send.wTimerResendCnt}),
            (std::vector<uint16_t>{11, 12, 13, 14, 19, 20}));
  EXPECT_EQ((std::vector<uint16_t>{recv.wTimelineDeltaMax, recv.wFirstReGetTime, recv.wDataRequestInterval,
                                   recv.wSpare, recv.wLossCalcPeriod, recv.wTimelineDelta}),
            (std::vector<uint16_t>{18, 15, 16, 17, 0, 1500}));
  ASSERT_TRUE(AVGUDTParamsFromQosPush(param, 900, &send, &recv));
  EXPECT_EQ(recv.wTimelineDelta, 900);
}

}  // namespace roompushudt_test
