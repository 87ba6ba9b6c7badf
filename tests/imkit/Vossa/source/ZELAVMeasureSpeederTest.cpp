// The network speed test against the loopback access point and loopback
// interface machines: the plan and report requests, the tags of the
// probes, what an echo matches, the commits by the last echo, the timer
// and the user, a plan reply without a plan, and a start that finds no
// local port.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "imkit/Vossa/source/VossaInt.h"
#include "platform/Thread.h"
#include "tests/imkit/Vossa/source/SpeedTestSupport.h"

namespace {

using bridgetest::Hex;
using speedtest::SpeedTest;

TEST_F(SpeedTest, TagsRunAcrossMachinesAndPassesAndTheLastEchoCommits) {
  Answer(PlanFor({&echoA, &echoB}, 3, 10));
  speeder->requestMeasureSpeedWith(7, -2);
  ASSERT_TRUE(WaitFor("commit:ok"));
  // The last echo (from the other machine) commits: this machine's last
  // probe may still sit in its socket.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (echoA.probeTags().size() < 3 && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(echoA.probeTags(), (std::vector<uint32_t>{0, 2, 4}));
  EXPECT_EQ(echoB.probeTags(), (std::vector<uint32_t>{1, 3, 5}));
  const auto calls = recorder->calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
            (std::vector<std::string>{"succ", "started", "ping:auto", "commit:ok"}));

  // Every probe is the same 147 bytes but for its tag.
  const std::string probe = echoB.probes().at(1);
  ASSERT_EQ(probe.size(), 147u);
  EXPECT_EQ(Hex(probe.substr(0, 46)),
            "02 00 93 00 00 00 03 01 D5 00 00 00 00 00 00 27 11 00 00 00 02 00 00 00 00 00 00 "
            "00 00 00 00 00 00 00 00 00 00 00 00 03 00 00 00 00 00 64");
  EXPECT_EQ(probe.substr(46, 100), std::string(100, 'p'));
  EXPECT_EQ(probe.back(), '\x03');

  // Both requests carry their sub-command, the user's tiny id and the types.
  const auto plans = SpeedRequests(208);
  const auto reports = SpeedRequests(210);
  ASSERT_EQ(plans.size(), 1u);
  ASSERT_GE(reports.size(), 1u);
  for (const auto& r : {plans[0], reports[0]}) {
    EXPECT_TRUE(r.wellFormed);
    EXPECT_EQ(r.tinyId, bridgetest::kAliceTinyId);
    EXPECT_TRUE(r.signature.empty());
    EXPECT_EQ(r.roomId, 0u);
    EXPECT_EQ(r.speedTest->clientType, 2);
    EXPECT_EQ(r.speedTest->bussType, 7);
    EXPECT_EQ(r.speedTest->authType, 0xFFFE);
    EXPECT_EQ(r.speedTest->sdkAppId, static_cast<uint32_t>(bridgetest::kAppId));
  }
  EXPECT_EQ(Hex(plans[0].packet.substr(0, 4)), "00 00 00 00");
  EXPECT_EQ(plans[0].packet.size(), 10u + 15 + 19);
  const auto& report = *reports[0].speedTest;
  EXPECT_EQ(report.reportNum, 2u);
  ASSERT_EQ(report.items.size(), 2u);
  for (const auto& item : report.items) {
    EXPECT_EQ(item.address, speedtest::kLoopbackInPlan);
    EXPECT_EQ(item.sendPkgNum, 3u);
  }
  EXPECT_EQ(report.items[0].port, echoA.port());
  EXPECT_EQ(report.items[1].port, echoB.port());
  EXPECT_EQ(report.items[1].idc, 2);
}

