// Locks, events, threads and thread-local keys of the AV network layer.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "avkit/XPlatform/xputil/XPKeyTable.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "platform/Clock.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"

namespace xplockthread_test {

// A result another thread delivers, waited for in bounded real time.
template <typename T>
class Delivered {
 public:
  // Value and flag change under one lock, so a waiter that sees done_ also sees the value.
  void set(T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = value;
    done_ = true;
    cv_.notify_all();
  }
  // The predicate makes a set() that came before the wait count, and spurious wake-ups are
  // ignored. Returns false when the limit runs out.
  bool waitFor(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, limit, [this] { return done_; });
  }
  // Before set() this gives the default-made T, so callers check waitFor first.
  T value() {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  // Never cleared, so after a delivery every later waitFor returns true at once.
  bool done_ = false;
  T value_{};
};

TEST(XPEventTest, ZeroWaitTimesOutOnAClearEventAndConsumesAnAutomaticSignal) {
  // The first argument chooses manual reset, the second the initial state: this event starts clear
  // and a successful wait clears it again.
  xpevent_t automatic = xpevent_create(false, false);
  ASSERT_NE(automatic, nullptr);
  // 60 is the result of a wait that ran out, 0 that of a wait ended by the signal.
  EXPECT_EQ(xpevent_timedwait(automatic, 0), 60);
  EXPECT_EQ(xpevent_signal(automatic), 0);
  EXPECT_EQ(xpevent_timedwait(automatic, 0), 0);
  // The wake-up cleared it.
  EXPECT_EQ(xpevent_timedwait(automatic, 0), 60);
  EXPECT_EQ(xpevent_destroy(automatic), 0);

  // Created already signalled. With manual reset no wait clears it, so even the wait without a
  // limit below returns at once.
  xpevent_t manual = xpevent_create(true, true);
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(xpevent_timedwait(manual, 0), 0);
  EXPECT_EQ(xpevent_timedwait(manual, 0), 0);
  EXPECT_EQ(xpevent_wait(manual), 0);
  xpevent_destroy(manual);
}

TEST(XPEventTest, TimedWaitRunsOutOnlyOnceTheManualClockHasPassedItsTime) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  xpevent_t event = xpevent_create(false, false);
  Delivered<std::pair<int, int64_t>> outcome;
  std::thread waiter([&] {
    // Read in the waiter itself: the test thread may have advanced the clock several steps before
    // this thread runs, and those must not count as waited time.
    const plat::MonoTime start = clock->monotonicNow();
    const int rc = xpevent_timedwait(event, 5000);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock->monotonicNow() - start);
    outcome.set({rc, waited.count()});
  });
  bool done = false;
  // Once the waiter is waiting, its 5000 ms take 50 steps of 100 ms. The 400 steps leave room for
  // a thread that starts late, and the short real pause in each lets it react.
  for (int step = 0; step < 400 && !done; ++step) {
    clock->advance(plat::millis(100));
    done = outcome.waitFor(std::chrono::milliseconds(5));
  }
  if (!done) done = outcome.waitFor(std::chrono::seconds(10));
  waiter.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(outcome.value().first, 60);
  // A lower bound only, as the clock moves in steps of 100 ms and can overshoot.
  EXPECT_GE(outcome.value().second, 5000);
  xpevent_destroy(event);
}

