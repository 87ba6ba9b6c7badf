#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "TestEnv.h"
#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/TaskQueue.h"

namespace imcore::testing {
namespace {

// A one-shot gate that a job blocks on.
class Gate {
 public:
  // Notifies under the lock: the waiter may destroy the gate as soon as it
  // returns, which it cannot do before the lock is given back.
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  bool WaitOpen() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, kWaitLimit, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

class TaskQueueTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ctx().InitOpenIM("", ::testing::TempDir(), &env_);
  }
};

struct LimitCase {
  const char* name;
  int32_t limit;
  int posted;
  int expectedRun;
};

class TaskQueueLimit : public TaskQueueTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(TaskQueueLimit, HoldsItsLimitPlusOneWhileTheWorkerIsBlocked) {
  const LimitCase& c = GetParam();
  auto queue = std::make_unique<TaskQueue>(c.name, c.limit);
  Gate started, release;
  queue->Post([&] {
    started.Open();
    release.WaitOpen();
  });
  ASSERT_TRUE(started.WaitOpen());
  std::mutex mutex;
  std::condition_variable changed;
  int ran = 0;
  for (int i = 0; i < c.posted; ++i) {
    queue->Post([&] {
      std::lock_guard<std::mutex> lock(mutex);
      ++ran;
      changed.notify_all();
    });
  }
  release.Open();
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, kWaitLimit, [&] { return ran >= c.expectedRun; }));
  }
  // Everything accepted has run once a job posted now has run.
  Gate drained;
  queue->Post([&drained] { drained.Open(); });
  ASSERT_TRUE(drained.WaitOpen());
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(ran, c.expectedRun);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, TaskQueueLimit,
    ::testing::Values(LimitCase{"LOG", 3000, 3001, 3001},   // exactly limit + 1 fit
                      LimitCase{"LOG", 3000, 3002, 3001},   // the 3002nd is dropped
                      LimitCase{"LOG", 3000, 3100, 3001},
                      LimitCase{"Small", 2, 5, 3},
                      LimitCase{"Task", -1, 20000, 20000}),  // no limit
    [](const auto& info) { return std::string(info.param.name) + std::to_string(info.index); });

TEST_F(TaskQueueTest, DestructionRunsNoWaitingJobAndReturnsAfterTheWorkerStopped) {
  auto* queue = new TaskQueue("IO", -1);
  Gate started, release;
  std::atomic<bool> firstDone{false};
  queue->Post([&] {
    started.Open();
    release.WaitOpen();
    firstDone = true;
  });
  ASSERT_TRUE(started.WaitOpen());
  std::atomic<int> waitingRan{0};
  for (int i = 0; i < 10; ++i) queue->Post([&waitingRan] { ++waitingRan; });

  std::atomic<bool> destroyed{false};
  std::thread destroyer([&] {
    delete queue;
    destroyed = true;
  });
  // While the worker is busy the destructor cannot return.
  {
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock<std::mutex> lock(m);
    EXPECT_FALSE(cv.wait_for(lock, std::chrono::milliseconds(200), [&] { return destroyed.load(); }));
  }
  release.Open();
  destroyer.join();
  EXPECT_TRUE(firstDone.load());
  EXPECT_EQ(waitingRan.load(), 0);
}

TEST_F(TaskQueueTest, AQueueWithoutEnvironmentNeverRunsAndIsDestroyedAtOnce) {
  ctx().resetForTesting();  // no environment: the guard starts nothing
  std::atomic<int> ran{0};
  {
    TaskQueue queue("Task", -1);
    for (int i = 0; i < 5; ++i) queue.Post([&ran] { ++ran; });
  }
  EXPECT_EQ(ran.load(), 0);
}

TEST_F(TaskQueueTest, AQueueLetGoOfInsideItsOwnJobEndsAfterThatJob) {
  const size_t finishedBefore = env_.ThreadsFinished();
  std::atomic<int> ran{0};
  auto* queue = new TaskQueue("Task", -1);
  Gate go;
  queue->Post([&] { go.WaitOpen(); });
  queue->Post([queue, &ran] {
    ++ran;
    delete queue;  // e.g. the last reference to the user dropped here
  });
  queue->Post([&ran] { ran += 100; });  // waiting behind: never runs
  go.Open();
  ASSERT_TRUE(env_.WaitForThreadsFinished(finishedBefore + 1));
  EXPECT_EQ(ran.load(), 1);
}

TEST_F(TaskQueueTest, AJobMayPostToItsOwnQueue) {
  TaskQueue queue("Task", -1);
  Gate second;
  queue.Post([&] { queue.Post([&second] { second.Open(); }); });
  EXPECT_TRUE(second.WaitOpen());
}

// A task that counts its runs and whether it was deleted.
struct Probe {
  int runs = 0;
  bool deleted = false;
};

class ProbedTask final : public IMCoreTask {
 public:
  ProbedTask(Probe* probe, bool finishAtOnce)
      : IMCoreTask("someone"), probe_(probe), finishAtOnce_(finishAtOnce) {}
  ~ProbedTask() override { probe_->deleted = true; }
  int run() override {
    ++probe_->runs;
    if (finishAtOnce_ || step == 1) return Finish();
    step = 1;
    return kTaskWaiting;
  }

 private:
  Probe* probe_;
  bool finishAtOnce_;
};

TEST(Task, ATopTaskFinishingAtStepZeroHasDeletedItself) {
  Probe probe;
  Task* task = new ProbedTask(&probe, true);
  EXPECT_EQ(task->run(), kTaskFinished);
  EXPECT_TRUE(probe.deleted);
  EXPECT_EQ(probe.runs, 1);
}

TEST(Task, CallOnAFinishedChildDoesNotEnterItAgain) {
  Probe probe;
  ProbedTask parent(&probe, false);  // stands in for a parent by value
  Probe childProbe;
  ProbedTask child(&childProbe, false);
  child.parent = &parent;
  EXPECT_FALSE(child.call());  // step 0: waits
  EXPECT_TRUE(child.call());   // step 1: finishes, stays alive (it has a parent)
  EXPECT_FALSE(childProbe.deleted);
  EXPECT_TRUE(child.done);
  EXPECT_EQ(child.step, 0);
  EXPECT_TRUE(child.call());
  EXPECT_TRUE(child.call());
  EXPECT_EQ(childProbe.runs, 2);
}

TEST(Task, ResetClearsStepDoneAndError) {
  Probe probe;
  ProbedTask task(&probe, false);
  Probe parentProbe;
  ProbedTask parent(&parentProbe, false);
  task.parent = &parent;
  task.step = 7;
  task.done = true;
  task.error_code = 6013;
  task.error_text = "failed";
  task.Reset();
  EXPECT_EQ(task.step, 0);
  EXPECT_FALSE(task.done);
  EXPECT_EQ(task.error_code, 0);
  EXPECT_EQ(task.error_text, "");
  EXPECT_EQ(task.parent, &parent);  // the parent sets it before each use
}

TEST_F(TaskQueueTest, WorkForAnIdentifierThatIsNotSignedInNeitherRunsNorLosesTheTask) {
  Probe probe;
  Task* task = new ProbedTask(&probe, true);
  EXPECT_TRUE(task->work());
  EXPECT_EQ(probe.runs, 0);
  EXPECT_TRUE(probe.deleted);
}

}  // namespace
}  // namespace imcore::testing