TEST_F(SpeedTest, TheReportAveragesTheAnsweredProbesOfEachMachine) {
  auto plan = std::make_shared<ZELAVTestSpeedResp_PKG>();
  auto machine = std::make_shared<ZELAVInterfaceMachineItem>();
  machine->dwInterfaceIP = 0x0A000001;
  machine->wInterfacePort = 5000;
  plan->interfaceMachines.push_back(machine);
  for (int i = 0; i < 4; ++i) machine->speedStatics.push_back(std::make_shared<ZELAVSpeedPkgResultItem>());
  for (int i = 0; i < 3; ++i) {
    clock_->advance(plat::millis(250));
    machine->speedStatics[i]->recvTime = clock_->unixSeconds();
    machine->speedStatics[i]->isReceive = true;
  }
  bridgetest::Outcome o;
  EXPECT_EQ(bridge().reportMeasureSpeedResult(plan, 1, 2, o.ok(), o.err()), 0);
  ASSERT_TRUE(Wait(o));
  EXPECT_EQ(o.bodies, std::vector<std::string>{std::string(4, '\0')});
  const auto reports = SpeedRequests(210);
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_EQ(reports[0].speedTest->items.size(), 1u);
  const auto& item = reports[0].speedTest->items[0];
  EXPECT_EQ(item.address, 0x0A000001u);
  EXPECT_EQ(item.sendPkgNum, 4u);
  EXPECT_EQ(item.recvPkgNum, 3u);
  EXPECT_EQ(item.delay, 500u);

  // No plan: a report without items.
  bridgetest::Outcome none;
  EXPECT_EQ(bridge().reportMeasureSpeedResult(nullptr, 1, 2, none.ok(), none.err()), 0);
  ASSERT_TRUE(Wait(none));
  const auto both = SpeedRequests(210);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_TRUE(both[1].wellFormed);
  EXPECT_EQ(both[1].speedTest->reportNum, 0u);
  EXPECT_TRUE(both[1].speedTest->items.empty());
}

TEST_F(SpeedTest, APlanWithoutMachinesCommitsAnEmptyReportWhenTheTimerFires) {
  Answer(PlanFor({}, 2, 10));
  speeder->setTimeout(5);
  speeder->requestMeasureSpeedWith(1, 1);
  ASSERT_TRUE(WaitFor("started"));
  Advance(6);
  ASSERT_TRUE(WaitFor("commit:ok"));
  EXPECT_EQ(recorder->count("ping:auto"), 1u);
  const auto reports = SpeedRequests(210);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].speedTest->reportNum, 0u);
  EXPECT_TRUE(reports[0].speedTest->items.empty());
  EXPECT_TRUE(echoA.probes().empty());
}

TEST_F(SpeedTest, ACancelBeforeThePlanReportsByTheUserWithoutItems) {
  speeder->requestMeasureSpeedWith(1, 1);
  speeder->cancelMeasureSpeed();
  EXPECT_TRUE(speeder->isCompleted());
  EXPECT_EQ(recorder->calls(), std::vector<std::string>{"ping:user"});
  ASSERT_TRUE(WaitFor("commit:ok"));
  const auto reports = SpeedRequests(210);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].speedTest->reportNum, 0u);
  EXPECT_TRUE(reports[0].speedTest->items.empty());
}

TEST_F(SpeedTest, AnEchoMatchingNoProbeChangesNothingButTheLastTagStillCommits) {
  echoA.setAnswering(false);
  // Two passes; the second waits for hours of clock time.
  Answer(PlanFor({&echoA}, 2, 10'000'000));
  speeder->requestMeasureSpeedWith(1, 1);
  ASSERT_TRUE(Drive([&] { return echoA.probeTags().size() == 1; }));
  SendToSpeeder(EchoOfTag(7));       // beyond the last probe
  SendToSpeeder(std::string(42, 2));  // too short for an echo
  SendToSpeeder(EchoOfTag(1));       // the last tag, its pass not sent yet
  ASSERT_TRUE(WaitFor("commit:ok"));
  EXPECT_EQ(recorder->count("ping:auto"), 1u);
  const auto reports = SpeedRequests(210);
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_EQ(reports[0].speedTest->items.size(), 1u);
  EXPECT_EQ(reports[0].speedTest->items[0].sendPkgNum, 1u);
  EXPECT_EQ(reports[0].speedTest->items[0].recvPkgNum, 0u);

  EXPECT_EQ(Acks(), 0u);

  // The echo of the probe that was sent still counts in a later commit.
  SendToSpeeder(EchoOfTag(0));
  ASSERT_TRUE(WaitForAcks(1));
  SendToSpeeder(EchoOfTag(1));
  ASSERT_TRUE(WaitFor("commit:ok", 2));
  const auto later = SpeedRequests(210);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[1].speedTest->items[0].recvPkgNum, 1u);
  EXPECT_TRUE(speeder->testSpeedThread() && !speeder->testSpeedThread()->isFinished())
      << "still waiting for its second pass";
}

