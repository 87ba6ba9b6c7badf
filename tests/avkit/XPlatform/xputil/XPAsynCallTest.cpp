// Cross-thread calls of both record forms and posting to the main thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "platform/MainLoop.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/platform/ForkedChild.h"

namespace xpasyncall_test {

using xptasktest::Counter;
using xptasktest::fnCall;
using xptasktest::runOn;

// An object that receives asynchronous calls.
class Abacus : public CAsynCall {
 public:
  int32_t AddBody(int32_t amount, std::string label, std::shared_ptr<int> token) {
    (void)token;
    std::lock_guard<std::mutex> lock(mutex);
    sum += amount;
    labels.push_back(label);
    threads.push_back(xpthread_selfid());
    ran.bump();
    if (alsoRan) alsoRan->bump();
    return sum;
  }
  Counter* alsoRan = nullptr;  // outlives the object
  std::mutex mutex;
  int32_t sum = 0;
  std::vector<std::string> labels;
  std::vector<uint64_t> threads;
  Counter ran;
};

struct tag_ac_base_Abacus : tag_ac_base {};
struct tag_ac_AbacusAdd : xp_call_record<tag_ac_base_Abacus, &Abacus::AddBody> {
  using xp_call_record::xp_call_record;
};

int32_t add(CXPTaskBase* task, Abacus* abacus, int32_t amount, const std::string& label,
            std::shared_ptr<int> token = nullptr) {
  return xp_asyn_call<tag_ac_AbacusAdd>(task, abacus, "Add", amount, label, token);
}

// A task that counts its wake-ups: every push wakes it.
class WakeCountingTask : public CXPTaskBase {
 public:
  WakeCountingTask() : CXPTaskBase("wake_counting", 1, 1) {}
  // The loop calls Wake and the other overrides until it ends: it ends
  // here, before this part of the task goes.
  ~WakeCountingTask() override { StopAndJoin(); }
  void Wake() override {
    // Counted once done: a test may destroy the task as soon as it sees it.
    CXPTaskBase::Wake();
    wakes.bump();
  }
  Counter wakes;
};

class AsynCallTest : public xptasktest::ManualClockTest {
 protected:
  AsynCallTest() : task_(new WakeCountingTask()) {}
  ~AsynCallTest() override {
    if (task_) task_->Release();
  }
  WakeCountingTask* task_;
};

TEST_F(AsynCallTest, ACallOnTheOwnersThreadRunsAtOnceAndQueuesNothing) {
  ASSERT_EQ(task_->Start(), 1);
  Abacus abacus;
  int32_t answer = -1;
  int32_t sumRightAfter = -1;
  uint32_t before = 0;
  uint32_t after = 0;
  tagXPTaskCall probe = fnCall([] { return 0; });
  ASSERT_TRUE(runOn(task_, [&] {
    before = task_->PushTask(&probe);
    answer = add(task_, &abacus, 5, "direct");
    sumRightAfter = abacus.sum;
    after = task_->PushTask(&probe);
  }));
  EXPECT_EQ(answer, 5) << "a direct call answers what the operation answered";
  EXPECT_EQ(sumRightAfter, 5);
  EXPECT_EQ(after, before + 1) << "no id was taken in between";
}

TEST_F(AsynCallTest, ACallFromAnotherThreadRunsOnTheOwnersThread) {
  ASSERT_EQ(task_->Start(), 1);
  Abacus abacus;
  EXPECT_EQ(add(task_, &abacus, 2, "queued"), 0) << "handed over";
  ASSERT_TRUE(abacus.ran.waitFor(1));
  EXPECT_EQ(abacus.threads, std::vector<uint64_t>{task_->LoopThreadId()});
  EXPECT_EQ(xp_asyn_call_wait<tag_ac_AbacusAdd>(task_, &abacus, "Add", 3, std::string("waited"),
                                                std::shared_ptr<int>()),
            5)
      << "a waiting call answers the operation's result";
  EXPECT_EQ(abacus.labels, (std::vector<std::string>{"queued", "waited"}));
}

TEST_F(AsynCallTest, ACallForAnOwnerDestroyedBeforeItRunsIsFreedUnrun) {
  auto* abacus = new Abacus();
  auto token = std::make_shared<int>(0);
  CAsynCallProxy* proxy = abacus->GetAsynCallProxy();
  ASSERT_EQ(add(task_, abacus, 1, "late", token), 0);
  EXPECT_EQ(token.use_count(), 2) << "the record holds the arguments";
  EXPECT_EQ(proxy->AddRef(), 3) << "the owner and the queued call hold the proxy";
  proxy->Release();
  Counter ran;
  abacus->alsoRan = &ran;
  delete abacus;
  // The test's thread serves the task, which never started.
  task_->RunTasks();
  EXPECT_EQ(ran.value(), 0);
  EXPECT_EQ(token.use_count(), 1) << "record freed";
  EXPECT_EQ(task_->RunTasks(), kXPTaskWaitForever) << "nothing left queued";
}

// Runs a waiting call on its own thread; the answer arrives once it
// returns.
class WaitingCaller {
 public:
  WaitingCaller(CXPTaskBase* task, Abacus* abacus, std::shared_ptr<int> token)
      : thread_([this, task, abacus, token] {
          answer_ = xp_asyn_call_wait<tag_ac_AbacusAdd>(task, abacus, "Add", 1,
                                                        std::string("waiting"), token);
          returned_.bump();
        }) {}
  ~WaitingCaller() {
    // Only when a test failed before asking for the answer.
    if (thread_.joinable()) thread_.detach();
  }
  // The answer, or -2 when the caller did not return within the bound.
  int32_t answer() {
    if (!returned_.waitFor(1)) {
      thread_.detach();
      return -2;
    }
    thread_.join();
    return answer_;
  }

