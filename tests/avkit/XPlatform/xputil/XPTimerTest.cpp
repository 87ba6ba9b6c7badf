// Timers on the manual clock: restarting, one-shot, refusals, no callback
// after a kill or the owner's death, and moving to another task.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xptask.h"
#include "avkit/XPlatform/xputil/xptimer.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"

namespace xptimer_test {

using xptasktest::Counter;
using xptasktest::runOn;
using xptasktest::settle;

// One callback: the timer's id and the task whose thread delivered it. The task is null if the
// callback came on a thread without one.
struct Firing {
  uint32_t id;
  CXPTaskBase* task;
};

// What the timer owners of one test heard; it outlives the owners.
class Hearing {
 public:
  void add(uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    firings_.push_back({id, xptask_current()});
  }
  // Returns a copy, so a test can walk the list while the task's thread adds to it.
  std::vector<Firing> firings() {
    std::lock_guard<std::mutex> lock(mutex_);
    return firings_;
  }
  std::vector<uint32_t> ids() {
    std::vector<uint32_t> ids;
    // Reads through firings(), which takes the lock. Holding mutex_ here as well would lock it
    // twice on one thread.
    for (const Firing& f : firings()) ids.push_back(f.id);
    return ids;
  }

 private:
  std::mutex mutex_;
  std::vector<Firing> firings_;
};

class Alarm : public CXPTimer {
 public:
  Alarm(Hearing* hearing, int useLock = 0, CXPTaskBase* task = nullptr)
      : CXPTimer(useLock, task), hearing_(hearing) {}
  void OnTimer(uint32_t id) override {
    // Recorded before the hook runs, so a firing counts even when the hook kills timers or deletes
    // another alarm.
    hearing_->add(id);
    if (onTimer) onTimer(id);
  }
  std::function<void(uint32_t)> onTimer;

