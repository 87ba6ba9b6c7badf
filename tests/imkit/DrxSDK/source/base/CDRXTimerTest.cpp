/*
 * Drives CDRXTimer with a hand-moved clock and checks when and on which thread its callback runs.
 * A timer ticks on the thread that started it: on "drxthread" the callback is called directly,
 * while from the main loop each tick is passed to "drxthread", waited for and logged. Ticks
 * collects the thread names under a lock, since the callback and the checks run on different
 * threads. Tests therefore move the clock, let the network thread finish its pass, and only then
 * count.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "imkit/DrxSDK/source/base/CDRXTimer.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/Thread.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"

namespace {

constexpr const char* kDispatchLine =
    "calling thread is not the network thread, dispatching to network thread";

// Counts the ticks of a timer and the threads they ran on.
struct Ticks {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::string> threads;

  // The timer takes a plain function with a user pointer, so the collecting object comes in
  // through userData and must outlive the timer's last tick.
  static void Callback(void* userData) {
    auto* self = static_cast<Ticks*>(userData);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->threads.push_back(plat::Thread::currentName());
    self->cv.notify_all();
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return threads.size();
  }
  // Bounded real-time wait for ticks that another thread delivers.
  bool waitFor(size_t n) {
    // The predicate also covers ticks that came before the wait began. The limit is real time,
    // because the manual clock does not move by itself.
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return threads.size() >= n; });
  }
};

class CDRXTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<plat::ManualClock>();
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
    // The main loop is shared by the whole process, so it is reset before and after each test to
    // keep timers from passing between them.
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    // Start receives the address of this record, so it is a member that lives as long as the test
    // and not a temporary.
    record_.callback = &Ticks::Callback;
    record_.userData = &ticks_;
  }
  void TearDown() override {
    plat::MainLoop::main().resetForTesting();
    scoped_.reset();
  }
  // Runs `fn` on "drxthread" and waits for it.
  static void OnNetworkThread(const std::function<void()>& fn) {
    DrxRunloop::instance().thread()->perform(fn, true);
  }
  // Lets "drxthread" finish a pass after the clock moved.
  static void Flush() { OnNetworkThread([] {}); }

  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
  Ticks ticks_;
  TTimerCallBack record_;
};

TEST_F(CDRXTimerTest, TimerStartedOnTheNetworkThreadCallsBackDirectly) {
  DrxLogCapture log;
  std::unique_ptr<CDRXTimer> timer;
  OnNetworkThread([&] {
    timer = std::make_unique<CDRXTimer>();
    timer->Start(false, &record_, 2.0);
  });
  // One millisecond short of the two seconds must give no tick; the next step lands exactly on
  // 2.0.
  clock_->advanceSeconds(1.999);
  Flush();
  EXPECT_EQ(ticks_.count(), 0u);
  clock_->advanceSeconds(0.001);
  ASSERT_TRUE(ticks_.waitFor(1));
  // waitFor can return while the network thread is still inside its tick. This flush lets it
  // finish before the list is read without the lock.
  Flush();
  EXPECT_EQ(ticks_.threads, (std::vector<std::string>{"drxthread"}));
  EXPECT_FALSE(log.contains(kDispatchLine));
  // The timer is destroyed on the thread it was started on.
  OnNetworkThread([&] { timer.reset(); });
}

TEST_F(CDRXTimerTest, TimerStartedOnTheMainThreadHopsToTheNetworkThreadOnEveryTick) {
  DrxLogCapture log;
  CDRXTimer timer;
  timer.Start(true, &record_, 1.0);
  clock_->advanceSeconds(3.0);  // three ticks of the main loop, each waited for
  // No waiting is needed before this count, since each main-loop tick returns only after the
  // network thread has run the callback.
  ASSERT_EQ(ticks_.count(), 3u);
  EXPECT_EQ(ticks_.threads, (std::vector<std::string>(3, "drxthread")));
  EXPECT_EQ(log.count(kDispatchLine), 3u);
  for (const auto& line : log.lines()) {
    if (line.text != kDispatchLine) continue;
    EXPECT_EQ(line.level, 6);
    EXPECT_EQ(line.tag, "@XX");
  }
  timer.Stop();
  clock_->advanceSeconds(5.0);
  EXPECT_EQ(ticks_.count(), 3u) << "a stopped timer does not fire";
}

TEST_F(CDRXTimerTest, ZeroSecondOneShotFiresAfterOneMillisecond) {
  // Both zero and a negative time become one millisecond: nothing at 999 microseconds, one tick at
  // 1000. Each round has its own counter, so the second starts from 0 again.
  for (double requested : {0.0, -3.0}) {
    Ticks ticks;
    TTimerCallBack record{&Ticks::Callback, &ticks};
    CDRXTimer* timer = nullptr;
    OnNetworkThread([&] { timer = CDRXTimer::CreateOneShot(&record, requested); });
    clock_->advance(std::chrono::microseconds(999));
    Flush();
    EXPECT_EQ(ticks.count(), 0u) << requested;
    clock_->advance(std::chrono::microseconds(1));
    ASSERT_TRUE(ticks.waitFor(1)) << requested;
    clock_->advanceSeconds(10);
    Flush();
    EXPECT_EQ(ticks.count(), 1u) << "a one-shot fires once";
    // CreateOneShot returns a raw pointer that the caller must hand back, even after the timer has
    // fired.
    OnNetworkThread([&] { CDRXTimer::DestroyOneShot(timer); });
  }
}

TEST_F(CDRXTimerTest, StoppingAndDestroyingAreHarmlessAndEndTheTicks) {
  CDRXTimer never;
  // Stopping must work without a platform timer, and twice in a row.
  never.Stop();  // never started
  never.Stop();

  std::unique_ptr<CDRXTimer> timer;
  OnNetworkThread([&] {
    timer = std::make_unique<CDRXTimer>();
    timer->Start(true, &record_, 1.0);
  });
  clock_->advanceSeconds(1.0);
  ASSERT_TRUE(ticks_.waitFor(1));
  OnNetworkThread([&] { timer.reset(); });  // destroying stops it
  clock_->advanceSeconds(5.0);
  Flush();
  EXPECT_EQ(ticks_.count(), 1u);
}

TEST_F(CDRXTimerTest, RestartReplacesTheRunningTimer) {
  CDRXTimer timer;
  timer.Start(true, &record_, 1.0);
  // The second start must end the first timer. If both kept running, one second would give two
  // ticks.
  timer.Start(true, &record_, 1.0);
  clock_->advanceSeconds(1.0);
  EXPECT_EQ(ticks_.count(), 1u) << "only one platform timer ticks";
  timer.Stop();
  clock_->advanceSeconds(3.0);
  EXPECT_EQ(ticks_.count(), 1u);
}

TEST_F(CDRXTimerTest, TimerWithoutCallbackRecordDoesNothing) {
  DrxLogCapture log;
  CDRXTimer timer;
  // Without a record there is nothing to count, so the absent dispatch line has to show that the
  // tick was not passed on.
  timer.Start(false, nullptr, 1.0);
  clock_->advanceSeconds(2.0);
  EXPECT_FALSE(log.contains(kDispatchLine));
}

}  // namespace