 private:
  int32_t answer_ = -1;
  Counter returned_;
  std::thread thread_;
};

TEST_F(AsynCallTest, AWaitingCallDroppedWithAStoppedTaskReturnsToItsCaller) {
  ASSERT_EQ(task_->Start(), 1);
  ASSERT_EQ(task_->Stop(), 1);
  Abacus abacus;
  auto token = std::make_shared<int>(0);
  const int wakes = task_->wakes.value();
  WaitingCaller caller(task_, &abacus, token);
  ASSERT_TRUE(task_->wakes.waitFor(wakes + 1)) << "the call was pushed";
  task_->Release();
  task_ = nullptr;
  EXPECT_EQ(caller.answer(), kXPTaskTargetGone);
  EXPECT_EQ(abacus.ran.value(), 0);
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(AsynCallTest, AWaitingCallForAnOwnerThatDiedReturnsToItsCaller) {
  auto* abacus = new Abacus();
  const int wakes = task_->wakes.value();
  WaitingCaller caller(task_, abacus, nullptr);
  ASSERT_TRUE(task_->wakes.waitFor(wakes + 1));
  delete abacus;
  task_->RunTasks();
  EXPECT_EQ(caller.answer(), kXPTaskTargetGone);
}

TEST_F(AsynCallTest, ARefusedHandOverAnswersMinusOneAndFreesTheRecord) {
  Abacus abacus;
  auto token = std::make_shared<int>(0);
  // A delayed call needs a task; the main thread takes none.
  EXPECT_EQ(xp_asyn_call_delay<tag_ac_AbacusAdd>(nullptr, 10, &abacus, "Add", 1,
                                                 std::string("refused"), token),
            -1);
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_EQ(xp_asyn_call_delay<tag_ac_AbacusAdd>(task_, 10, &abacus, "Add", 1,
                                                 std::string("delayed"), token),
            0);
  EXPECT_EQ(task_->RunTasks(), 10u);
  advanceMs(10);
  task_->RunTasks();
  EXPECT_EQ(abacus.labels, std::vector<std::string>{"delayed"});
}

// An owner that may be destroyed on any thread: its destructor stops its
// calls first, then takes the owner apart. What happened is kept apart
// from it, in the order it happened.
class StoppingOwner : public CAsynCall {
 public:
  struct OwnerLog {
    Counter entered;     // a Hold call runs
    Counter destroying;  // the destructor began
    Counter gone;        // the destructor ended
    Counter noted;       // events noted
    std::mutex mutex;
    std::vector<std::string> events;
    void note(const std::string& event) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
      }
      noted.bump();
    }
    std::vector<std::string> seen() {
      std::lock_guard<std::mutex> lock(mutex);
      return events;
    }
  };
  explicit StoppingOwner(std::shared_ptr<OwnerLog> log) : log_(std::move(log)) {}
  ~StoppingOwner() override {
    log_->destroying.bump();
    StopAsynCalls();
    entries_.clear();
    log_->note("taken apart");
    log_->gone.bump();
  }
  // Works on the owner once its destructor began elsewhere.
  int32_t HoldBody(std::string entry) {
    log_->entered.bump();
    const bool destroying = log_->destroying.waitFor(1);
    // The destructor stops the calls after it said it began: this call
    // goes on once they are stopped (the owner cleared), so that a call
    // queued behind it is never taken between the two.
    while (destroying && GetAsynCallProxy()->Owner() != nullptr) std::this_thread::yield();
    entries_.push_back(entry);
    log_->note(destroying ? "held " + entry : "held " + entry + " with none destroying");
    return static_cast<int32_t>(entries_.size());
  }
  int32_t EchoBody(std::string entry) {
    entries_.push_back(entry);
    return static_cast<int32_t>(entries_.size());
  }
  // Asks the owner's Echo on another task and waits for it.
  int32_t RelayBody(CXPTaskBase* other);
  // The same once the owner's destructor began, on the task it asks.
  int32_t AskWhileDestroyedBody(CXPTaskBase* destroying);
  // Destroys the owner from inside its own call.
  void DropBody() {
    log_->note("dropping");
    delete this;
  }