// A wait for a fixed moment: a clock that already passed it (moved between
// the caller's reading and the wait) ends it at once, and one move of the
// clock to that moment ends a wait under way; a signal still comes first.
TEST(XPEventTest, AWaitUntilAMomentEndsAtThatMomentWhenTheWaitBegan) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  xpevent_t event = xpevent_create(false, false);
  // An absolute moment on the xp tick count, not a duration: 10 ms ahead of the present reading.
  const unsigned long long due = xp_gettickcount() + 10;
  // Lands exactly on the moment, and reaching it is enough for the wait to end.
  clock->advance(plat::millis(10));
  EXPECT_EQ(xpevent_waituntil(event, due), 60) << "the moment had passed before the wait";

  Delivered<int> outcome;
  // The waiter may start before or after the clock moves. Since the target is absolute, both
  // orders end with 60; a relative wait begun late would need another move.
  std::thread waiter([&] { outcome.set(xpevent_waituntil(event, due + 10)); });
  clock->advance(plat::millis(10));
  ASSERT_TRUE(outcome.waitFor(std::chrono::seconds(10))) << "one move to the moment ends the wait";
  waiter.join();
  EXPECT_EQ(outcome.value(), 60);

  Delivered<int> signalled;
  // The clock now stands at due + 10 and moves no further, so the signal is what can end this
  // wait. If it comes first, the event stays signalled until the wait consumes it.
  std::thread second([&] { signalled.set(xpevent_waituntil(event, due + 1000)); });
  xpevent_signal(event);
  ASSERT_TRUE(signalled.waitFor(std::chrono::seconds(10)));
  second.join();
  EXPECT_EQ(signalled.value(), 0);
  EXPECT_EQ(xpevent_waituntil(nullptr, due), 22);
  xpevent_destroy(event);
}

TEST(XPEventTest, ASignalWakesAWaiterBeforeItsTime) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  xpevent_t event = xpevent_create(false, false);
  Delivered<int> outcome;
  std::thread waiter([&] { outcome.set(xpevent_timedwait(event, 5000)); });
  // One millisecond short of the limit, so the wait cannot have run out when the signal comes.
  clock->advance(plat::millis(4999));
  xpevent_signal(event);
  ASSERT_TRUE(outcome.waitFor(std::chrono::seconds(10)));
  waiter.join();
  EXPECT_EQ(outcome.value(), 0);
  xpevent_destroy(event);
}

TEST(XPEventTest, NullArgumentsGive22AndAreLogged) {
  xptest::LogCapture log;
  // Cleared first, so that the EINVAL seen below comes from the refused call.
  errno = 0;
  EXPECT_EQ(xpevent_signal(nullptr), 22);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(xpevent_wait(nullptr), 22);
  EXPECT_EQ(xpevent_timedwait(nullptr, 0), 22);
  EXPECT_EQ(xpevent_destroy(nullptr), 22);
  EXPECT_EQ(xplock_lock(nullptr), 22);
  EXPECT_EQ(xplock_unlock(nullptr), 22);
  EXPECT_EQ(xplock_trylock(nullptr), 22);
  EXPECT_EQ(xplock_destroy(nullptr), 22);
  EXPECT_EQ(xprwlock_rdlock(nullptr), 22);
  EXPECT_EQ(xprwlock_unlock(nullptr), 22);
  EXPECT_EQ(xplock_init(nullptr), nullptr);
  EXPECT_EQ(xpthread_stop(nullptr, 0), 22);
  EXPECT_EQ(xpthread_join(nullptr), 22);
  EXPECT_EQ(xpthread_detach(nullptr), 22);
  EXPECT_EQ(xpthread_create(nullptr, nullptr, 0), nullptr);

  const auto lines = log.withMessage("illegal argument!");
  // One line for each of the 15 refused calls above, in call order: four for events, then the
  // locks, which is why index 4 already belongs to "lock". Fatal, because the lines are indexed
  // next.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0].module, "event");
  EXPECT_EQ(lines[0].level, XPLOG_ERROR);
  EXPECT_EQ(lines[4].module, "lock");
}

