// The descriptor event loop: watches, one-shot and persistent bits,
// deadlines in manual time, wake-ups and removal inside callbacks.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/xpfevent.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"

namespace xpfevent_test {

// Drives an xpfe context one pass at a time and checks what its callbacks were told. Watches are
// added with recordEvent and a Recorder as the user pointer, xpfe_wait runs a pass, and the test
// then reads the recorder. Pipes supply the descriptors: a read end becomes readable through
// put(), an unused write end is writable from the start. Under the fixture, time moves through
// advanceMs, so a pass with a wait of 0 shows exactly whether a deadline has been reached. The
// wake tests make their own context or pass none.
struct Seen {
  int64_t fd;
  uint32_t bits;
};

// What the callbacks of one context saw, and what a callback should do.
struct Recorder {
  std::vector<Seen> events;
  std::vector<int64_t> removed;
  // Runs after the event is stored and may change the context's watches in the middle of a pass;
  // empty means record and do nothing more.
  std::function<void(xpfe_t, int64_t)> onEvent;
};

// The user pointer is the Recorder given when the watch was added, so that recorder has to live as
// long as passes can report the watch.
void recordEvent(xpfe_t c, int64_t fd, uint32_t bits, void* user) {
  auto* r = static_cast<Recorder*>(user);
  r->events.push_back({fd, bits});
  if (r->onEvent) r->onEvent(c, fd);
}

void recordRemoval(xpfe_t, int64_t fd, void* user) {
  static_cast<Recorder*>(user)->removed.push_back(fd);
}

// A pipe whose ends close with the test.
struct Pipe {
  // EXPECT is used because gtest's fatal ASSERT macros cannot be used in a constructor.
  Pipe() {
    EXPECT_EQ(pipe(fds), 0);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
  }
  // A Pipe is local to the test body, so its descriptors close before the fixture's destructor
  // destroys the context, even when a persistent watch on them is still registered.
  ~Pipe() {
    close(fds[0]);
    close(fds[1]);
  }
  int readEnd() const { return fds[0]; }
  int writeEnd() const { return fds[1]; }
  // Nothing in these tests reads the byte back, so one call leaves the read end readable until the
  // pipe closes.
  void put() { EXPECT_EQ(write(fds[1], "d", 1), 1); }
  int fds[2];
};

class FEventTest : public xptasktest::ManualClockTest {
 protected:
  // The base class is constructed first, so its set-up is complete before the context is created.
  FEventTest() : context_(xpfe_create()) {}
  // Destroyed in the destructor body, while recorder_ still exists: a callback made from here
  // would find a live recorder.
  ~FEventTest() override { xpfe_destroy(context_); }
  xpfe_t context_;
  Recorder recorder_;
};

TEST_F(FEventTest, AOnceWatchThatNeverBecomesReadyTimesOutOnceAtItsDeadlineAndIsRemoved) {
  Pipe p;
  ASSERT_EQ(xpfe_addonce(context_, p.readEnd(), XPFE_READ, recordEvent, &recorder_, 5000,
                         recordRemoval),
            0);
  EXPECT_EQ(xpfe_wait(context_, 0), 0);
  // One millisecond short of the 5000 ms deadline nothing may be reported; the next step of 1 ms
  // lands exactly on it, and that already counts as expired.
  advanceMs(4999);
  EXPECT_EQ(xpfe_wait(context_, 0), 0);
  EXPECT_TRUE(recorder_.events.empty());
  advanceMs(1);
  EXPECT_EQ(xpfe_wait(context_, 0), 1);
  ASSERT_EQ(recorder_.events.size(), 1u);
  EXPECT_EQ(recorder_.events[0].bits, XPFE_TIMEOUT);
  EXPECT_EQ(recorder_.removed, std::vector<int64_t>{p.readEnd()});
  EXPECT_EQ(xpfe_exists(context_, p.readEnd()), 0);
  // Time far past the old deadline must bring no second report, since the watch went with the
  // first one.
  advanceMs(10000);
  EXPECT_EQ(xpfe_wait(context_, 0), 0);
  EXPECT_EQ(recorder_.events.size(), 1u);
}

TEST_F(FEventTest, AWaitingPassSeesTheManualClockPassTheDeadline) {
  Pipe p;
  ASSERT_EQ(xpfe_addonce(context_, p.readEnd(), XPFE_READ, recordEvent, &recorder_, 5000,
                         recordRemoval),
            0);
  // The loop thread waits in manual time: only the clock's move, which
  // wakes the context, lets a pass see the deadline.
  xptasktest::Counter fired;
  std::thread loop([&] {
    // A pass may return without an event when the context is woken, hence several passes, with a
    // cap so that a missed deadline cannot loop forever. The 60000 ms wait is longer than the
    // deadline.
    for (int pass = 0; pass < 4 && recorder_.events.empty(); ++pass) xpfe_wait(context_, 60000);
    fired.bump();
  });
  // This may happen before the loop thread enters its first wait or during it; both orders must
  // end in the time-out.
  advanceMs(5000);
  const bool ended = fired.waitFor(1);
  if (!ended) xpfe_wake(context_);
  // Joined before the ASSERT: leaving the test with a joinable std::thread would terminate the
  // process. After the join, recorder_ can be read without a lock.
  loop.join();
  ASSERT_TRUE(ended);
  ASSERT_EQ(recorder_.events.size(), 1u);
  EXPECT_EQ(recorder_.events[0].bits, XPFE_TIMEOUT);
}

TEST_F(FEventTest, APassedDeadlineSkipsSelect) {
  // The watched number is closed: a select on it would fail and report the
  // error bit; a pass that skips select reports the time-out alone.
  Pipe p;
  // F_DUPFD returns the lowest free number from 900 up. That is below 1024, which xpfe_add
  // refuses, and far above the low numbers a new descriptor would take, so it stays unused once
  // closed.
  const int closed = fcntl(p.readEnd(), F_DUPFD, 900);
  ASSERT_GE(closed, 900);
  ASSERT_EQ(xpfe_addonce(context_, closed, XPFE_READ, recordEvent, &recorder_, 100, nullptr), 0);
  close(closed);
  advanceMs(100);
  EXPECT_EQ(xpfe_wait(context_, 0), 1);
  ASSERT_EQ(recorder_.events.size(), 1u);
  EXPECT_EQ(recorder_.events[0].bits, XPFE_TIMEOUT);
}

TEST_F(FEventTest, ABadDescriptorAloneReportsTheErrorBitAndEndsItsWatch) {
  Pipe p;
  const int closed = fcntl(p.readEnd(), F_DUPFD, 900);
  ASSERT_EQ(xpfe_add(context_, closed, XPFE_READ, XPFE_READ, recordEvent, &recorder_,
                     recordRemoval),
            0);
  close(closed);
  // The watch is persistent for reading, yet the error ends it: one report with the error bit
  // alone, then the removal callback.
  EXPECT_EQ(xpfe_wait(context_, 0), 1);
  ASSERT_EQ(recorder_.events.size(), 1u);
  EXPECT_EQ(recorder_.events[0].bits, XPFE_ERROR);
  EXPECT_EQ(recorder_.removed, std::vector<int64_t>{closed});
}

TEST_F(FEventTest, AOneShotWritableBitFiresOnceAPersistentReadableBitOnEveryPass) {
  Pipe out;
  Pipe in;
  in.put();
  ASSERT_EQ(xpfe_add(context_, out.writeEnd(), XPFE_WRITE, 0, recordEvent, &recorder_,
                     recordRemoval),
            0);
  ASSERT_EQ(xpfe_add(context_, in.readEnd(), XPFE_READ, XPFE_READ, recordEvent, &recorder_,
                     recordRemoval),
            0);
  // Three passes give four events: the writable bit fires in the first and is then cleared,
  // because its persistent mask is 0, while the readable bit fires in all three.
  for (int pass = 0; pass < 3; ++pass) xpfe_wait(context_, 0);
  int writable = 0;
  int readable = 0;
  for (const Seen& s : recorder_.events) {
    if (s.fd == out.writeEnd()) {
      EXPECT_EQ(s.bits, XPFE_WRITE);
      ++writable;
    } else {
      EXPECT_EQ(s.bits, XPFE_READ);
      ++readable;
    }
  }
  EXPECT_EQ(writable, 1);
  EXPECT_EQ(readable, 3) << "the byte is never read, so it stays readable";
  EXPECT_EQ(recorder_.removed, std::vector<int64_t>{out.writeEnd()})
      << "its last bit gone, the writable watch ends";
  EXPECT_EQ(xpfe_exists(context_, in.readEnd()), 1);

  // Re-armed, the writable bit fires again, once.
  ASSERT_EQ(xpfe_add(context_, out.writeEnd(), XPFE_WRITE | XPFE_READ, 0, recordEvent,
                     &recorder_, nullptr),
            0);
  // Drops the four earlier events so that the count below covers the re-added watch alone.
  recorder_.events.clear();
  xpfe_wait(context_, 0);
  // The unfired read bit kept the watch registered after its writable bit was spent. Without that
  // bit the watch would have ended, and adding events to it would give EBADF.
  ASSERT_EQ(xpfe_addevents(context_, out.writeEnd(), XPFE_WRITE), 0);
  xpfe_wait(context_, 0);
  xpfe_wait(context_, 0);
  int again = 0;
  for (const Seen& s : recorder_.events) again += s.fd == out.writeEnd();
  // One firing after the add and one after the re-arm; the last pass adds none.
  EXPECT_EQ(again, 2);
}

TEST_F(FEventTest, AddingRefusesBadArgumentsDuplicatesAndTheSixtyFourthWatch) {
  xptest::LogCapture log;
  Pipe p;
  struct Refusal {
    int64_t fd;
    uint32_t events;
    int expected;
  };
  const Refusal refusals[] = {
      {p.readEnd(), 0, EINVAL}, {-1, XPFE_READ, EINVAL}, {1024, XPFE_READ, EINVAL},
      {4096, XPFE_READ, EINVAL}};
  for (const Refusal& r : refusals) {
    // Cleared for each case, so a value left by the previous refusal cannot satisfy the errno
    // check.
    errno = 0;
    EXPECT_EQ(xpfe_add(context_, r.fd, r.events, 0, recordEvent, &recorder_, nullptr), r.expected)
        << r.fd;
    EXPECT_EQ(errno, r.expected);
    EXPECT_EQ(xpfe_addonce(context_, r.fd, r.events, recordEvent, &recorder_, 10, nullptr),
              r.expected);
  }
  EXPECT_TRUE(log.has("add illegal argument!"));
  EXPECT_TRUE(log.has("addonce illegal argument!"));

  // Watch numbers need not be open descriptors to be added.
  for (int64_t fd = 100; fd < 100 + kXPFECapacity; ++fd)
    ASSERT_EQ(xpfe_add(context_, fd, XPFE_READ, 0, recordEvent, &recorder_, nullptr), 0) << fd;
  // The table is full at this point, so EEXIST instead of ENOMEM shows that the duplicate is
  // noticed before the lack of room.
  EXPECT_EQ(xpfe_add(context_, 100, XPFE_READ, 0, recordEvent, &recorder_, nullptr), EEXIST);
  EXPECT_TRUE(log.has("file aready existed!"));
  // Lets the next check count exactly the one line that the refused add writes.
  log.clear();
  errno = 0;
  EXPECT_EQ(xpfe_add(context_, 500, XPFE_READ, 0, recordEvent, &recorder_, nullptr), ENOMEM);
  EXPECT_EQ(errno, ENOMEM);
  ASSERT_EQ(log.withMessage("out of memory!").size(), 1u);
  EXPECT_EQ(log.withMessage("out of memory!")[0].module, "fevent");
  EXPECT_EQ(log.withMessage("out of memory!")[0].level, XPLOG_ERROR);
  for (int64_t fd = 100; fd < 100 + kXPFECapacity; ++fd) xpfe_remove(context_, fd, XPFE_ALL);
}

TEST_F(FEventTest, RemovingClearsBitsAndEndsTheWatchWithItsLastBit) {
  xptest::LogCapture log;
  Pipe p;
  ASSERT_EQ(xpfe_add(context_, p.readEnd(), XPFE_READ | XPFE_WRITE, XPFE_READ, recordEvent,
                     &recorder_, recordRemoval),
            0);
  // The read bit is still set, so the watch lives on and no removal is reported; clearing that bit
  // next ends it.
  EXPECT_EQ(xpfe_remove(context_, p.readEnd(), XPFE_WRITE), 0);
  EXPECT_TRUE(recorder_.removed.empty());
  EXPECT_EQ(xpfe_remove(context_, p.readEnd(), XPFE_READ), 0);
  EXPECT_EQ(recorder_.removed, std::vector<int64_t>{p.readEnd()});
  EXPECT_EQ(xpfe_remove(context_, p.readEnd(), XPFE_ALL), EBADF);
  // Has to come before xpfe_addevents, which does log when the descriptor is unknown.
  EXPECT_TRUE(log.all().empty()) << "removing an unknown descriptor logs nothing";
  EXPECT_EQ(xpfe_addevents(context_, p.readEnd(), XPFE_READ), EBADF);
  EXPECT_TRUE(log.has("file not found!"));
}

TEST_F(FEventTest, ACallbackThatRemovesOrReplacesAWatchOfThePassSuppressesItsCallback) {
  Pipe first;
  Pipe second;
  Pipe third;
  first.put();
  second.put();
  third.put();
  // Descriptor order decides the dispatch order.
  ASSERT_LT(first.readEnd(), second.readEnd());
  ASSERT_LT(second.readEnd(), third.readEnd());
  for (int fd : {first.readEnd(), second.readEnd(), third.readEnd()})
    ASSERT_EQ(xpfe_add(context_, fd, XPFE_READ, XPFE_READ, recordEvent, &recorder_,
                       recordRemoval),
              0);
  Recorder replacement;
  // Acts on the first descriptor's event alone, while the other two are already due in the same
  // pass.
  recorder_.onEvent = [&](xpfe_t c, int64_t fd) {
    if (fd != first.readEnd()) return;
    // The second is gone; the third's number now names a new watch.
    xpfe_remove(c, second.readEnd(), XPFE_ALL);
    xpfe_remove(c, third.readEnd(), XPFE_ALL);
    // Gets no removal callback: `replacement` is local and is gone before the fixture destroys the
    // context.
    xpfe_add(c, third.readEnd(), XPFE_READ, XPFE_READ, recordEvent, &replacement, nullptr);
  };
  // The result counts the watches found due before dispatch, so it stays 3 although a single
  // callback is delivered.
  EXPECT_EQ(xpfe_wait(context_, 0), 3) << "three watches were due";
  ASSERT_EQ(recorder_.events.size(), 1u);
  EXPECT_EQ(recorder_.events[0].fd, first.readEnd());
  EXPECT_TRUE(replacement.events.empty()) << "the stale callback was not delivered";
  // The first watch is persistent and still readable. With the hook in place the next pass would
  // remove and replace the third watch again before its turn.
  recorder_.onEvent = nullptr;
  xpfe_wait(context_, 0);
  ASSERT_EQ(replacement.events.size(), 1u) << "the new watch fires from the next pass";
}

TEST(FEventWakeTest, AWakeFromAnotherThreadEndsTheWaitWithoutACallback) {
  xpfe_t context = xpfe_create();
  ASSERT_NE(context, nullptr);
  Pipe p;
  Recorder recorder;
  ASSERT_EQ(xpfe_add(context, p.readEnd(), XPFE_READ, XPFE_READ, recordEvent, &recorder, nullptr),
            0);
  // The system clock: without the wake the pass would last 20 s.
  auto pass = std::async(std::launch::async, [&] {
    const auto start = std::chrono::steady_clock::now();
    const int n = xpfe_wait(context, 20000);
    return std::make_pair(n, std::chrono::steady_clock::now() - start);
  });
  // Nothing makes sure the other thread is already waiting, so a wake that comes early has to be
  // kept for the pass that follows.
  EXPECT_EQ(xpfe_wake(context), 0);
  EXPECT_EQ(xpfe_wake(context), 0) << "wake-ups coalesce";
  const auto [n, took] = pass.get();
  EXPECT_EQ(n, 0);
  // Half of the 20 s wait: slow machines have room, but a pass that ran its full time still fails.
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_TRUE(recorder.events.empty());
  xpfe_destroy(context);
}

TEST(FEventWakeTest, AWakeNeedsAContext) {
  xptest::LogCapture log;
  errno = 0;
  EXPECT_EQ(xpfe_wake(nullptr), EINVAL);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_TRUE(log.has("illegal argument!"));
  // Destroying a null context must simply return.
  xpfe_destroy(nullptr);
}

}  // namespace xpfevent_test