 private:
  std::shared_ptr<OwnerLog> log_;
  std::vector<std::string> entries_;
};

struct tag_ac_base_StoppingOwner : tag_ac_base {};
struct tag_ac_StoppingOwnerHold : xp_call_record<tag_ac_base_StoppingOwner, &StoppingOwner::HoldBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_StoppingOwnerEcho : xp_call_record<tag_ac_base_StoppingOwner, &StoppingOwner::EchoBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_StoppingOwnerRelay : xp_call_record<tag_ac_base_StoppingOwner, &StoppingOwner::RelayBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_StoppingOwnerDrop : xp_call_record<tag_ac_base_StoppingOwner, &StoppingOwner::DropBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_StoppingOwnerAskWhileDestroyed
    : xp_call_record<tag_ac_base_StoppingOwner, &StoppingOwner::AskWhileDestroyedBody> {
  using xp_call_record::xp_call_record;
};

int32_t StoppingOwner::RelayBody(CXPTaskBase* other) {
  const int32_t answer = xp_asyn_call_wait<tag_ac_StoppingOwnerEcho>(other, this, "Echo", std::string("relayed"));
  log_->note("relayed " + std::to_string(answer));
  return answer;
}

int32_t StoppingOwner::AskWhileDestroyedBody(CXPTaskBase* destroying) {
  log_->entered.bump();
  if (!log_->destroying.waitFor(1)) return -1;
  const int32_t answer = xp_asyn_call_wait<tag_ac_StoppingOwnerEcho>(destroying, this, "Echo", std::string("asked"));
  log_->note("asked " + std::to_string(answer));
  return answer;
}

TEST_F(AsynCallTest, AnOwnerDestroyedOffItsThreadWaitsForTheCallInProgressAndDropsTheRest) {
  ASSERT_EQ(task_->Start(), 1);
  auto ownerLog = std::make_shared<StoppingOwner::OwnerLog>();
  auto* owner = new StoppingOwner(ownerLog);
  ASSERT_EQ(xp_asyn_call<tag_ac_StoppingOwnerHold>(task_, owner, "Hold", std::string("first")), 0);
  ASSERT_TRUE(ownerLog->entered.waitFor(1));
  // A waiting call queued behind the one in progress.
  int32_t answer = -1;
  Counter asked;
  const int wakes = task_->wakes.value();
  std::thread waiter([&] {
    answer = xp_asyn_call_wait<tag_ac_StoppingOwnerHold>(task_, owner, "Hold", std::string("second"));
    asked.bump();
  });
  ASSERT_TRUE(task_->wakes.waitFor(wakes + 1)) << "the second call was pushed";
  // Destroyed here, off the task thread, while the first call runs.
  delete owner;
  ASSERT_TRUE(asked.waitFor(1));
  waiter.join();
  EXPECT_EQ(answer, kXPTaskTargetGone) << "the call queued behind was dropped and its waiter let go";
  EXPECT_EQ(ownerLog->seen(), (std::vector<std::string>{"held first", "taken apart"}))
      << "the destructor waited for the call in progress before it took the owner apart";
}