TEST_F(SpeedTest, APlanReplyOfEighteenBytesKeepsTheEarlierPlan) {
  Answer(PlanFor({&echoA}, 1, 10));
  speeder->requestMeasureSpeedWith(1, 1);
  ASSERT_TRUE(WaitFor("commit:ok"));
  const auto plan = speeder->testSpeedResp();
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->interfaceMachines.size(), 1u);
  EXPECT_EQ(plan->interfaceMachines[0]->hostText(), "127.0.0.1");

  Answer(std::nullopt);
  speeder->requestMeasureSpeedWith(1, 1);
  EXPECT_FALSE(speeder->udpSocket()) << "the request stopped the test";
  ASSERT_TRUE(WaitFor("commit:ok", 2));
  EXPECT_EQ(recorder->count("succ"), 2u);
  EXPECT_EQ(speeder->testSpeedResp(), plan);
  EXPECT_EQ(echoA.probeTags(), (std::vector<uint32_t>{0, 0})) << "probed again with the kept plan";
}

TEST_F(SpeedTest, AFailedPlanRequestOnlyTellsTheDelegate) {
  FailTransport("openim.pbvideoinfo");
  speeder->requestMeasureSpeedWith(1, 1);
  Expire();
  ASSERT_TRUE(WaitFor("failed"));
  Advance(2);
  EXPECT_EQ(recorder->calls(), std::vector<std::string>{"failed"});
  EXPECT_FALSE(speeder->udpSocket());
}

TEST_F(SpeedTest, AReportTheServiceRefusesOrThatFailsCommitsWithoutSuccess) {
  Answer(PlanFor({&echoA}, 1, 10), 3);
  speeder->requestMeasureSpeedWith(1, 1);
  ASSERT_TRUE(WaitFor("commit:fail"));
  EXPECT_EQ(recorder->count("commit:ok"), 0u);
}

TEST_F(SpeedTest, AStartThatFindsNoFreePortGivesUpAndTheTimerStillCommits) {
  // Every draw names the one port that is taken.
  auto holder = plat::net::UdpSocket::create({});
  std::string error;
  ASSERT_TRUE(holder->bindToPort(0, &error)) << error;
  const uint16_t taken = holder->localPort();
  ASSERT_GE(taken, 1024);
  int draws = 0;
  speeder->setRandomForTesting([&] {
    ++draws;
    return static_cast<uint32_t>(taken - 1024);
  });
  Answer(PlanFor({&echoA}, 1, 10));
  speeder->setTimeout(5);
  speeder->requestMeasureSpeedWith(1, 1);
  ASSERT_TRUE(WaitFor("started"));
  EXPECT_EQ(draws, ZELAVMeasureSpeeder::kBindDraws);
  EXPECT_FALSE(speeder->udpSocket());
  EXPECT_FALSE(speeder->testSpeedThread());
  Advance(6);
  ASSERT_TRUE(WaitFor("commit:ok"));
  const auto reports = SpeedRequests(210);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].speedTest->items.at(0).sendPkgNum, 0u);
  EXPECT_TRUE(echoA.probes().empty());
  holder->close();
}

TEST_F(SpeedTest, ANewRequestEndsTheSendingThreadOfTheStoppedTest) {
  Answer(PlanFor({&echoA}, 3, 10'000'000));
  speeder->requestMeasureSpeedWith(1, 1);
  ASSERT_TRUE(Drive([&] { return echoA.probeTags().size() == 1; }));
  plat::Thread* sending = speeder->testSpeedThread();
  ASSERT_TRUE(sending);
  // The new request clears the completed flag at once; the old thread
  // still ends instead of sending its next passes hours later.
  speeder->requestMeasureSpeedWith(1, 1);
  EXPECT_FALSE(speeder->isCompleted());
  ASSERT_TRUE(PumpUntil([&] { return sending->isFinished(); }));
  EXPECT_EQ(echoA.probeTags().size(), 1u);
}

TEST_F(SpeedTest, ReleasingTheSpeederStopsItsSendingThread) {
  Answer(PlanFor({&echoA}, 3, 10'000'000));
  speeder->requestMeasureSpeedWith(1, 1);
  ASSERT_TRUE(Drive([&] { return echoA.probeTags().size() == 1; }));
  ASSERT_TRUE(speeder->testSpeedThread());
  // The thread waits hours of clock time for its next pass; releasing the
  // speeder must wake and join it.
  speeder.reset();
  Advance(1);
  EXPECT_EQ(echoA.probeTags().size(), 1u);
}

}  // namespace