TEST(XPLockTest, MutexAndReadLockWorkInPlace) {
  xpmutex_t mutex;
  ASSERT_EQ(xplock_init(&mutex), &mutex);
  EXPECT_EQ(xplock_lock(&mutex), 0);
  int busy = -1;
  // Tried from a second thread, so the answer does not depend on how the mutex treats its own
  // holder. The join makes reading `busy` free of a race.
  std::thread other([&] { busy = xplock_trylock(&mutex); });
  other.join();
  EXPECT_EQ(busy, EBUSY);
  EXPECT_EQ(xplock_unlock(&mutex), 0);
  EXPECT_EQ(xplock_trylock(&mutex), 0);
  EXPECT_EQ(xplock_unlock(&mutex), 0);
  EXPECT_EQ(xplock_destroy(&mutex), 0);

  xprwlock_t rw = PTHREAD_RWLOCK_INITIALIZER;
  EXPECT_EQ(xprwlock_rdlock(&rw), 0);
  // Each successful read lock needs its own unlock, so two follow even though one thread took
  // both.
  EXPECT_EQ(xprwlock_rdlock(&rw), 0);  // readers share it
  EXPECT_EQ(xprwlock_unlock(&rw), 0);
  EXPECT_EQ(xprwlock_unlock(&rw), 0);
  pthread_rwlock_destroy(&rw);
}

// Shared with the running thread, so it may go out of scope only after the thread has finished
// with it; the test ensures this with a stop that waits without limit.
struct QuitProbe {
  std::atomic<void*> record{nullptr};
  std::atomic<bool> sawQuit{false};
  xpevent_t started = xpevent_create(true, false);
  ~QuitProbe() { xpevent_destroy(started); }
};

int runUntilQuit(void* arg) {
  auto* probe = static_cast<QuitProbe*>(arg);
  // Stored before `started` is signalled, so the test finds the record once its wait on that event
  // succeeds.
  probe->record.store(xpthread_getspecific(kXPKeyThreadRecord));
  xpevent_signal(probe->started);
  while (xpthread_testquit() == 0) std::this_thread::yield();
  probe->sawQuit.store(true);
  return 7;
}

TEST(XPThreadTest, AThreadFindsItsRecordAndSeesTheQuitFlagThatStopSets) {
  for (int priority : {0, 1, 2}) {
    // A fresh probe for each priority, as its manual event and its flag would otherwise stay set
    // from the round before.
    QuitProbe probe;
    xpthread_t thread = xpthread_create(runUntilQuit, &probe, priority);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(xpevent_timedwait(probe.started, 10000), 0);
    EXPECT_EQ(probe.record.load(), static_cast<void*>(thread));
    EXPECT_FALSE(probe.sawQuit.load());
    // Without limit: returns once the thread has ended.
    EXPECT_EQ(xpthread_stop(thread, -1), 0);
    // The thread sets this just before it returns, and stop came back after it had ended, so the
    // flag must be visible here.
    EXPECT_TRUE(probe.sawQuit.load());
  }
}

TEST(XPThreadTest, JoinGivesTheThreadTimeToEndBeforeStopReleasesIt) {
  QuitProbe probe;
  xpthread_t thread = xpthread_create(
      [](void* arg) -> int {
        auto* p = static_cast<QuitProbe*>(arg);
        xpevent_signal(p->started);
        return 3;
      },
      &probe, 1);
  ASSERT_NE(thread, nullptr);
  // The result tells whether the join worked; it is not the 3 that the thread function returns.
  EXPECT_EQ(xpthread_join(thread), 0);
  // It ended by itself: stop only releases the record.
  EXPECT_EQ(xpthread_stop(thread, 0), 0);
}

struct BlockedProbe {
  xpevent_t release = xpevent_create(true, false);
  xpevent_t finished = xpevent_create(true, false);
  // -1 means the thread has not asked yet, which keeps "not asked" apart from the answers 0 and 1.
  std::atomic<int> quitSeen{-1};
  ~BlockedProbe() {
    xpevent_destroy(release);
    xpevent_destroy(finished);
  }
};

