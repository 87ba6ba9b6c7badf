// The AV timer under a manual clock: armed on "sdk_task_default" by a
// waiting Start, expiring on the main thread; Start twice arms once, Stop
// before the expiry calls nothing, and destroying a started timer stops it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/client/Timer/AVTimer.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/avkit/client/ClientTestSupport.h"

namespace avclienttest {
namespace {

// The callback's target. on_main latches: one expiry off the main thread leaves it false for good,
// and it starts out true, so it proves something only beside a non-zero expiries.
class Owner {
 public:
  void Expired() {
    ++expiries;
    on_main = on_main && plat::isMainThread();
  }
  int expiries = 0;
  bool on_main = true;
};

class AVTimerTest : public MainThreadTest {
 protected:
  AVTimerTest() : clock_(std::make_shared<plat::ManualClock>()), scoped_(clock_) {}
  void SetUp() override {
    MainThreadTest::SetUp();
    callback_ = new corvane::av::CAVTimerCallBack<Owner>(&owner_, &Owner::Expired);
    ASSERT_TRUE(corvane::av::AVTimer::Create(callback_, &timer_));
  }
  void TearDown() override {
    // Null when the test has already released the timer itself, or when SetUp failed to create it.
    if (timer_) timer_->Release();
    // Detaches owner_ before the reference is dropped, as the timer is given this same callback
    // object.
    callback_->Clear();
    callback_->Release();
    MainThreadTest::TearDown();
  }
  // Moves the clock, lets the task thread run what came due and the main
  // loop what that posted.
  void Pass(int64_t ms) {
    clock_->advance(plat::millis(ms));
    // A failed ASSERT returns from Pass alone; the calling test goes on, with the main loop not
    // run.
    ASSERT_TRUE(xptasktest::settle(task_.GetTask()));
    plat::MainLoop::main().runUntilIdle();
  }

  // The order of declaration matters: scoped_ is built from clock_, and task_ comes after both, so
  // the manual clock is in place before the task helper is made and outlasts it.
  std::shared_ptr<plat::ManualClock> clock_;
  plat::ScopedClock scoped_;
  CWorkTaskHelp task_{kWorkTaskDefault};
  Owner owner_;
  corvane::av::CAVTimerCallBack<Owner>* callback_ = nullptr;
  corvane::av::AVTimer* timer_ = nullptr;
};

TEST_F(AVTimerTest, TheFactoryRefusesMissingPointers) {
  corvane::av::AVTimer* timer = nullptr;
  EXPECT_FALSE(corvane::av::AVTimer::Create(nullptr, &timer));
  EXPECT_EQ(timer, nullptr);
  EXPECT_FALSE(corvane::av::AVTimer::Create(callback_, nullptr));
  EXPECT_EQ(timer_->GetTaskBase(), task_.GetTask()) << "the shared default task thread";
  EXPECT_FALSE(timer_->IsStarted());
}

TEST_F(AVTimerTest, AOnceTimerCallsBackOnceOnTheMainThread2000msLater) {
  timer_->Start(2000, true);
  EXPECT_TRUE(timer_->IsStarted()) << "armed when Start returns";
  EXPECT_TRUE(timer_->IsTimerRunning(corvane::av::kAVTimerId));
  Pass(1999);
  EXPECT_EQ(owner_.expiries, 0);
  // The clock now stands at exactly 2000 ms, so the expiry is due at the interval itself, not
  // after it.
  Pass(1);
  EXPECT_EQ(owner_.expiries, 1);
  EXPECT_TRUE(owner_.on_main);
  Pass(2000);
  Pass(2000);
  EXPECT_EQ(owner_.expiries, 1);
  EXPECT_TRUE(timer_->IsStarted()) << "a fired once-timer stays started until Stop";
}

TEST_F(AVTimerTest, StartTwiceArmsOnce) {
  timer_->Start(2000, true);
  Pass(1000);
  // Were this to arm again, the expiry would move from 2000 to 3000 ms and the count below would
  // still be 0.
  timer_->Start(2000, true);
  Pass(1000);
  EXPECT_EQ(owner_.expiries, 1) << "the first arming holds";
  Pass(1000);
  Pass(2000);
  EXPECT_EQ(owner_.expiries, 1);
  // After a fired once-timer, Start does nothing until Stop.
  timer_->Start(500, true);
  Pass(500);
  EXPECT_EQ(owner_.expiries, 1);
  timer_->Stop();
  timer_->Start(500, true);
  Pass(500);
  EXPECT_EQ(owner_.expiries, 2);
}

TEST_F(AVTimerTest, StopBeforeTheExpiryCallsNothing) {
  timer_->Start(2000, true);
  Pass(1500);
  timer_->Stop();
  EXPECT_FALSE(timer_->IsStarted());
  EXPECT_FALSE(timer_->IsTimerRunning(corvane::av::kAVTimerId));
  Pass(1000);
  // The clock reaches 7500 ms, well past the 2000 ms at which the stopped timer was due.
  Pass(5000);
  EXPECT_EQ(owner_.expiries, 0);
  timer_->Stop();
  EXPECT_FALSE(timer_->IsStarted());
}

TEST_F(AVTimerTest, ARepeatingTimerFiresEveryIntervalUntilStopped) {
  timer_->Start(300, false);
  Pass(300);
  Pass(300);
  Pass(300);
  EXPECT_EQ(owner_.expiries, 3);
  timer_->Stop();
  Pass(300);
  EXPECT_EQ(owner_.expiries, 3);
}

TEST_F(AVTimerTest, AnExpiryAlreadyPostedToTheMainThreadStillCallsBack) {
  timer_->Start(100, true);
  // Pass is taken apart here: it would run the main loop before Stop could come between. Once
  // settled, the expiry waits in the main loop, and Stop does not withdraw it.
  clock_->advance(plat::millis(100));
  ASSERT_TRUE(xptasktest::settle(task_.GetTask()));
  timer_->Stop();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(owner_.expiries, 1);
}

TEST_F(AVTimerTest, StartAndStopFromAWorkerWaitForTheTaskThread) {
  std::thread worker([this] {
    timer_->Start(700, true);
    EXPECT_TRUE(timer_->IsStarted());
  });
  // The main thread blocks here without running its loop, so a Start that needed the main loop
  // would hang.
  worker.join();
  Pass(700);
  EXPECT_EQ(owner_.expiries, 1);
  std::thread([this] { timer_->Stop(); }).join();
  EXPECT_FALSE(timer_->IsStarted());
}

TEST_F(AVTimerTest, DestroyingAStartedTimerStopsIt) {
  timer_->Start(1000, false);
  timer_->Release();
  // Keeps TearDown from releasing the timer a second time.
  timer_ = nullptr;
  Pass(1000);
  Pass(1000);
  EXPECT_EQ(owner_.expiries, 0);
}

TEST_F(AVTimerTest, AClearedCallbackHearsNothing) {
  timer_->Start(100, true);
  // The timer itself stays armed; only the path to owner_ is cut. TearDown calls Clear again, so
  // Clear must bear being repeated.
  callback_->Clear();
  Pass(100);
  EXPECT_EQ(owner_.expiries, 0);
}

}  // namespace
}  // namespace avclienttest
