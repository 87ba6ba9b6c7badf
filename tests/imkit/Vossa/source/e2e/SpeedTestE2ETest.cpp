// A whole network speed test against the loopback access point and two
// loopback interface machines: the plan the access point hands out, every
// stage the delegate hears, and the report the access point records.
#include <gtest/gtest.h>

#include "imkit/Vossa/source/VossaInt.h"
#include "tests/imkit/Vossa/source/SpeedTestSupport.h"

namespace {

using bridgetest::Hex;
using speedtest::SpeedTest;

class SpeedTestEndToEnd : public SpeedTest {};

TEST_F(SpeedTestEndToEnd, ThePlanNamesTheEchoOnTheLoopbackBehindAnEighteenByteHead) {
  Answer(PlanFor({&echoA}, 2, 20, 5));
  bridgetest::Outcome o;
  ASSERT_EQ(bridge().requestMeasureSpeedWith(3, 4, o.ok(), o.err()), 0);
  ASSERT_TRUE(Wait(o));
  ASSERT_EQ(o.bodies.size(), 1u);
  const std::string reply = o.bodies[0];
  // Head 18, fixed plan fields 26, payload 5, tracert and count 2, one
  // machine 8, reserve length and reserve 4.
  ASSERT_EQ(reply.size(), 18u + 26 + 5 + 2 + 8 + 4);
  EXPECT_EQ(Hex(reply.substr(10, 2)), "00 D0") << "the head names the plan request";
  const std::string machine = reply.substr(18 + 26 + 5 + 2, 8);
  const uint16_t port = echoA.port();
  EXPECT_EQ(Hex(machine.substr(0, 4)), "01 00 00 7F");
  EXPECT_EQ(static_cast<uint16_t>((static_cast<uint8_t>(machine[4]) << 8) | static_cast<uint8_t>(machine[5])), port);
  const auto plan = ZELAVTestSpeedResp_PKG::serializedFrom(reply.substr(18));
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->dwSendPkgNum, 2u);
  EXPECT_EQ(plan->dwInterval, 20u);
  EXPECT_EQ(plan->buffPkg, "ppppp");
  ASSERT_EQ(plan->interfaceMachines.size(), 1u);
  EXPECT_EQ(plan->interfaceMachines[0]->hostText(), "127.0.0.1");
}

TEST_F(SpeedTestEndToEnd, AWholeTestProbesEveryMachineAndReportsEveryEcho) {
  Answer(PlanFor({&echoA, &echoB}, 3, 10));
  speeder->setTimeout(30);
  speeder->requestMeasureSpeedWith(1, 2);
  ASSERT_TRUE(WaitFor("commit:ok"));
  EXPECT_EQ(recorder->calls(),
            (std::vector<std::string>{"succ", "started", "ping:auto", "commit:ok"}));

  // The last probes may still be in flight at the first commit: once every
  // echo is matched, each machine has recorded its probes, and the timer's
  // commit reports them all.
  ASSERT_TRUE(WaitForAcks(6));
  EXPECT_EQ(echoA.probeTags(), (std::vector<uint32_t>{0, 2, 4}));
  EXPECT_EQ(echoB.probeTags(), (std::vector<uint32_t>{1, 3, 5}));
  EXPECT_EQ(echoA.echoesSent() + echoB.echoesSent(), 6u);
  Advance(31);
  ASSERT_TRUE(WaitFor("commit:ok", 2));
  EXPECT_EQ(recorder->count("ping:auto"), 2u);
  const auto reports = SpeedRequests(210);
  ASSERT_EQ(reports.size(), 2u);
  const auto& report = *reports.back().speedTest;
  EXPECT_TRUE(report.wellFormed);
  EXPECT_EQ(report.reportNum, 2u);
  ASSERT_EQ(report.items.size(), 2u);
  for (const auto& item : report.items) {
    EXPECT_EQ(item.sendPkgNum, 3u);
    EXPECT_EQ(item.recvPkgNum, 3u);
  }
  EXPECT_EQ(report.items[0].port, echoA.port());
  EXPECT_EQ(report.items[1].port, echoB.port());
}

}  // namespace