TEST_F(AsynCallTest, AnOwnerDestroyedByItsOwnCallIsNotWaitedFor) {
  ASSERT_EQ(task_->Start(), 1);
  auto ownerLog = std::make_shared<StoppingOwner::OwnerLog>();
  auto* owner = new StoppingOwner(ownerLog);
  ASSERT_EQ(xp_asyn_call<tag_ac_StoppingOwnerDrop>(task_, owner, "Drop"), 0);
  ASSERT_TRUE(ownerLog->gone.waitFor(1)) << "the destructor did not wait for the call it runs in";
  EXPECT_EQ(ownerLog->seen(), (std::vector<std::string>{"dropping", "taken apart"}));
}

TEST_F(AsynCallTest, ACallOfAnOwnerMayWaitForAnotherOfItsCallsOnAnotherThread) {
  ASSERT_EQ(task_->Start(), 1);
  auto* other = new CXPTaskIO("owner_other", 1, 1);
  ASSERT_EQ(other->Start(), 1);
  auto ownerLog = std::make_shared<StoppingOwner::OwnerLog>();
  {
    StoppingOwner owner(ownerLog);
    ASSERT_EQ(xp_asyn_call<tag_ac_StoppingOwnerRelay>(task_, &owner, "Relay", static_cast<CXPTaskBase*>(other)), 0);
    ASSERT_TRUE(ownerLog->noted.waitFor(1)) << "the call waiting for its owner's call on the other task was shut out";
  }
  EXPECT_EQ(ownerLog->seen(), (std::vector<std::string>{"relayed 1", "taken apart"}));
  other->Release();
}

// A call of the owner on one task waits for the owner's call on the task
// that destroys the owner meanwhile: the destructor's clearing waits for
// the call in progress, which waits for a call queued behind the
// destructor. The waiting call is answered as cancelled (9) at once, so
// both end. Run in a child process, whose own bound ends it when the two
// threads hang.
TEST_F(AsynCallTest, ACallWaitingForItsOwnerOnTheThreadThatDestroysTheOwnerIsAnsweredCancelled) {
  const auto seen = forkedchild::outputOf([] {
    auto* home = new CXPTaskIO("owner_home", 1, 1);
    auto* destroying = new CXPTaskIO("owner_destroying", 1, 1);
    if (home->Start() != 1 || destroying->Start() != 1) return std::string("no tasks");
    auto ownerLog = std::make_shared<StoppingOwner::OwnerLog>();
    auto* owner = new StoppingOwner(ownerLog);
    if (xp_asyn_call<tag_ac_StoppingOwnerAskWhileDestroyed>(home, owner, "AskWhileDestroyed",
                                                             static_cast<CXPTaskBase*>(destroying)) != 0 ||
        !ownerLog->entered.waitFor(1)) {
      return std::string("not asked");
    }
    tagXPTaskCall destroy = fnCall([owner] {
      delete owner;
      return 0;
    });
    if (destroying->PushTask(&destroy) == 0) return std::string("not destroyed");
    // Two threads that wait for each other: the child ends as it is, its
    // tasks with it.
    if (!ownerLog->gone.waitFor(1)) return std::string("hung");
    home->Release();
    destroying->Release();
    std::string events;
    for (const std::string& event : ownerLog->seen()) events += event + ";";
    return events;
  });
  ASSERT_TRUE(seen.has_value()) << "the child failed";
  EXPECT_EQ(*seen, "asked 9;taken apart;") << "the waiting call was answered cancelled before the owner went";
}

