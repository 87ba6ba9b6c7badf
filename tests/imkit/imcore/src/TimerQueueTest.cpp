/*
 * Checks the timer queue and the sleep task built on timers, using a manual clock so that due
 * times are exact. Timer functions run on the queue's worker and write "name@seconds" into a
 * shared log, while the test thread moves the clock and waits in real time for the entries. Since
 * a pass visits timers in the order of their ids, a probe with a late-sorting id shows that the
 * timers before it have had their turn. Tests therefore add the probe, advance the clock, wait for
 * the probe and compare the whole log.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "imkit/imcore/src/SleepTask.h"
#include "imkit/imcore/src/TimerQueue.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore::testing {
namespace {

// What the timers of a test did, in order.
class TimerLog {
 public:
  // The returned function captures this, so the log must outlive every timer that holds one. The
  // time is read when the function runs, not when it is made: with a start of T, a run at T+10 of
  // Mark("a") logs "a@10".
  std::function<void()> Mark(const std::string& what) {
    return [this, what] {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(what + "@" + std::to_string(TimerNowSeconds() - start_));
      }
      cv_.notify_all();
    };
  }
  // Waits until `what` has happened `times` times.
  bool WaitFor(const std::string& what, size_t times = 1) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, kWaitLimit, [&] { return Count(what) >= times; });
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  // Takes no lock, so it must be called before any timer can run.
  void SetStart(uint64_t start) { start_ = start; }

 private:
  // Called with mutex_ held. Including the "@" and matching at position 0 keeps ids apart that
  // share a beginning: "a" counts "a@10" but not "ab@10".
  size_t Count(const std::string& what) {
    size_t n = 0;
    for (const std::string& e : events_) n += e.rfind(what + "@", 0) == 0;
    return n;
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> events_;
  uint64_t start_ = 0;
};

class TimerQueueTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ctx().InitOpenIM("", ::testing::TempDir(), &env_);
    // Read after the base class has installed the manual clock, so logged times count from the
    // clock's value at the start of the test.
    record_.SetStart(TimerNowSeconds());
  }
  TimerLog record_;
};

TEST_F(TimerQueueTest, NamesItsQueueAfterTheIdentifier) {
  EXPECT_EQ(TimerQueue::NameFor("alice"), "alice_timer_queue");
}

TEST_F(TimerQueueTest, ARepeatingTimerThatWasHeldUpCatchesUpBackToBack) {
  TimerQueue queue(TimerQueue::NameFor("alice"));
  ASSERT_TRUE(queue.AddTimer(Timer("UpdatePicAddrAndKey", 1800, true, record_.Mark("tick"))));
  // The worker is held up until T+5500: T+1800, T+3600 and T+5400 are due.
  clock_->advanceSeconds(5500);
  // The three due times 1800, 3600 and 5400 have passed, and each missed run is made up
  // separately. All three log 5500, because the clock stands still while they run.
  ASSERT_TRUE(record_.WaitFor("tick", 3));
  // Probes sort after the timer's id, so when one has run the pass that
  // visited the repeating timer is over.
  ASSERT_TRUE(queue.AddTimer(Timer("zz-probe-1", 1699, false, record_.Mark("probe1"))));
  clock_->advanceSeconds(1699);  // T+7199
  ASSERT_TRUE(record_.WaitFor("probe1"));
  ASSERT_TRUE(queue.AddTimer(Timer("zz-probe-2", 1, false, record_.Mark("probe2"))));
  clock_->advanceSeconds(1);  // T+7200
  ASSERT_TRUE(record_.WaitFor("probe2"));
  // The fourth run falls on 4 * 1800 = 7200, counted from the due times. Counted from the late run
  // at 5500 it would come at 7300, and probe1 at 7199 shows that it does not come early.
  ASSERT_TRUE(record_.WaitFor("tick", 4));
  EXPECT_EQ(record_.Events(), (std::vector<std::string>{"tick@5500", "tick@5500", "tick@5500",
                                                        "probe1@7199", "tick@7200", "probe2@7200"}));
}

TEST_F(TimerQueueTest, TimersDueInTheSameSecondRunInByteOrderOfTheirIds) {
  TimerQueue queue("order_timer_queue");
  // Added in an order that differs from the expected one, so insertion order cannot pass. In ASCII
  // "B" (0x42) comes before "_" (0x5f), "a" (0x61) and "b" (0x62), and "a" comes before the longer
  // "ab".
  for (const char* id : {"b", "B", "a", "ab", "_"})
    ASSERT_TRUE(queue.AddTimer(Timer(id, 10, false, record_.Mark(id))));
  clock_->advanceSeconds(10);
  ASSERT_TRUE(record_.WaitFor("b"));
  EXPECT_EQ(record_.Events(),
            (std::vector<std::string>{"B@10", "_@10", "a@10", "ab@10", "b@10"}));
}

TEST_F(TimerQueueTest, ASecondTimerWithTheSameIdIsRefused) {
  TimerQueue queue("dup_timer_queue");
  EXPECT_TRUE(queue.AddTimer(Timer("same", 5, false, record_.Mark("first"))));
  // The refused timer has the shorter interval, so had it replaced the first one, "second" would
  // be in the log. "zz" sorts after "same", which means that "same" has had its turn when "zz" is
  // seen.
  EXPECT_FALSE(queue.AddTimer(Timer("same", 1, false, record_.Mark("second"))));
  EXPECT_TRUE(queue.AddTimer(Timer("zz", 5, false, record_.Mark("zz"))));
  clock_->advanceSeconds(5);
  ASSERT_TRUE(record_.WaitFor("zz"));
  EXPECT_EQ(record_.Events(), (std::vector<std::string>{"first@5", "zz@5"}));
}

TEST_F(TimerQueueTest, AOneShotTimerOfIntervalZeroRunsAtOnceAndOnce) {
  TimerQueue queue("zero_timer_queue");
  EXPECT_TRUE(queue.AddTimer(Timer("now", 0, false, record_.Mark("now"))));
  ASSERT_TRUE(record_.WaitFor("now"));
  // Removed after running: the id can be added again.
  EXPECT_TRUE(queue.AddTimer(Timer("now", 0, false, record_.Mark("again"))));
  ASSERT_TRUE(record_.WaitFor("again"));
  EXPECT_EQ(record_.Events(), (std::vector<std::string>{"now@0", "again@0"}));
}

// The empty timer falls due at 3 and 6, both before the probe at 7. The probe can run only if the
// worker got past the null function.
TEST_F(TimerQueueTest, AnEmptyFunctionIsRescheduledWithoutACall) {
  TimerQueue queue("empty_timer_queue");
  EXPECT_TRUE(queue.AddTimer(Timer("empty", 3, true, nullptr)));
  EXPECT_TRUE(queue.AddTimer(Timer("probe", 7, false, record_.Mark("probe"))));
  clock_->advanceSeconds(7);
  ASSERT_TRUE(record_.WaitFor("probe"));
}

TEST_F(TimerQueueTest, DestroyingTheQueueRunsNoPendingTimer) {
  // A count taken beforehand, because the core may have threads of its own that finished already;
  // the tests look for one more.
  const size_t finishedBefore = env_.ThreadsFinished();
  auto queue = std::make_unique<TimerQueue>("gone_timer_queue");
  EXPECT_TRUE(queue->AddTimer(Timer("later", 60, false, record_.Mark("later"))));
  EXPECT_TRUE(queue->AddTimer(Timer("every", 30, true, record_.Mark("every"))));
  queue.reset();
  // The worker has left its loop; its thread ends.
  EXPECT_TRUE(env_.WaitForThreadsFinished(finishedBefore + 1));
  // Moved past both due times, 60 and 30, after the worker's thread has ended, so nothing is left
  // that could run them.
  clock_->advanceSeconds(120);
  EXPECT_TRUE(record_.Events().empty());
}

TEST_F(TimerQueueTest, AQueueLetGoOfInsideItsTimerFunctionEndsAfterThatPass) {
  const size_t finishedBefore = env_.ThreadsFinished();
  // The worker deletes the queue from inside timer "a", so the test must not touch the pointer
  // once the clock has moved. All three timers are added before that.
  auto* queue = new TimerQueue("self_timer_queue");
  std::atomic<int> ran{0};
  ASSERT_TRUE(queue->AddTimer(Timer("a", 1, false, [queue, &ran] {
    ++ran;
    delete queue;
  })));
  ASSERT_TRUE(queue->AddTimer(Timer("b", 1, false, [&ran] { ran += 10; })));  // same pass
  ASSERT_TRUE(queue->AddTimer(Timer("c", 2, true, [&ran] { ran += 100; })));   // later: never
  clock_->advanceSeconds(1);
  ASSERT_TRUE(env_.WaitForThreadsFinished(finishedBefore + 1));
  clock_->advanceSeconds(5);
  // 1 from "a" plus 10 from "b", which still runs because it belongs to the same pass. A run of
  // "c" would have made it 111.
  EXPECT_EQ(ran.load(), 11);
}

// A parent that sleeps through an embedded SleepTask and reports each step.
class SleepingParent final : public IMCoreTask {
 public:
  SleepingParent(const std::string& owner, TimerLog* record)
      : IMCoreTask(owner), sleep_(owner, 5), record_(record) {}
  int run() override {
    switch (step) {
      case 0:
        sleep_.Reset();
        sleep_.parent = this;
        // Set before the sleep is called, so that the resumed run() enters at case 1 and asks the
        // same sleep again. Staying at step 0 would reset it and start another 5 seconds.
        step = 1;
        [[fallthrough]];
      case 1:
        // False on the first pass, which parks this task. After the timer job the sleep resumes
        // its parent, run() comes here again, and the call holds.
        if (!sleep_.call()) {
          record_->Mark("waiting")();
          return kTaskWaiting;
        }
        record_->Mark("woke")();
        return Finish();
      default:
        return Finish();
    }
  }

 private:
  SleepTask sleep_;
  TimerLog* record_;
};

TEST_F(TimerQueueTest, ASleepTaskResumesItsParentOnlyAfterTheTimerJobRan) {
  StartCore();
  SignIn("sleeper");
  (new SleepingParent("sleeper", &record_))->work();
  ASSERT_TRUE(record_.WaitFor("waiting"));
  clock_->advanceSeconds(4);
  // A probe timer due at the same second, sorting after "timer-...": once it
  // ran, the sleep timer was not yet due.
  ASSERT_TRUE(ctx().GetUserImp("sleeper")->AddTimer(Timer("zz", 0, false, record_.Mark("probe4"))));
  ASSERT_TRUE(record_.WaitFor("probe4"));
  // 4 + 1 reaches the 5 seconds of the sleep; the probe logged at 4 has shown that it was still
  // waiting one second earlier.
  clock_->advanceSeconds(1);
  ASSERT_TRUE(record_.WaitFor("woke"));
  EXPECT_EQ(record_.Events(), (std::vector<std::string>{"waiting@0", "probe4@4", "woke@5"}));
}

TEST_F(TimerQueueTest, ASleepTaskOfAnUnknownUserNeverWakes) {
  StartCore();
  SleepTask sleep("nobody", 1);
  EXPECT_EQ(sleep.run(), kTaskWaiting);
  EXPECT_EQ(sleep.step, kSleepTaskWaitStep);
  clock_->advanceSeconds(10);
  // Ten seconds have passed for a sleep of one, yet it does not complete: without a signed-in user
  // of that name nothing wakes it.
  EXPECT_FALSE(sleep.call());
}

}  // namespace
}  // namespace imcore::testing