// The handle let go while the thread still works: a stop whose wait runs
// out asks it to quit, a detach (a task that finishes where nobody may wait
// for it) does not. Either way the record is still the thread's, and nobody
// joins it.
TEST(XPThreadTest, AThreadLetGoWhileItWorksKeepsItsRecord) {
  const struct {
    const char* name;
    // Lambdas without captures convert to this pointer type, so a wrapped stop and the plain
    // detach function fit the same table.
    int (*letGo)(xpthread_t);
    int quitSeen;
  } cases[] = {
      {"stop without waiting", [](xpthread_t t) { return xpthread_stop(t, 0); }, 1},
      {"detach", xpthread_detach, 0},
  };
  for (const auto& c : cases) {
    BlockedProbe probe;
    xpthread_t thread = xpthread_create(
        [](void* arg) -> int {
          auto* p = static_cast<BlockedProbe*>(arg);
          // Holds the thread here until the test has let go of the handle, so the handle is given
          // up while the thread is running in both cases.
          xpevent_wait(p->release);
          // The stopper has gone; the record is still this thread's.
          p->quitSeen.store(xpthread_testquit());
          xpevent_signal(p->finished);
          return 0;
        },
        &probe, 0);
    ASSERT_NE(thread, nullptr) << c.name;
    EXPECT_EQ(c.letGo(thread), 0) << c.name;
    xpevent_signal(probe.release);
    // Nobody joins the thread, so this event tells the test that quitSeen has been written and
    // that the probe is no longer needed for it.
    ASSERT_EQ(xpevent_timedwait(probe.finished, 10000), 0) << c.name;
    EXPECT_EQ(probe.quitSeen.load(), c.quitSeen) << c.name;
  }
}

TEST(XPThreadTest, TestQuitOutsideAnXpThreadGives22) {
  errno = 0;
  // Nonzero, so a loop that runs while xpthread_testquit() is 0, like the one in runUntilQuit,
  // would end at once outside an xp thread.
  EXPECT_EQ(xpthread_testquit(), 22);
  EXPECT_EQ(errno, EINVAL);
}

TEST(XPThreadTest, ValuesAndNamesAreThreadLocal) {
  int value = 5;
  ASSERT_EQ(xpthread_setspecific(0x1234u, &value), 0);
  EXPECT_EQ(xpthread_getspecific(0x1234u), &value);
  EXPECT_EQ(xpthread_getspecific(0x7777u), nullptr);
  ASSERT_EQ(xpthread_setname("main-test"), 0);
  EXPECT_STREQ(xpthread_getname(), "main-test");

  // Both start non-null, so the nulls checked later must have come from the other thread's
  // lookups.
  void* seen = &value;
  const char* name = "x";
  uint64_t otherId = 0;
  std::thread other([&] {
    seen = xpthread_getspecific(0x1234u);
    name = xpthread_getname();
    otherId = xpthread_selfid();
  });
  other.join();
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(name, nullptr);
  EXPECT_NE(otherId, xpthread_selfid());
}

TEST(XPKeyTableTest, AFullTableRefusesANewKeyWith12) {
  XPKeyTable table(3);
  int a = 1, b = 2, c = 3, d = 4;
  // Out of order: the table keeps them sorted for its bisection.
  EXPECT_EQ(table.set(9, &c), 0);
  EXPECT_EQ(table.set(1, &a), 0);
  EXPECT_EQ(table.set(5, &b), 0);
  // All three places are taken, so a fourth key is refused, and the lookup that follows shows that
  // it left no trace.
  EXPECT_EQ(table.set(7, &d), 12);
  EXPECT_EQ(table.get(7), nullptr);
  // Known keys still take new values.
  EXPECT_EQ(table.set(5, &d), 0);
  EXPECT_EQ(table.get(1), &a);
  EXPECT_EQ(table.get(5), &d);
  EXPECT_EQ(table.get(9), &c);
  // Keys below the first and above the last entry test both ends of the bisection; the missing 7
  // tested a gap between 5 and 9.
  EXPECT_EQ(table.get(0), nullptr);
  EXPECT_EQ(table.get(10), nullptr);
}

}  // namespace xplockthread_test
