#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"

namespace plat {
namespace {

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<ManualClock>();
    scoped_ = std::make_unique<ScopedClock>(clock_);
    MainLoop::main().resetForTesting();
    MainLoop::main().bindToCurrentThread();
  }
  void TearDown() override {
    MainLoop::main().resetForTesting();
    scoped_.reset();
  }
  std::shared_ptr<ManualClock> clock_;
  std::unique_ptr<ScopedClock> scoped_;
};

TEST_F(MainLoopTest, PostedWorkRunsOnALaterTurnInOrder) {
  std::vector<int> order;
  MainLoop::main().post([&] {
    order.push_back(1);
    MainLoop::main().post([&] { order.push_back(3); });
  });
  MainLoop::main().post([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty()) << "post never runs inline";
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainLoopTest, TimersFireInDueOrderAsTheManualClockAdvances) {
  std::vector<std::string> fired;
  std::vector<double> at;
  auto record = [&](const std::string& name) {
    fired.push_back(name);
    at.push_back(toSeconds(clock_->monotonicNow()));
  };
  const double start = toSeconds(clock_->monotonicNow());
  MainLoop::main().postDelayed(seconds(3), [&] { record("c"); });
  MainLoop::main().postDelayed(seconds(1), [&] { record("a"); });
  MainLoop::main().postDelayed(seconds(2), [&] { record("b1"); });
  MainLoop::main().postDelayed(seconds(2), [&] { record("b2"); });  // same time: creation order
  clock_->advanceSeconds(2.5);
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b1", "b2"}));
  ASSERT_EQ(at.size(), 3u);
  EXPECT_DOUBLE_EQ(at[0] - start, 1.0) << "each timer runs at its own due time";
  EXPECT_DOUBLE_EQ(at[1] - start, 2.0);
  clock_->advanceSeconds(0.5);
  EXPECT_EQ(fired.back(), "c");
}

TEST_F(MainLoopTest, DelayedCallNeverRunsEarly) {
  bool ran = false;
  MainLoop::main().postDelayed(millis(180000), [&] { ran = true; });
  clock_->advance(millis(179999));
  MainLoop::main().runUntilIdle();
  EXPECT_FALSE(ran);
  clock_->advance(millis(1));
  EXPECT_TRUE(ran);
}

TEST_F(MainLoopTest, RepeatingTimerAndCancelFromItsOwnCallback) {
  int count = 0;
  TimerId id = 0;
  id = MainLoop::main().addTimer(seconds(10), true, [&] {
    if (++count == 3) MainLoop::main().cancel(id);
  });
  clock_->advanceSeconds(100);
  EXPECT_EQ(count, 3);
  EXPECT_FALSE(MainLoop::main().isScheduled(id));
}

TEST_F(MainLoopTest, RepeatingTimerHeldUpSkipsMissedFirings) {
  int count = 0;
  MainLoop::main().addTimer(seconds(1), true, [&] { ++count; });
  // Time jumps without the loop running (another thread moved the clock).
  clock_->setMonotonic(clock_->monotonicNow() + seconds(3.5));
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(count, 1);
  clock_->advanceSeconds(0.4);
  EXPECT_EQ(count, 1) << "next firing stays on the 1 s grid (at 4 s)";
  clock_->advanceSeconds(0.1);
  EXPECT_EQ(count, 2);
}

// A timer whose work outlasts its interval is due again as soon as it
// returns; posted work (a command, an answer) still gets its turn after it
// instead of waiting for the timer to fall behind no more.
TEST_F(MainLoopTest, ATimerThatOutlastsItsIntervalLetsPostedWorkRunBetweenItsFirings) {
  std::vector<char> order;
  int firings = 0;
  TimerId id = MainLoop::main().addTimer(millis(50), true, [&] {
    order.push_back('t');
    // Each firing's work takes 80 ms of a 50 ms interval, five times.
    if (++firings < 5) clock_->setMonotonic(clock_->monotonicNow() + millis(80));
  });
  clock_->setMonotonic(clock_->monotonicNow() + millis(50));
  MainLoop::main().post([&] { order.push_back('w'); });
  // A call fires the late timer once and ends: it would never be idle.
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(order, (std::vector<char>{'t', 'w'})) << "the posted work waited for " << firings << " firings";
  for (int call = 0; call < 4; ++call) MainLoop::main().runUntilIdle();
  EXPECT_EQ(firings, 5);
  // Caught up, it waits for its next due time.
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(firings, 5);
  MainLoop::main().cancel(id);
}

TEST_F(MainLoopTest, OwnedTimerIsInvalidatedOnDestruction) {
  int count = 0;
  {
    Timer timer(seconds(1), true, [&] { ++count; });
    EXPECT_TRUE(timer.isValid());
    clock_->advanceSeconds(1);
  }
  clock_->advanceSeconds(5);
  EXPECT_EQ(count, 1);
}

TEST_F(MainLoopTest, WorkPostedFromAnotherThreadRunsOnTheMainLoop) {
  std::atomic<bool> ranOnMain{false};
  std::thread worker([&] {
    EXPECT_FALSE(isMainThread());
    MainLoop::main().post([&] { ranOnMain = isMainThread(); });
  });
  worker.join();
  EXPECT_TRUE(MainLoop::main().runUntil([&] { return ranOnMain.load(); }, seconds(5)));
}

TEST_F(MainLoopTest, AConditionMetOnAnotherThreadWithoutAPostEndsTheWait) {
  std::atomic<bool> met{false};
  std::promise<void> looked;
  bool first = true;
  // Met once the loop has looked at the condition the first time, so the
  // loop is waiting (or about to) when it changes.
  std::thread worker([&, seen = looked.get_future()] {
    seen.wait();
    met = true;
  });
  // The limit is far beyond the test's own time-out: only looking at the
  // condition again ends this wait.
  EXPECT_TRUE(MainLoop::main().runUntil(
      [&] {
        if (first) {
          first = false;
          looked.set_value();
        }
        return met.load();
      },
      std::chrono::hours(24)));
  worker.join();
}

TEST_F(MainLoopTest, RunStopsOnQuitFromAnotherThread) {
  bool before = false;
  bool after = false;
  MainLoop::main().post([&] { before = true; });
  std::thread worker([&] {
    MainLoop::main().post([] { MainLoop::main().quit(); });
    MainLoop::main().post([&] { after = true; });
  });
  worker.join();
  MainLoop::main().run();
  EXPECT_TRUE(before);
  // Work queued behind the quit stays queued for the next turn of the loop.
  MainLoop::main().runUntilIdle();
  EXPECT_TRUE(after);
}

TEST_F(MainLoopTest, RunForAdvancesTheManualClock) {
  bool ran = false;
  const MonoTime start = clock_->monotonicNow();
  MainLoop::main().postDelayed(seconds(30), [&] { ran = true; });
  MainLoop::main().runFor(seconds(60));
  EXPECT_TRUE(ran);
  EXPECT_EQ(clock_->monotonicNow() - start, seconds(60));
}

TEST(WorkQueueTest, SerialQueueRunsInOrderOnItsOwnThread) {
  WorkQueue queue("test.serial");
  std::vector<int> order;
  std::mutex m;
  for (int i = 0; i < 50; ++i) {
    queue.async([&, i] {
      EXPECT_TRUE(queue.isCurrent());
      std::lock_guard<std::mutex> lock(m);
      order.push_back(i);
    });
  }
  queue.drain();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_FALSE(queue.isCurrent());
}

// A queue whose last reference is held by its own work (a capture
// session's output released on the queue that delivered its frames) is
// destroyed on its own thread once that work is done: its destructor
// neither waits for the lock the thread holds nor leaves the thread on
// freed state. Its end is awaited
// within a bound only so that a hang fails rather than stops the suite.
TEST(WorkQueueTest, AQueueWhoseLastReferenceItsOwnWorkHeldEndsOnItsThread) {
  for (size_t threads : {size_t{1}, size_t{3}}) {
    auto queue = std::make_shared<WorkQueue>("test.self", threads);
    std::promise<void> released;
    std::future<void> releasedDone = released.get_future();
    std::promise<void> go;
    std::shared_future<void> letGo = go.get_future().share();
    // Released when the work's captures go: the queue's last reference
    // with it.
    struct Holder {
      std::shared_ptr<WorkQueue> queue;
      std::promise<void>* released;
      ~Holder() {
        queue.reset();
        released->set_value();
      }
    };
    auto holder = std::make_shared<Holder>();
    holder->queue = queue;
    holder->released = &released;
    queue->async([holder = std::move(holder), letGo] { letGo.wait(); });
    queue.reset();
    go.set_value();
    ASSERT_EQ(releasedDone.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << threads << " thread(s): the queue's destructor waited on its own thread";
  }
}

TEST(WorkQueueTest, DelayedWorkWaitsForTheManualClock) {
  auto clock = std::make_shared<ManualClock>();
  ScopedClock scoped(clock);
  WorkQueue queue("test.delay");
  std::atomic<bool> ran{false};
  queue.after(seconds(5), [&] { ran = true; });
  clock->advanceSeconds(4.9);
  queue.sync([] {});
  EXPECT_FALSE(ran.load());
  clock->advanceSeconds(0.1);
  // The worker wakes on the clock change; wait for it with a bounded loop.
  for (int i = 0; i < 1000 && !ran.load(); ++i) queue.sync([] {});
  EXPECT_TRUE(ran.load());
}

TEST(WorkQueueTest, WorkAtADueTimeIgnoresWhenItWasQueued) {
  auto clock = std::make_shared<ManualClock>();
  ScopedClock scoped(clock);
  WorkQueue queue("test.at");
  const MonoTime due = clock->monotonicNow() + seconds(1);
  // Queued after the clock has already moved most of the way: it still runs
  // at the named time, not a whole second after it was queued.
  clock->advanceSeconds(0.9);
  std::atomic<bool> ran{false};
  queue.at(due, [&] { ran = true; });
  queue.sync([] {});
  EXPECT_FALSE(ran.load());
  clock->advanceSeconds(0.1);
  for (int i = 0; i < 1000 && !ran.load(); ++i) queue.sync([] {});
  EXPECT_TRUE(ran.load());

  std::atomic<bool> late{false};
  queue.at(due - seconds(5), [&] { late = true; });  // already past: runs at once
  for (int i = 0; i < 1000 && !late.load(); ++i) queue.sync([] {});
  EXPECT_TRUE(late.load());
}

// A concurrent queue starts with one thread and adds threads as work
// waits: three works that each wait until all three have started finish
// only if the queue runs them at once.
TEST(WorkQueueTest, AConcurrentQueueGrowsToRunWaitingWorkAtOnce) {
  WorkQueue queue("test.grow", 3);
  std::mutex m;
  std::condition_variable cv;
  int started = 0;
  std::atomic<int> met{0};
  for (int i = 0; i < 3; ++i) {
    queue.async([&] {
      std::unique_lock<std::mutex> lock(m);
      ++started;
      cv.notify_all();
      if (cv.wait_for(lock, std::chrono::seconds(10), [&] { return started == 3; })) ++met;
    });
  }
  queue.drain();
  EXPECT_EQ(met.load(), 3);
}

// Delayed work becomes due while the queue's one busy thread is held: a
// second thread is there to run it.
TEST(WorkQueueTest, DelayedWorkRunsWhileAnotherWorkHoldsAThread) {
  auto clock = std::make_shared<ManualClock>();
  ScopedClock scoped(clock);
  WorkQueue queue("test.busy", 2);
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  bool holding = false;
  queue.async([&] {
    std::unique_lock<std::mutex> lock(m);
    holding = true;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
  });
  {
    std::unique_lock<std::mutex> lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return holding; }));
  }
  std::atomic<bool> ran{false};
  queue.after(seconds(5), [&] { ran = true; });
  clock->advanceSeconds(5);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ran.load() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  EXPECT_TRUE(ran.load());
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  queue.drain();
}

