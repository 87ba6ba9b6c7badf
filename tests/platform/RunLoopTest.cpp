#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "platform/Thread.h"

namespace plat {
namespace {

// A thread that serves its run loop until told to stop.
class LoopThread {
 public:
  explicit LoopThread(std::string name)
      : thread_(std::move(name), [this] {
          while (!stop_.load()) thread_.runLoop().runOnce();
        }) {}
  ~LoopThread() {
    thread_.perform([this] { stop_.store(true); }, false);
    thread_.join();
  }
  Thread& thread() { return thread_; }

 private:
  std::atomic<bool> stop_{false};
  Thread thread_;
};

TEST(RunLoop, CallsQueuedBeforeTheThreadStartsRunInOrderOnIt) {
  LoopThread loop("early");
  std::vector<int> order;
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) {
    loop.thread().perform([&, i] {
      order.push_back(i);
      names.push_back(Thread::currentName());
    }, false);
  }
  EXPECT_TRUE(order.empty());
  loop.thread().start();
  loop.thread().perform([] {}, true);
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[size_t(i)], i);
  EXPECT_EQ(names.front(), "early");
  EXPECT_EQ(Thread::currentName(), "") << "the test's own thread is no plat::Thread";
  EXPECT_EQ(RunLoop::current(), nullptr);
}

TEST(RunLoop, WaitingCallOnTheLoopsOwnThreadRunsAtOnce) {
  LoopThread loop("self");
  loop.thread().start();
  bool inner = false;
  bool innerBeforeReturn = false;
  loop.thread().perform([&] {
    EXPECT_TRUE(loop.thread().isCurrent());
    EXPECT_EQ(RunLoop::current(), &loop.thread().runLoop());
    loop.thread().perform([&] { inner = true; }, true);
    innerBeforeReturn = inner;
  }, true);
  EXPECT_TRUE(innerBeforeReturn);
}

TEST(RunLoop, TimersFireOnTheLoopThreadOnTheManualClock) {
  auto clock = std::make_shared<ManualClock>();
  ScopedClock scoped(clock);
  LoopThread loop("timers");
  loop.thread().start();
  std::vector<std::string> fired;
  TimerId repeating = 0;
  loop.thread().perform([&] {
    repeating = RunLoop::current()->addTimer(seconds(2), true, [&] { fired.push_back("r"); });
    RunLoop::current()->addTimer(seconds(1), false, [&] { fired.push_back("once"); });
  }, true);
  auto settle = [&] { loop.thread().perform([] {}, true); };
  clock->advanceSeconds(0.5);
  settle();
  EXPECT_TRUE(fired.empty());
  // The loop wakes as the clock moves; wait for each firing in real time.
  auto waitFor = [&](size_t n) {
    for (int i = 0; i < 10000; ++i) {
      size_t size = 0;
      loop.thread().perform([&] { size = fired.size(); }, true);
      if (size >= n) return true;
      std::this_thread::yield();
    }
    return false;
  };
  clock->advanceSeconds(0.5);
  ASSERT_TRUE(waitFor(1));
  clock->advanceSeconds(1.0);
  ASSERT_TRUE(waitFor(2));
  EXPECT_TRUE(loop.thread().runLoop().isScheduled(repeating));
  loop.thread().runLoop().cancel(repeating);
  EXPECT_FALSE(loop.thread().runLoop().isScheduled(repeating));
  clock->advanceSeconds(10);
  settle();
  EXPECT_EQ(fired, (std::vector<std::string>{"once", "r"}));
}

// A timer whose work outlasts its interval is due again when it returns; a
// call queued meanwhile runs on the next pass, between its firings.
TEST(RunLoop, ATimerThatOutlastsItsIntervalLetsQueuedCallsRunBetweenItsFirings) {
  auto clock = std::make_shared<ManualClock>();
  ScopedClock scoped(clock);
  LoopThread loop("behind");
  loop.thread().start();
  std::mutex mutex;
  std::vector<char> order;
  int firings = 0;
  loop.thread().perform([&] {
    RunLoop::current()->addTimer(millis(50), true, [&] {
      std::lock_guard<std::mutex> lock(mutex);
      order.push_back('t');
      if (++firings == 1) loop.thread().perform([&] {
        std::lock_guard<std::mutex> inner(mutex);
        order.push_back('c');
      }, false);
      // Each firing's work takes 80 ms of a 50 ms interval, five times.
      if (firings < 5) clock->setMonotonic(clock->monotonicNow() + millis(80));
    });
  }, true);
  clock->advance(millis(50));
  bool done = false;
  for (int i = 0; i < 100000 && !done; ++i) {
    loop.thread().perform([&] {
      std::lock_guard<std::mutex> lock(mutex);
      done = firings >= 5 && order.size() >= 6;
    }, true);
    if (!done) std::this_thread::yield();
  }
  ASSERT_TRUE(done);
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(order[0], 't');
  EXPECT_EQ(order[1], 'c') << "the queued call waited for the timer to stop falling behind";
}

// A timer added from another thread while the loop sleeps until a later
// one fires when it is due, not when the later one is.
TEST(RunLoop, ATimerAddedFromAnotherThreadWakesTheLoopSleepingForALaterOne) {
  ScopedClock system(std::make_shared<SystemClock>());
  LoopThread loop("sleeper");
  loop.thread().start();
  RunLoop& runLoop = loop.thread().runLoop();
  runLoop.addTimer(std::chrono::hours(1), false, [] {});
  std::mutex mutex;
  std::condition_variable changed;
  bool ran = false;
  bool fired = false;
  // The loop's last call before it sleeps until the far timer.
  loop.thread().perform([&] {
    std::lock_guard<std::mutex> lock(mutex);
    ran = true;
    changed.notify_all();
  }, false);
  std::unique_lock<std::mutex> lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return ran; }));
  lock.unlock();
  runLoop.addTimer(millis(1), false, [&] {
    std::lock_guard<std::mutex> firedLock(mutex);
    fired = true;
    changed.notify_all();
  });
  lock.lock();
  EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return fired; }));
}

}  // namespace
}  // namespace plat