// An owner of the task-call-record form, kept alive by nothing but asked
// through its holder.
class Clerk : public xptasktest::HolderOwner<Clerk> {
 public:
  struct xp_task_call_base_Clerk : xp_task_call_base {};
  int32_t FileBody(std::string paper, std::shared_ptr<int> token) {
    (void)token;
    papers.push_back(paper);
    return static_cast<int32_t>(papers.size()) * 10;
  }
  std::vector<std::string> papers;
};

struct xp_task_call_ClerkFile : xp_call_record<Clerk::xp_task_call_base_Clerk, &Clerk::FileBody> {
  using xp_call_record::xp_call_record;
};

TEST_F(AsynCallTest, TaskCallRecordsReachALiveOwnerAndAreRefusedByADeadOnesHolder) {
  ASSERT_EQ(task_->Start(), 1);
  Clerk clerk;
  EXPECT_EQ(xp_task_call_wait<xp_task_call_ClerkFile>(task_, &clerk, "File", std::string("a"),
                                                      std::shared_ptr<int>()),
            10);
  EXPECT_EQ(xp_task_call<xp_task_call_ClerkFile>(task_, &clerk, "File", std::string("b"),
                                                 std::shared_ptr<int>()),
            0);
  ASSERT_TRUE(runOn(task_, [] {}));  // queued behind it
  EXPECT_EQ(clerk.papers, (std::vector<std::string>{"a", "b"}));
}

TEST_F(AsynCallTest, ATaskCallRecordForADeadOwnerIsDeletedWithItsArgument) {
  auto* clerk = new Clerk();
  auto token = std::make_shared<int>(0);
  ASSERT_EQ(xp_task_call<xp_task_call_ClerkFile>(task_, clerk, "File", std::string("late"), token),
            0);
  EXPECT_EQ(token.use_count(), 2);
  delete clerk;
  task_->RunTasks();
  EXPECT_EQ(token.use_count(), 1);
}

TEST(MainThreadHelpTest, PostingBeforeInitAnswersZeroAndRunsNothing) {
  CMainThreadHelp help;
  EXPECT_EQ(help.GetMainThreadId(), 0u);
  bool ran = false;
  tagXPTaskCall call = fnCall([&] {
    ran = true;
    return 0;
  });
  EXPECT_EQ(help.PostTask(&call), 0);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_FALSE(ran);
}

class MainThreadPostTest : public xptasktest::ManualClockTest {
 protected:
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
  }
  void TearDown() override { plat::MainLoop::main().resetForTesting(); }
};

TEST_F(MainThreadPostTest, PostsFromATaskRunOnTheMainThreadInPostingOrder) {
  IMainThreadHelp* help = GetMainThreadHelp();
  ASSERT_EQ(help, GetMainThreadHelp());
  ASSERT_EQ(help->Init(), 1);
  EXPECT_EQ(help->Init(), 1);
  EXPECT_EQ(help->GetMainThreadId(), xpthread_selfid());

  Abacus abacus;
  EXPECT_EQ(add(nullptr, &abacus, 4, "at once"), 4) << "on the main thread it runs now";

  auto* task = new CXPTaskIO("main_poster", 1, 1);
  ASSERT_EQ(task->Start(), 1);
  int32_t firstAnswer = -1;
  int32_t secondAnswer = -1;
  ASSERT_TRUE(runOn(task, [&] {
    firstAnswer = add(nullptr, &abacus, 1, "first");
    secondAnswer = add(nullptr, &abacus, 1, "second");
  }));
  EXPECT_EQ(firstAnswer, 0);
  EXPECT_EQ(secondAnswer, 0);
  EXPECT_TRUE(plat::MainLoop::main().runUntil([&] { return abacus.ran.value() >= 3; },
                                              plat::seconds(5)));
  EXPECT_EQ(abacus.labels, (std::vector<std::string>{"at once", "first", "second"}));
  for (uint64_t thread : abacus.threads) EXPECT_EQ(thread, xpthread_selfid());
  task->Release();
}

}  // namespace xpasyncall_test