// On the system clock: work queued with a shorter delay than the work
// the idle thread already waits for runs at its own time, not after the
// longer wait.
TEST(WorkQueueTest, ShorterDelayedWorkQueuedLaterRunsFirst) {
  WorkQueue queue("test.shorter");
  std::mutex m;
  std::condition_variable cv;
  bool shortRan = false;
  bool longRan = false;
  queue.after(seconds(3600), [&] {
    std::lock_guard<std::mutex> lock(m);
    longRan = true;
  });
  // The worker is waiting for the hour by now (or starts to right after).
  queue.sync([] {});
  queue.after(millis(10), [&] {
    std::lock_guard<std::mutex> lock(m);
    shortRan = true;
    cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(m);
  EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return shortRan; }));
  EXPECT_FALSE(longRan);
}

TEST(WorkQueueTest, GlobalQueueRunsWorkConcurrently) {
  std::atomic<int> done{0};
  for (int i = 0; i < 20; ++i) WorkQueue::global().async([&] { ++done; });
  WorkQueue::global().drain();
  EXPECT_EQ(done.load(), 20);
}

// A timer added from another thread while the loop sleeps until a later
// one fires when it is due, not when the later one is.
TEST(MainLoopOnTheSystemClock, ATimerAddedFromAnotherThreadWakesTheLoopSleepingForALaterOne) {
  ScopedClock system(std::make_shared<SystemClock>());
  MainLoop& loop = MainLoop::main();
  loop.resetForTesting();
  loop.bindToCurrentThread();
  loop.postDelayed(std::chrono::hours(1), [] {});
  std::mutex mutex;
  std::condition_variable changed;
  bool ran = false;
  bool fired = false;
  bool firedInTime = false;
  // The loop's last work before it sleeps until the far timer.
  loop.post([&] {
    std::lock_guard<std::mutex> lock(mutex);
    ran = true;
    changed.notify_all();
  });
  std::thread other([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return ran; })) return loop.quit();
    lock.unlock();
    loop.postDelayed(millis(1), [&] {
      std::lock_guard<std::mutex> firedLock(mutex);
      fired = true;
      changed.notify_all();
    });
    lock.lock();
    firedInTime = changed.wait_for(lock, std::chrono::seconds(30), [&] { return fired; });
    // Ends the run either way: a loop that slept past the timer wakes for
    // the quit.
    loop.quit();
  });
  loop.run();
  other.join();
  EXPECT_TRUE(firedInTime);
  loop.resetForTesting();
}

