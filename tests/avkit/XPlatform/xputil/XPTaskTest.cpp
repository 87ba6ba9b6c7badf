// Task threads: ids, the two queues, cancellation, waits and wake-ups,
// stopping, and the calls left at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/xpfevent.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"

namespace xptask_test {

using xptasktest::Counter;
using xptasktest::fnCall;
using xptasktest::runOn;
using xptasktest::settle;
using xptasktest::Tracked;

// Calls that append their name to one list (run on one thread at a time).
class Journal {
 public:
  // The lambda captures the journal itself, so the journal must outlive each queued copy of the
  // call. The mutex lets the test read the names while a task's thread may still be adding to
  // them.
  tagXPTaskCall call(const std::string& name) {
    return fnCall([this, name] {
      std::lock_guard<std::mutex> lock(mutex_);
      names_.push_back(name);
      return 0;
    });
  }
  std::vector<std::string> names() {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> names_;
};

// The task is never started here. The tests call RunTasks on their own thread, so each call is
// exactly one pass and the order of results does not depend on timing.
class TaskQueueTest : public xptasktest::ManualClockTest {
 protected:
  TaskQueueTest() : task_(new CXPTaskBase("queue_test", 1, 1)) {}
  // The release happens in the destructor body, before journal_ is destroyed, because calls still
  // queued point at the journal.
  ~TaskQueueTest() override { task_->Release(); }
  CXPTaskBase* task_;
  Journal journal_;
};

TEST_F(TaskQueueTest, IdsStartAtOneAndSkipZeroAndIdsStillQueuedAfterTheWrap) {
  tagXPTaskCall a = journal_.call("a");
  EXPECT_EQ(task_->PushTask(&a), 1u);
  EXPECT_EQ(task_->PushDelayTask(&a, 100, 0), 2u);
  // Ids 1 and 2 are still queued at this point. Counting on from 4294967294 gives 4294967294, then
  // 4294967295, then wraps: 0 is skipped, 1 and 2 are taken, and 3 comes out.
  task_->SetNextIdForTesting(4294967294u);
  EXPECT_EQ(task_->PushTask(&a), 4294967294u);
  EXPECT_EQ(task_->PushTask(&a), 4294967295u);
  EXPECT_EQ(task_->PushTask(&a), 3u) << "0 is never handed out, 1 and 2 are still queued";
  // 4294967295 is itself still queued now, so the search passes over it, 0, 1, 2 and 3 and ends at
  // 4.
  task_->SetNextIdForTesting(4294967295u);
  EXPECT_EQ(task_->PushTask(&a), 4u) << "the last value is taken";
  // One pass runs one immediate call, the oldest, which has id 1. Four immediate calls remain, so
  // the returned wait is 0 and not the time to the delayed one.
  EXPECT_EQ(task_->RunTasks(), 0u);
  // The first id ran and is free again.
  task_->SetNextIdForTesting(1);
  EXPECT_EQ(task_->PushTask(&a), 1u);
}

TEST_F(TaskQueueTest, DelayedCallsDueTogetherRunInPushOrderAfterAnImmediateOne) {
  tagXPTaskCall first = journal_.call("first");
  tagXPTaskCall second = journal_.call("second");
  tagXPTaskCall later = journal_.call("later");
  tagXPTaskCall now = journal_.call("now");
  // The call due last is pushed first, so the final order can only come from the due times. Push
  // order decides only between the two calls that share the 10 ms delay.
  ASSERT_NE(task_->PushDelayTask(&later, 20, 0), 0u);
  ASSERT_NE(task_->PushDelayTask(&first, 10, 0), 0u);
  ASSERT_NE(task_->PushDelayTask(&second, 10, 0), 0u);
  EXPECT_EQ(task_->RunTasks(), 10u) << "nothing is due yet: wait for the first due call";
  EXPECT_TRUE(journal_.names().empty());
  // After 30 ms all three delayed calls are overdue (10, 10 and 20). That shows the limit of one
  // delayed call a pass, since being due is not what holds them back.
  advanceMs(30);
  ASSERT_NE(task_->PushTask(&now), 0u);
  // The wait is 0 because "second" and "later" are already due and need further passes.
  EXPECT_EQ(task_->RunTasks(), 0u);
  EXPECT_EQ(journal_.names(), (std::vector<std::string>{"now", "first"}))
      << "one immediate and one delayed call a pass";
  task_->RunTasks();
  task_->RunTasks();
  EXPECT_EQ(journal_.names(), (std::vector<std::string>{"now", "first", "second", "later"}));
  EXPECT_EQ(task_->RunTasks(), kXPTaskWaitForever) << "empty queues wait until woken";
}

TEST_F(TaskQueueTest, ARepeatingCallRunsEveryIntervalUntilCancelledEvenFromInsideItself) {
  int runs = 0;
  uint32_t id = 0;
  tagXPTaskCall tick = fnCall([&] {
    // The entry is cancelled while its own call is running. The id was stored before the first
    // RunTasks, so the lambda sees the real value and not the initial 0.
    if (++runs == 3) task_->CancelTask(id);
    return 0;
  });
  id = task_->PushDelayTask(&tick, 100, 1);
  ASSERT_NE(id, 0u);
  // Five intervals pass but the count stops at 3: the third run cancels, and the last two passes
  // find nothing to run.
  for (int i = 0; i < 5; ++i) {
    advanceMs(100);
    task_->RunTasks();
  }
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(task_->RunTasks(), kXPTaskWaitForever) << "removed at the start of the next pass";
}

TEST_F(TaskQueueTest, ACancelledCallNeverRunsAndCancellingNeedsAnId) {
  xptest::LogCapture log;
  tagXPTaskCall a = journal_.call("a");
  tagXPTaskCall b = journal_.call("b");
  const uint32_t first = task_->PushTask(&a);
  const uint32_t second = task_->PushDelayTask(&b, 5, 0);
  EXPECT_EQ(task_->CancelTask(first), 1);
  EXPECT_EQ(task_->CancelTask(second), 1);
  // An answer of 1 therefore does not prove that a call was queued under the id. Only the id 0 is
  // refused in this test.
  EXPECT_EQ(task_->CancelTask(777), 1) << "an id never handed out is forgotten";
  advanceMs(5);
  // Cancelled calls must not hold the loop awake. Although the delayed one is due by now, both
  // queues count as empty and the pass answers the endless wait.
  EXPECT_EQ(task_->RunTasks(), kXPTaskWaitForever);
  EXPECT_TRUE(journal_.names().empty());
  EXPECT_EQ(task_->CancelTask(0), 0);
  EXPECT_TRUE(log.has("cancel task illegal argument!"));
  // 0 is the failure answer of both push methods, which is why it can never be a real id.
  EXPECT_EQ(task_->PushTask(nullptr), 0u);
  EXPECT_EQ(task_->PushDelayTask(nullptr, 1, 0), 0u);
  EXPECT_TRUE(log.has("push task illegal argument!"));
  EXPECT_TRUE(log.has("push delay illegal argument!"));
}

// A holder that answers invalid: its owner is gone.
struct GoneOwner {};

TEST_F(TaskQueueTest, ARepeatingCallWhoseHolderIsInvalidIsRemovedAfterOneAttempt) {
  xptest::LogCapture log;
  // fnCall makes the target its own holder, so this call is built by hand to get a separate holder
  // whose owner is null.
  auto* holder = new CScopeHolder<GoneOwner, false, CRefCountSafe>(nullptr);
  bool ran = false;
  auto* target = new xptasktest::FnTarget([&] {
    ran = true;
    return 0;
  });
  tagXPTaskCall call(holder, target, &xptasktest::FnTarget::Run, static_cast<CRefCount*>(nullptr));
  // The test gives up its own references here; the call keeps the holder and the target alive from
  // now on.
  holder->Release();
  target->Release();
  const uint32_t id = task_->PushDelayTask(&call, 50, 1);
  advanceMs(50);
  task_->RunTasks();
  EXPECT_FALSE(ran);
  const std::string expected = "object is not valid anymore for task[" + std::to_string(id) +
                               "], just remove it! please call CancelTask when object "
                               "destroyed....";
  ASSERT_EQ(log.withMessage(expected).size(), 1u);
  EXPECT_EQ(log.withMessage(expected)[0].level, XPLOG_ERROR);
  // A second interval passes. The endless wait and the unchanged count of one message show that
  // the entry was dropped, not merely skipped once.
  advanceMs(50);
  EXPECT_EQ(task_->RunTasks(), kXPTaskWaitForever);
  EXPECT_EQ(log.withMessage(expected).size(), 1u);
}

TEST(TaskLifeTest, CreationAndDeletionAreLoggedWithTheName) {
  xptest::LogCapture log;
  for (const char* name : {"life_test", ""}) {
    CXPTaskBase* task = new CXPTaskBase(name, 1, 0);
    // An empty name is shown as "unname" when the task is created, but the deletion line checked
    // below carries the raw empty name.
    const std::string shown = *name ? name : "unname";
    bool created = false;
    for (const auto& line : log.all()) {
      const std::string m = line.message();
      created |= m.rfind("CXPTaskBase[", 0) == 0 &&
                 m.find("], create[" + shown + "], ThreadId[") != std::string::npos;
    }
    EXPECT_TRUE(created) << shown;
    // This drops the only reference, so the destructor has written its line by the time the log is
    // read again.
    task->Release();
    bool deleted = false;
    for (const auto& line : log.all())
      deleted |= line.message().find("], delete[" + std::string(name) + "], ThreadId[") !=
                 std::string::npos;
    EXPECT_TRUE(deleted) << shown;
  }
}

class TaskThreadTest : public xptasktest::ManualClockTest {};

TEST_F(TaskThreadTest, TheSharedThreadsAreNamedTaskLoopsWithAnEventLoop) {
  struct Case {
    XPTaskParams params;
    const char* name;
    uint32_t pause;
  };
  const Case cases[] = {{kXPTaskDefault, "sdk_task_default", 1},
                        {kXPTaskNetwork, "sdk_task_network", 2},
                        {kXPTaskHttpClient, "HttpClient", 50}};
  for (const Case& c : cases) {
    auto* task = new CXPTaskIO(c.params);
    EXPECT_EQ(task->PauseMs(), c.pause);
    EXPECT_EQ(task->Priority(), 1);
    ASSERT_EQ(task->Start(), 1);
    std::string threadName;
    CXPTaskBase* current = nullptr;
    xpfe_context* io = nullptr;
    // runOn returns after the call has bumped a counter under its mutex, so the plain variables
    // written on the task's thread can be read afterwards without a lock of their own.
    ASSERT_TRUE(runOn(task, [&] {
      threadName = xpthread_getname() ? xpthread_getname() : "";
      current = xptask_current();
      io = xptask_current_io_context();
    }));
    EXPECT_EQ(threadName, c.name);
    EXPECT_EQ(current, task);
    EXPECT_EQ(io, task->IOContext());
    EXPECT_NE(io, nullptr);
    task->Release();
  }
  // The current task and its event loop belong to the calling thread, and the test's thread has
  // neither.
  EXPECT_EQ(xptask_current(), nullptr);
  EXPECT_EQ(xptask_current_io_context(), nullptr);
}

TEST_F(TaskThreadTest, APlainTaskHasNoEventLoopAndSleepsUntilWokenOrDue) {
  auto* task = new CXPTaskBase("plain_task", 1, 1);
  ASSERT_EQ(task->Start(), 1);
  EXPECT_TRUE(task->IsRunning());
  // The start value is deliberately not null, so the null found afterwards must have been written
  // by the call.
  xpfe_context* io = reinterpret_cast<xpfe_context*>(1);
  ASSERT_TRUE(runOn(task, [&] { io = xptask_current_io_context(); }));
  EXPECT_EQ(io, nullptr);

  // The loop sleeps in manual time; the clock's move wakes it for the
  // delayed call, a push wakes it for the immediate one.
  Counter ran;
  tagXPTaskCall delayed = fnCall([&] {
    ran.bump();
    return 0;
  });
  ASSERT_NE(task->PushDelayTask(&delayed, 60000, 0), 0u);
  // The marker that settle pushes has a delay of 0. It is due ahead of the 60000 ms call and runs
  // without the clock moving.
  EXPECT_TRUE(settle(task)) << "an immediate push is served while the delayed call waits";
  EXPECT_EQ(ran.value(), 0);
  advanceMs(60000);
  EXPECT_TRUE(ran.waitFor(1));
  task->Release();
}

TEST_F(TaskThreadTest, StartAndStopAnswerWhetherThereIsAThread) {
  xptest::LogCapture log;
  auto* task = new CXPTaskIO("start_stop", 1, 1);
  EXPECT_FALSE(task->IsRunning());
  // Stop without a thread answers 0 and logs a warning; it does not wait for anything.
  EXPECT_EQ(task->Stop(), 0);
  bool notStarted = false;
  for (const auto& line : log.all())
    notStarted |= line.message().find("] has not started yet!") != std::string::npos &&
                  line.level == XPLOG_WARNING;
  EXPECT_TRUE(notStarted);
  ASSERT_EQ(task->Start(), 1);
  // A second Start is refused with 0 and leaves the running thread in place, as the later Stop
  // answering 1 confirms.
  EXPECT_EQ(task->Start(), 0);
  bool already = false;
  for (const auto& line : log.all())
    already |= line.message().find("], aready started!") != std::string::npos;
  EXPECT_TRUE(already);
  EXPECT_EQ(task->Stop(), 1);
  EXPECT_FALSE(task->IsRunning());
  task->Release();
}

TEST_F(TaskThreadTest, StopInsideACallReturnsAtOnceAndQueuedCallsAreReleasedUnrun) {
  auto* task = new CXPTaskIO("stop_inside", 1, 1);
  ASSERT_EQ(task->Start(), 1);
  Counter stopped;
  Counter leftRan;
  Counter argumentGone;
  // -1 is neither of the answers Stop gives in these tests, so an unwritten value would show.
  int32_t answer = -1;
  auto* argument = new Tracked(&argumentGone);
  tagXPTaskCall left = fnCall(
      [&] {
        leftRan.bump();
        return 0;
      },
      argument);
  // From here the argument lives only through the calls that hold it, which makes its destruction
  // a sign that the last copy of the call is gone.
  argument->Release();
  tagXPTaskCall stopper = fnCall([&] {
    answer = task->Stop();
    // Queued after the stop: the loop ends after this pass.
    task->PushTask(&left);
    // Raised last, so once the test sees the count, both the answer and the push of the second
    // call are complete.
    stopped.bump();
    return 0;
  });
  ASSERT_NE(task->PushTask(&stopper), 0u);
  ASSERT_TRUE(stopped.waitFor(1)) << "Stop on its own thread must not block";
  EXPECT_EQ(answer, 1);
  EXPECT_FALSE(task->IsRunning());
  left = tagXPTaskCall();  // only the queued copy holds the argument now
  EXPECT_EQ(argumentGone.value(), 0);
  // The last reference goes here. The destructor empties the queue, which frees the argument
  // without running its call.
  task->Release();
  EXPECT_EQ(leftRan.value(), 0);
  EXPECT_EQ(argumentGone.value(), 1) << "the queued call was released by the destructor";
}

TEST_F(TaskThreadTest, SocketsWatchedOnTheTaskAreServedByItsThread) {
  auto* task = new CXPTaskIO("io_watch", 1, 1);
  ASSERT_EQ(task->Start(), 1);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  struct Served {
    Counter readable;
    uint64_t thread = 0;
  } served;
  // The lambda captures nothing so that it can convert to a plain function pointer; its state
  // arrives through the user pointer instead.
  auto onReadable = [](xpfe_t, int64_t fd, uint32_t bits, void* user) {
    auto* s = static_cast<Served*>(user);
    char byte;
    if (bits & XPFE_READ) {
      EXPECT_EQ(read(static_cast<int>(fd), &byte, 1), 1);
    }
    // Stored before the bump: the counter's mutex then makes the value visible to the test once
    // waitFor returns.
    s->thread = xpthread_selfid();
    s->readable.bump();
  };
  int added = -1;
  // The watch is added from inside a call because xptask_current_io_context answers null on the
  // test's own thread.
  ASSERT_TRUE(runOn(task, [&] {
    added = xpfe_add(xptask_current_io_context(), fds[0], XPFE_READ, XPFE_READ, onReadable,
                     &served, nullptr);
  }));
  ASSERT_EQ(added, 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  ASSERT_TRUE(served.readable.waitFor(1));
  EXPECT_EQ(served.thread, task->LoopThreadId());
  // The descriptor leaves the event loop before the pipe is closed, so the loop never watches a
  // closed or reused number.
  ASSERT_TRUE(runOn(task, [&] { xpfe_remove(xptask_current_io_context(), fds[0], XPFE_ALL); }));
  task->Release();
  close(fds[0]);
  close(fds[1]);
}

}  // namespace xptask_test
