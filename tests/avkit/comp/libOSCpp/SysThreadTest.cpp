// The engine's thread base: start, stop request, join.
#include <gtest/gtest.h>

#include <atomic>

#include "avkit/comp/libOSCpp/CSysSemaphore.h"
#include "avkit/comp/libOSCpp/CSysThread.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

#include <memory>
#include <thread>

namespace sys_thread_test {

class WaitingThread : public CSysThread {
 public:
  ~WaitingThread() override { StopThread(); }
  std::atomic<int> passes{0};

 protected:
  void ThreadProc() override {
    while (!WaitForStop(60000)) passes.fetch_add(1);
  }
};

TEST(SysThreadTest, RunsUntilAskedToStopAndIsJoined) {
  WaitingThread thread;
  EXPECT_FALSE(thread.IsThreadRunning());
  ASSERT_TRUE(thread.StartThread());
  EXPECT_TRUE(thread.IsThreadRunning());
  EXPECT_FALSE(thread.StartThread());  // one thread at a time
  // The stop request wakes the wait at once; the long wait never ran out.
  thread.StopThread();
  EXPECT_FALSE(thread.IsThreadRunning());
  EXPECT_EQ(thread.passes.load(), 0);
  thread.StopThread();  // nothing left to stop
  // A stopped thread can start again.
  ASSERT_TRUE(thread.StartThread());
  thread.StopThread();
  EXPECT_FALSE(thread.IsThreadRunning());
}

}  // namespace sys_thread_test

namespace sys_thread_body_test {

struct BodyRun {
  std::atomic<int> runs{0};
};

void* CountRun(void* argument) {
  static_cast<BodyRun*>(argument)->runs.fetch_add(1);
  return nullptr;
}

class BodyThread : public CSysThread {
 public:
  ~BodyThread() override { StopThread(); }
};

TEST(SysThreadTest, ABodyFunctionRunsWithItsArgumentAtTheGrantedPriority) {
  plat::ConsoleLog::Capture log;
  BodyRun run;
  BodyThread thread;
  EXPECT_EQ(thread.Create(nullptr, &run), -1);
  ASSERT_EQ(thread.Create(&CountRun, &run, true), 0);
  thread.StopThread();
  EXPECT_EQ(run.runs.load(), 1);
  // Without the privilege the thread warns and runs at normal priority.
  const bool warned = kavo_log_test::KavoLogged(
      log, "[Warning] TimeCriticalPriority -- Setting time critical priority failed.");
  EXPECT_NE(thread.HasTimeCriticalPriority(), warned);
  EXPECT_EQ(CSysThread::SetTimeCriticalPriority() == 0, !warned);
}

TEST(SysSemaphoreTest, TimedWaitsFollowTheClockAndSignalsAreCounted) {
  auto manual = std::make_shared<plat::ManualClock>();
  plat::ScopedClock clock(manual);
  CSysSemaphore semaphore;
  semaphore.Signal();
  semaphore.Signal();
  EXPECT_TRUE(semaphore.Wait(15));
  EXPECT_TRUE(semaphore.Wait(15));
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

}  // namespace sys_thread_body_test
