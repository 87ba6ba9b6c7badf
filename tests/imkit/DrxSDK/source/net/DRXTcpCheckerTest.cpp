// The TCP checker and the network checker against a loopback peer that
// answers pings, with the checkers' timers on a manual clock.
#include <gtest/gtest.h>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/net/CServerListInfo.h"
#include "imkit/DrxSDK/source/net/CServerListModule.h"
#include "imkit/DrxSDK/source/net/DRXNetworkChecker.h"
#include "imkit/DrxSDK/source/net/DRXParamMgr.h"
#include "imkit/DrxSDK/source/net/DRXTcpChecker.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"
#include "tests/imkit/DrxSDK/source/net/DrxThreadTestSupport.h"
#include "tests/imkit/DrxSDK/source/net/LoopbackListener.h"

namespace {

// Drives a DRXTcpChecker through its states against a listener on this machine. Arm starts the
// waiting interval, Check opens a probe connection once the interval has passed, and the probe
// must then have its pings answered for the keep time before the success callback raises
// checkOks_. A failed ping leads back to the armed state, a cancel to the idle one. The intervals
// come from params_ and pass only when the manual clock is advanced, while the socket traffic runs
// in real time, so tests wait for each network step before they move the clock again.
class DRXTcpCheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseOnlyTcpServer(listener_.port());
    OnDrxThread([&] {
      DrxGlobals::shared().paramMgr = &params_;
      DrxGlobals::shared().serverListInfo = &info_;
      lists_ = std::make_unique<CServerListModule>();
      DrxGlobals::shared().serverList = lists_.get();
      checker_ = std::make_unique<DRXTcpChecker>([&] { ++checkOks_; });
    });
  }
  void TearDown() override {
    listener_.StopAnswering();
    OnDrxThread([&] {
      // The checker goes first, while the list module and the globals are still in place, and on
      // the thread where it was created and used.
      checker_.reset();
      lists_.reset();
      DrxGlobals::shared().reset();
    });
    plat::BuildSettings::shared().resetForTesting();
  }
  DRXTcpChecker::State State() {
    DRXTcpChecker::State s;
    // The state belongs to "drxthread", so it is copied there. OnDrxThread returns after the task
    // has run, which is why `s` is set by then.
    OnDrxThread([&] { s = checker_->state(); });
    return s;
  }

  plat::ScopedTestHome home_;
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scopedClock_{clock_};
  LoopbackListener listener_;
  DRXParamMgr params_;
  CServerListInfo info_;
  std::unique_ptr<CServerListModule> lists_;
  std::unique_ptr<DRXTcpChecker> checker_;
  int checkOks_ = 0;  // "drxthread" only
  DrxLogCapture log_;
};

TEST_F(DRXTcpCheckerTest, ProbeAnsweredForTheKeepTimeSwitchesBackToTcp) {
  OnDrxThread([&] {
    checker_->Arm();
    checker_->Check();  // too early: the interval has not passed
  });
  EXPECT_EQ(State(), DRXTcpChecker::kArmed);
  EXPECT_FALSE(log_.contains("start check"));
  clock_->advanceSeconds(params_.tcpCheckInterval + 1);
  OnDrxThread([&] { checker_->Check(); });
  EXPECT_TRUE(log_.contains("start check"));
  ASSERT_TRUE(listener_.Accept());
  // Needs the connection accepted just above, since the answers go out on it.
  listener_.AnswerPings();
  ASSERT_TRUE(WaitOnDrxThread([&] { return checker_->probeConnected(); }));
  // Pings every 20 s, each answered; 60 s after the connect the check is ok.
  for (int ping = 1; ping <= 2; ++ping) {
    clock_->advanceSeconds(params_.pingTimeout);
    // Each answer must be in before the clock moves on. Otherwise the next jump would also pass
    // the ping's block time and fail the probe.
    ASSERT_TRUE(WaitOnDrxThread([&] { return checker_->answers() == ping; })) << ping;
  }
  // What is left of the keep time: 60 - 2 * 20 = 20 s. A third ping may fall due at the same
  // moment, so the number of answers is checked below with "at least".
  clock_->advanceSeconds(params_.tcpCheckOkKeepTime - 2 * params_.pingTimeout);
  int oks = 0;
  // The counter is copied inside the task, so the test thread reads only its own `oks`.
  ASSERT_TRUE(WaitOnDrxThread([&] { return (oks = checkOks_) > 0; }));
  EXPECT_EQ(oks, 1);
  EXPECT_GE(listener_.answered(), 2);
  EXPECT_TRUE(log_.contains("check ok"));
  EXPECT_EQ(State(), DRXTcpChecker::kIdle);
}

TEST_F(DRXTcpCheckerTest, UnansweredPingFailsTheProbeAndRearms) {
  clock_->advanceSeconds(1);
  OnDrxThread([&] { checker_->Arm(); });
  clock_->advanceSeconds(params_.tcpCheckInterval + 1);
  OnDrxThread([&] { checker_->Check(); });
  ASSERT_TRUE(listener_.Accept());
  ASSERT_TRUE(WaitOnDrxThread([&] { return checker_->probeConnected(); }));
  // No answers: the ping at 20 s is blocked 5 s later.
  clock_->advanceSeconds(params_.pingTimeout);
  // Makes sure the ping has left before the clock reaches the block time; the failure is then due
  // to the missing answer alone.
  ASSERT_EQ(listener_.Receive(4).size(), 4u) << "the ping went out";
  clock_->advanceSeconds(params_.pingBlockCheckTimeout);
  // A failed probe goes back to armed and not to idle, so a later Check can try again without a
  // new Arm.
  ASSERT_TRUE(WaitOnDrxThread([&] { return checker_->state() == DRXTcpChecker::kArmed; }));
  int oks = 0;
  OnDrxThread([&] { oks = checkOks_; });
  EXPECT_EQ(oks, 0);
}

TEST_F(DRXTcpCheckerTest, CancelDropsTheRunningCheck) {
  OnDrxThread([&] { checker_->Arm(); });
  clock_->advanceSeconds(params_.tcpCheckInterval + 1);
  OnDrxThread([&] {
    checker_->Check();
    // In the same task as Check, so nothing the probe has to do on "drxthread" can run between the
    // two and end the check early.
    checker_->Cancel();
  });
  EXPECT_TRUE(log_.contains("cancel check"));
  EXPECT_EQ(State(), DRXTcpChecker::kIdle);
  // Removes the first cancel's line, so that the check below sees only what the second call logs.
  log_.clear();
  OnDrxThread([&] { checker_->Cancel(); });
  EXPECT_FALSE(log_.contains("cancel check")) << "nothing ran";
}

TEST_F(DRXTcpCheckerTest, NetworkCheckerProbesTheFirstAddress) {
  DRXNetworkChecker network;
  OnDrxThread([&] { network.Start(); });
  EXPECT_TRUE(log_.contains("start check"));
  ASSERT_TRUE(listener_.Accept());
  // Nobody answers pings here: for this checker a successful connect is enough to finish.
  ASSERT_TRUE(WaitOnDrxThread([&] { return !network.running(); }));
  OnDrxThread([&] {
    network.Start();
    network.Cancel();
  });
  EXPECT_TRUE(log_.contains("cancel check"));
  OnDrxThread([&] { EXPECT_FALSE(network.running()); });
}

}  // namespace
