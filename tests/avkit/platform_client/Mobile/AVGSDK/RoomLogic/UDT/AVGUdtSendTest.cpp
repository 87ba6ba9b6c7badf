// The reliable-UDP sender on a manual clock: parameter floors, the round
// trip estimate, resends and their limits, the resend burst bound and the
// loss statistics. The timer's tick is driven by calling OnTimer.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtSend.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"

namespace udtsendtest {

class RecordingSendCallBack : public IUDTSendEventCallBack {
 public:
  void OnResendData(const uint8_t* data, uint32_t length) override {
    resent.emplace_back(reinterpret_cast<const char*>(data), length);
  }
  std::vector<std::string> resent;
};

class UdtSendTest : public xptasktest::ManualClockTest {
 protected:
  UdtSendTest() : sender_(&callback_) {}
  void add(uint32_t seq, const std::string& tag = "") {
    const std::string bytes = "pkt" + std::to_string(seq) + tag;
    ASSERT_TRUE(sender_.AddSendPacket(reinterpret_cast<const uint8_t*>(bytes.data()),
                                      static_cast<uint32_t>(bytes.size()), seq));
  }
  void tick() { sender_.OnTimer(CAVGUdtSend::kTimerId); }
  RecordingSendCallBack callback_;
  CAVGUdtSend sender_;
};

TEST_F(UdtSendTest, ZeroParametersTakeTheFloorsAndDefaults) {
  sender_.UDTSetSendParams(tagUDTSendParams{});
  const tagUDTSendParams& p = sender_.Params();
  EXPECT_EQ(500, p.wQueuePeriod);
  EXPECT_EQ(200, p.wResendMin);
  EXPECT_EQ(500, p.wResendMax);
  EXPECT_EQ(150, p.wRTTDelta);
  EXPECT_EQ(5, p.wMaxResendCnt);
  EXPECT_EQ(10, p.wTimerResendCnt);
  // Values above the floors are kept as given.
  sender_.UDTSetSendParams(tagUDTSendParams{3000, 250, 2500, 180, 3, 4});
  EXPECT_EQ(3000, sender_.Params().wQueuePeriod);
  EXPECT_EQ(250, sender_.Params().wResendMin);
  EXPECT_EQ(2500, sender_.Params().wResendMax);
  EXPECT_EQ(180, sender_.Params().wRTTDelta);
  EXPECT_EQ(3, sender_.Params().wMaxResendCnt);
  EXPECT_EQ(4, sender_.Params().wTimerResendCnt);
}

TEST_F(UdtSendTest, RoundTripMovesTheEstimateAndTheResendInterval) {
  ASSERT_EQ(150u, sender_.RTTEstimate());
  sender_.UpdateRTT(120);
  EXPECT_EQ(220u, sender_.RTTEstimate());
  EXPECT_EQ(370u, sender_.ResendInterval());
  sender_.UpdateRTT(30);
  EXPECT_EQ(200u, sender_.RTTEstimate());
  EXPECT_EQ(350u, sender_.ResendInterval());
  // A long round trip is capped by the resend maximum.
  sender_.UpdateRTT(5000);
  EXPECT_EQ(5100u, sender_.RTTEstimate());
  EXPECT_EQ(2000u, sender_.ResendInterval());
}

TEST_F(UdtSendTest, UnacknowledgedPacketIsResentAtMostMaxTimesThenExpires) {
  sender_.UDTSetSendParams(tagUDTSendParams{2000, 200, 2000, 150, 3, 10});
  add(7);
  add(8);
  const uint32_t acked[] = {8};
  EXPECT_TRUE(sender_.OnAck(acked, 1));
  for (int i = 0; i < 20; ++i) {
    advanceMs(50);
    tick();
  }
  // 1000 ms at a 200 ms interval would allow 5; the count stops at 3, and
  // the acknowledged packet is never resent.
  ASSERT_EQ(3u, callback_.resent.size());
  for (const std::string& r : callback_.resent) EXPECT_EQ("pkt7", r);
  EXPECT_EQ(3u, sender_.ResentCount());
  EXPECT_EQ(0u, sender_.UnackedCount());

  // With a high count, the queue period is what gives the packet up.
  sender_.UDTSetSendParams(tagUDTSendParams{1000, 200, 2000, 150, 100, 10});
  callback_.resent.clear();
  add(9);
  advanceMs(999);
  tick();
  EXPECT_EQ(1u, sender_.UnackedCount());
  advanceMs(1);
  tick();
  EXPECT_EQ(0u, sender_.UnackedCount());
  advanceMs(500);
  tick();
  EXPECT_EQ(1u, callback_.resent.size());  // the one at 999 ms only
}

TEST_F(UdtSendTest, WithoutTimerResendNothingIsResentButExpiryAndStatisticsRun) {
  sender_.UDTSetSendParams(tagUDTSendParams{1000, 200, 2000, 150, 5, 10});
  sender_.EnableTimerResend(false);
  add(1);
  add(2);
  for (int i = 0; i < 25; ++i) {
    advanceMs(50);
    tick();
  }
  EXPECT_TRUE(callback_.resent.empty());
  EXPECT_EQ(0u, sender_.UnackedCount());
  uint32_t rate = 0, counted = 0, acked = 0, indicator = 0;
  sender_.GetSendStat(&rate, &counted, &acked, &indicator);
  EXPECT_EQ(10000u, rate);
  EXPECT_EQ(2u, counted);
  EXPECT_EQ(0u, acked);
  EXPECT_EQ(100u, indicator);
}

TEST_F(UdtSendTest, SeventyDuePacketsDropTwentyResendTenKeepForty) {
  for (uint32_t seq = 1; seq <= 70; ++seq) add(seq);
  advanceMs(200);
  tick();
  ASSERT_EQ(10u, callback_.resent.size());
  // The 20 oldest (1..20) were dropped; the resends start at 21.
  EXPECT_EQ("pkt21", callback_.resent.front());
  EXPECT_EQ("pkt30", callback_.resent.back());
  EXPECT_EQ(40u, sender_.ResendListSize());
  // The next tick (not yet due again) sends the next ten from the list.
  advanceMs(50);
  tick();
  ASSERT_EQ(20u, callback_.resent.size());
  EXPECT_EQ("pkt31", callback_.resent[10]);
  EXPECT_EQ(30u, sender_.ResendListSize());
}

TEST_F(UdtSendTest, ThreeLostOfHundredGiveLossRateThreeHundred) {
  sender_.Start();
  for (uint32_t seq = 1; seq <= 100; ++seq) add(seq);
  for (uint32_t seq = 1; seq <= 100; ++seq) {
    if (seq == 10 || seq == 50 || seq == 90) continue;
    const uint32_t one[] = {seq};
    sender_.OnAck(one, 1);
  }
  advanceMs(1999);
  tick();
  uint32_t rate = 1, counted = 1, acked = 1, indicator = 1;
  sender_.GetSendStat(&rate, &counted, &acked, &indicator);
  EXPECT_EQ(0u, counted);  // the period has not passed yet
  advanceMs(1);
  tick();
  sender_.GetSendStat(&rate, &counted, &acked, &indicator);
  EXPECT_EQ(300u, rate);
  EXPECT_EQ(100u, counted);
  EXPECT_EQ(97u, acked);
  EXPECT_EQ(100u, indicator);
  EXPECT_EQ(300u, sender_.LossRate());
  sender_.Stop();
  EXPECT_EQ(0u, sender_.LossRate());
}

TEST_F(UdtSendTest, PacketsAreKeptInSequenceOrderWhateverOrderTheyAreSentAndAcknowledgedIn) {
  // A number sent again replaces its packet (its bytes are tagged "again"
  // here); the resends go in numeric
  // order (0 and 1 after a wrap come before the numbers below 2^32).
  struct Case {
    const char* what;
    std::vector<uint32_t> sent;
    std::vector<uint32_t> acked;
    std::vector<std::string> resent;
  };
  const std::vector<Case> cases = {
      {"in order, acknowledged out of order", {1, 2, 3, 4, 5, 6}, {4, 1, 6}, {"pkt2", "pkt3", "pkt5"}},
      {"sent out of order", {9, 3, 12, 4, 11}, {3, 11}, {"pkt4", "pkt9", "pkt12"}},
      {"a number sent twice", {20, 21, 20, 22}, {22}, {"pkt20again", "pkt21"}},
      {"around the wrap", {0xFFFFFFFEu, 0xFFFFFFFFu, 0, 1}, {0xFFFFFFFFu}, {"pkt0", "pkt1", "pkt4294967294"}},
      {"acknowledgements of unknown numbers", {30, 32, 34}, {31, 33, 35, 32}, {"pkt30", "pkt34"}},
      {"acknowledgements once nothing is kept", {40, 41}, {41, 40, 40, 41}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<uint32_t> seen;
    for (uint32_t seq : c.sent) add(seq, seen.insert(seq).second ? "" : "again");
    for (uint32_t seq : c.acked) {
      const uint32_t one[] = {seq};
      sender_.OnAck(one, 1);
    }
    EXPECT_EQ(c.resent.size(), sender_.UnackedCount());
    callback_.resent.clear();
    advanceMs(200);
    tick();
    EXPECT_EQ(c.resent, callback_.resent);
    sender_.Stop();
  }
}

TEST_F(UdtSendTest, ExpiredPacketsLeaveFromAmongKeptOnesAndRecordsCountTheirOwnPeriod) {
  sender_.UDTSetSendParams(tagUDTSendParams{1000, 200, 2000, 150, 100, 10});
  for (uint32_t seq : {5u, 1u, 3u}) add(seq);
  advanceMs(600);
  for (uint32_t seq : {4u, 2u, 6u}) add(seq);
  const uint32_t acked[] = {3, 6};
  sender_.OnAck(acked, 2);
  // At 1000 ms the first three have waited the queue period: 1 and 5 are
  // given up (3 was acknowledged); 2 and 4, between them in order, stay
  // and are resent, then again a resend interval later.
  advanceMs(400);
  tick();
  EXPECT_EQ(2u, sender_.UnackedCount());
  EXPECT_EQ((std::vector<std::string>{"pkt2", "pkt4"}), callback_.resent);
  advanceMs(200);
  tick();
  EXPECT_EQ((std::vector<std::string>{"pkt2", "pkt4", "pkt2", "pkt4"}), callback_.resent);
  // The statistics at 1000 ms walk the records in sequence order and stop
  // at the first younger one: only 1 is counted (2 was sent later).
  // (loss rate, counted, acknowledged)
  using Stat = std::tuple<uint32_t, uint32_t, uint32_t>;
  const auto stat = [this] {
    uint32_t rate = 0, counted = 0, acked = 0, indicator = 0;
    sender_.GetSendStat(&rate, &counted, &acked, &indicator);
    return Stat{rate, counted, acked};
  };
  EXPECT_EQ(stat(), (Stat{10000, 1, 0}));
  // A period later the other five are counted, 3 and 6 acknowledged.
  advanceMs(800);
  tick();
  EXPECT_EQ(stat(), (Stat{6000, 5, 2}));
  EXPECT_EQ(0u, sender_.UnackedCount());
}

TEST_F(UdtSendTest, NullBytesAndEmptyAcksAreRefused) {
  EXPECT_FALSE(sender_.AddSendPacket(nullptr, 4, 1));
  EXPECT_EQ(0u, sender_.SentCount());
  EXPECT_FALSE(sender_.OnAck(nullptr, 0));
  EXPECT_TRUE(sender_.ReSendRawData(nullptr, 0));
  ASSERT_EQ(1u, callback_.resent.size());
  EXPECT_TRUE(callback_.resent[0].empty());
}

}  // namespace udtsendtest