// A quit asked while work of a turn runs the loop itself (a touch held for
// a while, a wait for a condition) ends that run and every run around it,
// out to the outermost, which takes the quit back: the next run goes on
// until it is asked again. Every span is an hour: only a quit ends a run
// within the test; a run that missed it is ended by the test's own bound.
TEST(MainLoopOnTheSystemClock, AQuitInsideANestedRunEndsEveryRunOutToTheOutermost) {
  ScopedClock system(std::make_shared<SystemClock>());
  MainLoop& loop = MainLoop::main();
  constexpr auto kSpan = std::chrono::hours(1);
  using Run = std::function<void(const std::function<void()>& inside)>;
  // A run of the loop whose first turn does `inside`.
  auto runFor = [&](const std::function<void()>& inside) {
    loop.post(inside);
    loop.runFor(kSpan);
  };
  auto runUntil = [&](const std::function<void()>& inside) {
    loop.post(inside);
    loop.runUntil([] { return false; }, kSpan);
  };
  auto run = [&](const std::function<void()>& inside) {
    loop.post(inside);
    loop.run();
  };
  auto fromThisTurn = [&] { loop.quit(); };
  auto fromAnotherThread = [&] { std::thread([&] { loop.quit(); }).join(); };
  struct Case {
    const char* name;
    Run outer;
    std::vector<Run> nested;  // outside in
    std::function<void()> quit;
  };
  const std::vector<Case> cases = {
      {"runFor in run", run, {runFor}, fromThisTurn},
      {"runUntil in run", run, {runUntil}, fromThisTurn},
      {"runFor in run, asked from another thread", run, {runFor}, fromAnotherThread},
      {"runUntil in runFor", runFor, {runUntil}, fromThisTurn},
      {"runFor in runUntil", runUntil, {runFor}, fromAnotherThread},
      {"run in runFor", runFor, {run}, fromThisTurn},
      {"runUntil in runFor in run", run, {runFor, runUntil}, fromThisTurn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loop.resetForTesting();
    loop.bindToCurrentThread();
    // Each run's level, as it returned with the quit still asked or not.
    std::vector<std::pair<size_t, bool>> returned;
    std::function<void(size_t)> nest = [&](size_t level) {
      if (level == c.nested.size()) return c.quit();
      c.nested[level]([&, level] { nest(level + 1); });
      returned.emplace_back(level + 1, loop.quitRequested());
    };
    // The test's own bound: a run that missed the quit is asked again.
    std::mutex mutex;
    std::condition_variable changed;
    bool outerReturned = false;
    bool missed = false;
    std::thread bound([&] {
      std::unique_lock<std::mutex> lock(mutex);
      if (changed.wait_for(lock, std::chrono::seconds(30), [&] { return outerReturned; })) return;
      missed = true;
      while (!outerReturned) {
        loop.quit();
        changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return outerReturned; });
      }
    });
    c.outer([&] { nest(0); });
    {
      std::lock_guard<std::mutex> lock(mutex);
      outerReturned = true;
      changed.notify_all();
    }
    bound.join();
    EXPECT_FALSE(missed) << "the outermost run missed the quit";
    // The innermost first; each left the quit asked for the run around it.
    std::vector<std::pair<size_t, bool>> expected;
    for (size_t level = c.nested.size(); level >= 1; --level) expected.emplace_back(level, true);
    EXPECT_EQ(returned, expected);
    EXPECT_FALSE(loop.quitRequested()) << "the outermost run took the quit back";
    // The next run goes on until it is asked to end.
    bool ranOn = false;
    loop.post([&] { loop.post([&] { ranOn = true; }); });
    EXPECT_TRUE(loop.runUntil([&] { return ranOn; }, std::chrono::seconds(30)));
  }
  loop.resetForTesting();
}

}  // namespace
}  // namespace plat