 private:
  Hearing* hearing_;
};

class TimerTest : public xptasktest::ManualClockTest {
 protected:
  // A constructor cannot use the ASSERT macros, because they return from the function, so a failed
  // start is only noted here.
  TimerTest() : task_(new CXPTaskIO("timer_test", 1, 1)) { EXPECT_EQ(task_->Start(), 1); }
  ~TimerTest() override { task_->Release(); }
  // An alarm made on the task's thread (so it binds to the task).
  Alarm* alarmOnTask(CXPTaskBase* task = nullptr) {
    // Stays null if the call could not be run in time. The alarm gets no task of its own and takes
    // the one of the thread that constructs it.
    Alarm* alarm = nullptr;
    EXPECT_TRUE(runOn(task ? task : task_, [&] { alarm = new Alarm(&hearing_); }));
    return alarm;
  }
  void destroyOnTask(Alarm* alarm, CXPTaskBase* task = nullptr) {
    // The alarm is deleted on the task it is bound to, so no callback of that task can be running
    // at the same moment.
    EXPECT_TRUE(runOn(task ? task : task_, [alarm] { delete alarm; }));
  }
  // Moves the clock and waits for every expiry due by then.
  void pass(int64_t ms, CXPTaskBase* task = nullptr) {
    advanceMs(ms);
    // The marker queues behind the expiries that are already due. It does not cover one that falls
    // due after the clock moves again, so tests advance one interval at a time.
    ASSERT_TRUE(settle(task ? task : task_));
  }
  CXPTaskIO* task_;
  Hearing hearing_;
};

TEST_F(TimerTest, SettingAnIdTwiceLeavesOneTimerWithTheSecondInterval) {
  Alarm* alarm = alarmOnTask();
  ASSERT_TRUE(runOn(task_, [&] {
    alarm->SetTimer(1000, 7);
    // Replaces the first setting. The timer stays silent at 1000 ms, fires at 3000 (1000 + 2000)
    // and again at 6000.
    alarm->SetTimer(3000, 7);
  }));
  EXPECT_EQ(alarm->GetTask(), task_) << "bound to the thread's own task";
  pass(1000);
  EXPECT_TRUE(hearing_.ids().empty());
  pass(2000);
  EXPECT_EQ(hearing_.ids(), std::vector<uint32_t>{7});
  pass(3000);
  EXPECT_EQ(hearing_.ids(), (std::vector<uint32_t>{7, 7}));
  for (const Firing& f : hearing_.firings()) EXPECT_EQ(f.task, task_) << "on the task's thread";
  destroyOnTask(alarm);
}

TEST_F(TimerTest, AOneShotTimerFiresOnceAndIsThenIdle) {
  Alarm* alarm = alarmOnTask();
  ASSERT_TRUE(runOn(task_, [&] { alarm->SetTimer(500, 1, true); }));
  EXPECT_TRUE(alarm->IsTimerRunning(1));
  pass(500);
  EXPECT_EQ(hearing_.ids(), std::vector<uint32_t>{1});
  EXPECT_FALSE(alarm->IsTimerRunning(1));
  // Two more intervals pass, so a timer that had wrongly been queued again would show up in the
  // list.
  pass(500);
  pass(500);
  EXPECT_EQ(hearing_.ids(), std::vector<uint32_t>{1});
  // Killing an id that has already fired and gone idle is allowed.
  ASSERT_TRUE(runOn(task_, [&] { alarm->KillTimer(1); }));
  destroyOnTask(alarm);
}

TEST_F(TimerTest, SetTimerWithoutATaskOnAThreadWithoutOneLogsAndStartsNothing) {
  xptest::LogCapture log;
  // The alarm is made on the test's thread and given no task, so there is nothing for it to bind
  // to.
  Alarm alarm(&hearing_);
  alarm.SetTimer(100, 3);
  ASSERT_EQ(log.withMessage("SetTimer Fail, Task = NULL").size(), 1u);
  EXPECT_EQ(log.withMessage("SetTimer Fail, Task = NULL")[0].module, "Timer");
  EXPECT_EQ(log.withMessage("SetTimer Fail, Task = NULL")[0].level, XPLOG_ERROR);
  EXPECT_EQ(alarm.GetTask(), nullptr);
  EXPECT_FALSE(alarm.IsTimerRunning(3));
}

TEST_F(TimerTest, ATimerWithoutALockRefusesToStartFromAnotherThread) {
  xptest::LogCapture log;
  ASSERT_TRUE(runOn(task_, [] {}));  // the loop runs: its thread id is known
  // The alarm has a task but no lock, and the test's thread is not that task's thread. This is the
  // combination SetTimer refuses.
  Alarm alarm(&hearing_, 0, task_);
  alarm.SetTimer(100, 4);
  char expected[128];
  // The ids are cast to unsigned to match the %u in the format.
  snprintf(expected, sizeof expected, "SetTimer fail, in other thread curthread[%u] != [%u]",
           static_cast<unsigned>(xpthread_selfid()), static_cast<unsigned>(task_->LoopThreadId()));
  EXPECT_EQ(log.withMessage(expected).size(), 1u) << expected;
  EXPECT_FALSE(alarm.IsTimerRunning(4));
  pass(100);
  EXPECT_TRUE(hearing_.ids().empty());
}

TEST_F(TimerTest, NoCallbackComesAfterKillTimer) {
  Alarm* alarm = alarmOnTask();
  // All three timers fall due at 1000 ms and are served in the order they were set. The callback
  // of 1 therefore runs while 2 is already due but not yet delivered, and only 1 and 3 are heard.
  alarm->onTimer = [alarm](uint32_t id) {
    if (id == 1) alarm->KillTimer(2);
  };
  ASSERT_TRUE(runOn(task_, [&] {
    alarm->SetTimer(1000, 1);
    alarm->SetTimer(1000, 2);
    alarm->SetTimer(1000, 3);
  }));
  pass(1000);
  EXPECT_EQ(hearing_.ids(), (std::vector<uint32_t>{1, 3}))
      << "killed by an earlier callback of the same tick";

  // Killed once due, before the task came to it.
  ASSERT_TRUE(runOn(task_, [&] {
    // The clock moves inside a call on the task's own thread. The loop cannot serve the expired
    // timers until this call ends, by which time they have been killed.
    clock_->advance(plat::millis(1000));
    alarm->KillTimer(kXPTimerAll);
  }));
  // settle and not pass, because the clock has already been moved.
  ASSERT_TRUE(settle(task_));
  EXPECT_EQ(hearing_.ids(), (std::vector<uint32_t>{1, 3}));
  destroyOnTask(alarm);
}

TEST_F(TimerTest, NoCallbackComesAfterTheOwnersDestruction) {
  Alarm* first = alarmOnTask();
  Alarm* second = alarmOnTask();
  // Both timers are due on the same tick and this one is served first, so the second owner dies
  // with its expiry pending. The pointer is captured by reference so that the test can check it
  // was cleared.
  first->onTimer = [&second](uint32_t) {
    delete second;
    second = nullptr;
  };
  ASSERT_TRUE(runOn(task_, [&] {
    first->SetTimer(1000, 1, true);
    second->SetTimer(1000, 2);
  }));
  pass(1000);
  // Another interval for the repeating timer 2, which would fire here if anything of it had
  // survived its owner.
  pass(1000);
  EXPECT_EQ(hearing_.ids(), std::vector<uint32_t>{1});
  EXPECT_EQ(second, nullptr);
  destroyOnTask(first);
}

TEST_F(TimerTest, MovingToAnotherTaskKillsTheRunningTimers) {
  auto* other = new CXPTaskIO("timer_other", 1, 1);
  ASSERT_EQ(other->Start(), 1);
  Alarm* alarm = alarmOnTask();
  ASSERT_TRUE(runOn(task_, [&] {
    alarm->SetTimer(200, 9);
    alarm->SetTask(other);
  }));
  EXPECT_FALSE(alarm->IsTimerRunning(9));
  EXPECT_EQ(alarm->GetTask(), other);
  // Both tasks get a full interval, so the timer would be heard whether it had stayed on the old
  // task or moved along to the new one.
  pass(200);
  pass(200, other);
  EXPECT_TRUE(hearing_.ids().empty()) << "they must be started again";
  // An alarm without a lock has to be started from its task's thread, which is the new one after
  // the move.
  ASSERT_TRUE(runOn(other, [&] { alarm->SetTimer(200, 9); }));
  pass(200, other);
  ASSERT_EQ(hearing_.firings().size(), 1u);
  EXPECT_EQ(hearing_.firings()[0].task, other);
  destroyOnTask(alarm, other);
  other->Release();
}

TEST_F(TimerTest, SetTaskBaseIsSetTaskUnderTheRoomLayersName) {
  auto* other = new CXPTaskIO("timer_base", 1, 1);
  ASSERT_EQ(other->Start(), 1);
  Alarm* alarm = alarmOnTask();
  ASSERT_TRUE(runOn(task_, [&] {
    alarm->SetTimer(200, 4);
    alarm->SetTaskBase(task_);  // the same task: the timer keeps running
  }));
  EXPECT_TRUE(alarm->IsTimerRunning(4));
  ASSERT_TRUE(runOn(task_, [&] { alarm->SetTaskBase(other); }));
  EXPECT_FALSE(alarm->IsTimerRunning(4)) << "the former task's timers are killed";
  EXPECT_EQ(alarm->GetTask(), other);
  destroyOnTask(alarm, other);
  other->Release();
}

// The locked real timer started from the test's thread.
class SharedAlarm : public CXPTimer_MultiThread {
 public:
  explicit SharedAlarm(Hearing* hearing) : hearing_(hearing) {}
  // Goes straight to the real timer with an explicit task, so it needs no current task on the
  // calling thread. The final false makes it repeat.
  void Start(CXPTaskBase* task, uint32_t ms, uint32_t id) { RealTimer()->Start(task, ms, id, false); }
  void OnTimer(uint32_t id) override { hearing_->add(id); }

 private:
  Hearing* hearing_;
};

TEST_F(TimerTest, ALockedTimerIsStartedAndKilledFromAnyThread) {
  auto* alarm = new SharedAlarm(&hearing_);
  // Called without runOn, directly from the test's thread; the callbacks still arrive on the
  // task's thread.
  alarm->Start(task_, 100, 5);
  pass(100);
  pass(100);
  EXPECT_EQ(hearing_.ids(), (std::vector<uint32_t>{5, 5}));
  for (const Firing& f : hearing_.firings()) EXPECT_EQ(f.task, task_);
  alarm->KillTimer(5);
  pass(100);
  pass(100);
  EXPECT_EQ(hearing_.ids().size(), 2u);
  alarm->Start(task_, 100, 6);
  // Deleted from the test's thread while timer 6 is running. The pass that follows covers its
  // first expiry and must add nothing.
  delete alarm;  // stops its timers
  pass(100);
  EXPECT_EQ(hearing_.ids().size(), 2u);
}

}  // namespace xptimer_test
