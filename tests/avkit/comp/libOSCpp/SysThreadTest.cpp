// The engine's thread base (its own loop or a body function, the name, the
// scheduling line, joins) and its counting semaphore.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/comp/libOSCpp/CSysSemaphore.h"
#include "avkit/comp/libOSCpp/CSysThread.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace sys_thread_test {

// Runs its own loop until told to end through its semaphore, as the
// engine's threaded nodes do.
class LoopThread : public CSysThread {
 public:
  ~LoopThread() override { End(); }
  void End() {
    stop.store(true);
    wake.Signal();
    Join();
  }
  std::atomic<bool> stop{false};
  std::atomic<int> runs{0};
  std::atomic<int> wakes{0};
  std::string seenName;
  CSysSemaphore wake;

 protected:
  int32_t Run() override {
    runs.fetch_add(1);
    const char* name = xpthread_getname();
    seenName = name != nullptr ? name : "";
    while (true) {
      wake.Wait();
      if (stop.load()) return 0;
      wakes.fetch_add(1);
    }
  }
};

TEST(SysThreadTest, OwnLoopRunsNamedAfterItsClassUntilItEndsAndIsJoined) {
  plat::ConsoleLog::Capture log;
  LoopThread thread;
  EXPECT_FALSE(thread.IsThreadRunning());
  ASSERT_EQ(thread.Create(), 0);
  EXPECT_TRUE(thread.IsThreadRunning());
  thread.wake.Signal();
  thread.wake.Signal();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (thread.wakes.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  thread.End();
  EXPECT_FALSE(thread.IsThreadRunning());
  EXPECT_EQ(thread.runs.load(), 1);
  EXPECT_EQ(thread.wakes.load(), 2);
  // The run-time class name, cut to fifteen characters, names the thread.
  const std::string type = typeid(LoopThread).name();
  const std::string expected = type.substr(0, 15);
  EXPECT_EQ(thread.seenName, expected);
  EXPECT_STREQ(thread.ThreadName(), expected.c_str());
  // When Run returned the thread told how it was scheduled.
  EXPECT_EQ(kavo_log_test::KavoLoggedCount(log, "Thread name is *" + expected + "*, sched policy is "), 1);
  thread.Join();  // nothing left to join
}

TEST(SysThreadTest, CreateJoinsThePreviousThreadAndKeepsAGivenName) {
  LoopThread thread;
  thread.SetThreadName("a name longer than fifteen");
  EXPECT_STREQ(thread.ThreadName(), "a name longer t");
  ASSERT_EQ(thread.Create(), 0);
  thread.stop.store(true);
  thread.wake.Signal();
  // The second Create waits for the first thread, which has been told to
  // end, before it starts the next.
  ASSERT_EQ(thread.Create(), 0);
  thread.End();
  EXPECT_EQ(thread.runs.load(), 2);
  EXPECT_EQ(thread.seenName, "a name longer t");
}

struct BodyRun {
  std::atomic<int> runs{0};
};

void* CountRun(void* argument) {
  static_cast<BodyRun*>(argument)->runs.fetch_add(1);
  return nullptr;
}

class BodyThread : public CSysThread {
 public:
  ~BodyThread() override { Join(); }
};

TEST(SysThreadTest, ABodyFunctionRunsWithItsArgumentAndPriorityIsNeverAFailure) {
  plat::ConsoleLog::Capture log;
  BodyRun run;
  BodyThread thread;
  // Before any thread there is nothing to raise.
  EXPECT_EQ(thread.TimeCriticalPriority(), -1);
  ASSERT_EQ(thread.Create(&CountRun, &run), 0);
  const int32_t priority = thread.TimeCriticalPriority();
  thread.Join();
  EXPECT_EQ(run.runs.load(), 1);
  EXPECT_FALSE(thread.IsThreadRunning());
  // Without the privilege the request warns and the thread ran at normal
  // priority all the same; with it there is no warning for that call.
  const int warnings = kavo_log_test::KavoLoggedCount(
      log, "[Warning] TimeCriticalPriority -- Setting time critical priority failed.");
  EXPECT_EQ(warnings, priority == 0 ? 1 : 2);
}

}  // namespace sys_thread_test

namespace sys_semaphore_test {

TEST(SysSemaphoreTest, TimedWaitsFollowTheClockAndSignalsAreCounted) {
  auto manual = std::make_shared<plat::ManualClock>();
  plat::ScopedClock clock(manual);
  CSysSemaphore semaphore;
  semaphore.Signal();
  semaphore.Signal();
  EXPECT_TRUE(semaphore.Wait(15));
  semaphore.Wait();  // the second signal, without a limit
  semaphore.Signal();
  semaphore.Reset();
  // A wait with no signal ends when the clock passes its deadline: another
  // thread moves the clock on until it does.
  const plat::MonoTime before = manual->monotonicNow();
  std::atomic<bool> done{false};
  std::thread mover([&] {
    for (int i = 0; i < 100000 && !done.load(); ++i) {
      manual->advance(plat::millis(50));
      std::this_thread::yield();
    }
  });
  const bool signalled = semaphore.Wait(500);
  done = true;
  mover.join();
  EXPECT_FALSE(signalled);
  EXPECT_GE(manual->monotonicNow() - before, plat::millis(500));
}

// Two threads hand a turn back and forth through two semaphores: every
// signal given while the other side waits, or just before it waits, wakes
// it; a lost wake-up would leave a side waiting until its time-out.
TEST(SysSemaphoreTest, PingPongBetweenThreadsLosesNoWakeUp) {
  CSysSemaphore ping;
  CSysSemaphore pong;
  constexpr int kTurns = 5000;
  std::atomic<int> answered{0};
  std::thread other([&] {
    for (int i = 0; i < kTurns; ++i) {
      if (!ping.Wait(10000)) return;
      answered.fetch_add(1);
      pong.Signal();
    }
  });
  int timedOut = 0;
  for (int i = 0; i < kTurns && timedOut == 0; ++i) {
    ping.Signal();
    if (!pong.Wait(10000)) ++timedOut;
  }
  other.join();
  EXPECT_EQ(0, timedOut);
  EXPECT_EQ(kTurns, answered.load());
}

// Several threads asleep on one semaphore: each signal wakes one of them,
// so as many signals as sleepers wake them all, and none takes two.
TEST(SysSemaphoreTest, EachSignalWakesOneOfSeveralSleepers) {
  CSysSemaphore semaphore;
  constexpr int kSleepers = 4;
  std::atomic<int> asleep{0};
  std::atomic<int> woken{0};
  std::vector<std::thread> sleepers;
  for (int i = 0; i < kSleepers; ++i) {
    sleepers.emplace_back([&] {
      asleep.fetch_add(1);
      if (semaphore.Wait(20000)) woken.fetch_add(1);
    });
  }
  while (asleep.load() < kSleepers) std::this_thread::yield();
  for (int i = 0; i < kSleepers; ++i) semaphore.Signal();
  for (std::thread& t : sleepers) t.join();
  EXPECT_EQ(kSleepers, woken.load());
  // Every signal was taken: a wait now finds none (the real clock runs out
  // 1 ms later).
  EXPECT_FALSE(semaphore.Wait(1));
}

}  // namespace sys_semaphore_test
