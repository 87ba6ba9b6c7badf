// The AV context's shared services: the two task threads handed out by
// kind, counted by use.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"

namespace avclienttest {

TEST(CWorkTaskHelpTest, HelpersOfOneKindShareOneNamedThread) {
  CWorkTaskHelp first(kWorkTaskDefault);
  CWorkTaskHelp second(kWorkTaskDefault);
  CWorkTaskHelp network(kWorkTaskNetwork);
  EXPECT_EQ(first.GetTask(), second.GetTask());
  EXPECT_NE(first.GetTask(), network.GetTask());
  EXPECT_STREQ(first.GetTask()->Name(), "sdk_task_default");
  EXPECT_STREQ(network.GetTask()->Name(), "sdk_task_network");
  uint64_t ranOn[2] = {0, 0};
  ASSERT_TRUE(xptasktest::runOn(first.GetTask(), [&] { ranOn[0] = xpthread_selfid(); }));
  ASSERT_TRUE(xptasktest::runOn(second.GetTask(), [&] {
    ranOn[1] = xpthread_selfid();
    EXPECT_TRUE(second.IsWorkThread());
  }));
  EXPECT_EQ(ranOn[0], ranOn[1]);
  EXPECT_EQ(first.GetThreadId(), ranOn[0]);
  EXPECT_FALSE(first.IsWorkThread());
}

using xptasktest::Counter;
using xptasktest::fnCall;
using xptasktest::runOn;

// Whether `task`'s loop ends within the bound, off its thread. A join
// covers a thread still held; a thread that was let go has no handle left
// (WaitEnded returns at once), so the wait is for the flag its thread sets
// as its last touch of the task.
bool EndsInTime(CXPTaskIO* task) {
  auto ended = std::make_shared<Counter>();
  CScopePtr<CXPTaskIO> keep(task);
  std::thread waiter([keep, ended] {
    keep->WaitEnded();
    while (!keep->HasEnded()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ended->bump();
  });
  if (!ended->waitFor(1)) {
    waiter.detach();
    return false;
  }
  waiter.join();
  return task->HasEnded();
}

TEST(CWorkTaskHelpTest, TheLastUserStopsTheThreadAndALaterFirstUserGetsANewOne) {
  ASSERT_EQ(CWorkTaskHelp::UserCount(kWorkTaskDefault), 0) << "a helper is left over from an earlier test";
  auto first = std::make_unique<CWorkTaskHelp>(kWorkTaskDefault);
  auto second = std::make_unique<CWorkTaskHelp>(kWorkTaskDefault);
  // Kept to look at once its users are gone (and so that no later thread
  // takes its address).
  CScopePtr<CXPTaskIO> task(first->GetTask());
  ASSERT_NE(task.get(), nullptr);
  EXPECT_EQ(second->GetTask(), task.get());
  EXPECT_EQ(CWorkTaskHelp::UserCount(kWorkTaskDefault), 2);

  first.reset();
  EXPECT_EQ(CWorkTaskHelp::UserCount(kWorkTaskDefault), 1);
  EXPECT_TRUE(task->IsRunning());
  EXPECT_TRUE(runOn(task.get(), [] {})) << "one user left keeps the thread serving";

  second.reset();
  EXPECT_EQ(CWorkTaskHelp::UserCount(kWorkTaskDefault), 0);
  EXPECT_FALSE(task->IsRunning());
  EXPECT_TRUE(task->HasEnded()) << "a release on a thread without a task waits for the end";

  CWorkTaskHelp later(kWorkTaskDefault);
  ASSERT_NE(later.GetTask(), nullptr);
  EXPECT_NE(later.GetTask(), task.get());
  EXPECT_STREQ(later.GetTask()->Name(), "sdk_task_default");
  EXPECT_TRUE(later.GetTask()->IsRunning());
  uint64_t ranOn = 0;
  ASSERT_TRUE(runOn(later.GetTask(), [&] { ranOn = xpthread_selfid(); }));
  EXPECT_EQ(later.GetThreadId(), ranOn);
}

// A thread that was started before the pool asks it to start: its Start
// answers 0, as for a thread that cannot be made.
CXPTaskIO* StartedElsewhere(const XPTaskParams& params) {
  auto* task = new CXPTaskIO(params);
  task->Start();
  return task;
}

TEST(CWorkTaskHelpTest, AnUnknownKindOrAThreadThatDoesNotStartGivesNoThreadAndNoUser) {
  ASSERT_EQ(CWorkTaskHelp::UserCount(kWorkTaskDefault), 0);
  ASSERT_EQ(CWorkTaskHelp::UserCount(kWorkTaskNetwork), 0);
  const struct {
    const char* what;
    int32_t kind;
    CWorkTaskHelp::ThreadFactory factory;
  } cases[] = {
      {"kind -1", -1, nullptr},
      {"kind 2", 2, nullptr},
      {"kind 7", 7, nullptr},
      {"default, not started", kWorkTaskDefault, &StartedElsewhere},
      {"network, not started", kWorkTaskNetwork, &StartedElsewhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CWorkTaskHelp::SetThreadFactoryForTesting(c.factory);
    {
      CWorkTaskHelp help(c.kind);
      EXPECT_EQ(help.GetTask(), nullptr);
      EXPECT_EQ(help.GetKind(), c.kind);
      EXPECT_EQ(help.GetThreadId(), 0u);
      EXPECT_FALSE(help.IsWorkThread());
      EXPECT_EQ(CWorkTaskHelp::UserCount(kWorkTaskDefault), 0);
      EXPECT_EQ(CWorkTaskHelp::UserCount(kWorkTaskNetwork), 0);
      EXPECT_EQ(CWorkTaskHelp::UserCount(c.kind), 0);
    }
    CWorkTaskHelp::SetThreadFactoryForTesting(nullptr);
  }
  CWorkTaskHelp network(kWorkTaskNetwork);
  ASSERT_NE(network.GetTask(), nullptr) << "a failed start leaves the pool able to start the next";
  EXPECT_TRUE(runOn(network.GetTask(), [] {}));
}

// A pool thread that counts its wake-ups: every push and every request to
// end wakes it.
class WakeCountingIO : public CXPTaskIO {
 public:
  explicit WakeCountingIO(const XPTaskParams& params) : CXPTaskIO(params) {}
  void Wake() override {
    CXPTaskIO::Wake();
    wakes.bump();
  }
  Counter wakes;
};

CXPTaskIO* MakeWakeCounting(const XPTaskParams& params) { return new WakeCountingIO(params); }

// Calls that record their name, in the order they run.
struct RunLog {
  std::mutex lock;
  std::vector<std::string> names;
  Counter count;
  tagXPTaskCall call(std::string name) {
    return fnCall([this, name] {
      {
        std::lock_guard<std::mutex> guard(lock);
        names.push_back(name);
      }
      count.bump();
      return 0;
    });
  }
  std::vector<std::string> taken() {
    std::lock_guard<std::mutex> guard(lock);
    return names;
  }
};

TEST(CWorkTaskHelpTest, TheLastReleaseWaitsUntilTheCallsQueuedBeforeItHaveRun) {
  ASSERT_EQ(CWorkTaskHelp::UserCount(kWorkTaskNetwork), 0);
  CWorkTaskHelp::SetThreadFactoryForTesting(&MakeWakeCounting);
  auto help = std::make_unique<CWorkTaskHelp>(kWorkTaskNetwork);
  CWorkTaskHelp::SetThreadFactoryForTesting(nullptr);
  auto* task = static_cast<WakeCountingIO*>(help->GetTask());
  ASSERT_NE(task, nullptr);
  CScopePtr<CXPTaskIO> keep(task);

  // The thread is held in a first call while two more queue behind it.
  Counter inside;
  Counter gate;
  tagXPTaskCall hold = fnCall([&] {
    inside.bump();
    gate.waitFor(1);
    return 0;
  });
  ASSERT_NE(task->PushTask(&hold), 0u);
  ASSERT_TRUE(inside.waitFor(1));
  RunLog log;
  tagXPTaskCall a = log.call("a");
  tagXPTaskCall b = log.call("b");
  ASSERT_NE(task->PushTask(&a), 0u);
  ASSERT_NE(task->PushTask(&b), 0u);

  const int wakes = task->wakes.value();
  Counter released;
  std::thread releaser([&] {
    help.reset();
    released.bump();
  });
  ASSERT_TRUE(task->wakes.waitFor(wakes + 1)) << "the release asked the thread to end";
  // The thread cannot end while it is held: the release is still waiting.
  EXPECT_EQ(released.value(), 0);
  gate.bump();
  ASSERT_TRUE(released.waitFor(1));
  releaser.join();
  EXPECT_EQ(log.taken(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(task->HasEnded());
}

TEST(CWorkTaskHelpTest, ALastReleaseOnTheThreadItselfEndsItAfterItsQueueAndANewUserGetsANewThread) {
  ASSERT_EQ(CWorkTaskHelp::UserCount(kWorkTaskDefault), 0);
  auto* help = new CWorkTaskHelp(kWorkTaskDefault);
  CScopePtr<CXPTaskIO> old(help->GetTask());
  ASSERT_NE(old.get(), nullptr);
  RunLog log;
  tagXPTaskCall a = log.call("a");
  tagXPTaskCall b = log.call("b");
  std::unique_ptr<CWorkTaskHelp> next;
  Counter released;
  tagXPTaskCall last = fnCall([&] {
    old->PushTask(&a);
    delete help;  // on the thread itself: it cannot wait for its own end
    released.bump();
    old->PushTask(&b);
    // A user arriving while the old thread empties its queue.
    next = std::make_unique<CWorkTaskHelp>(kWorkTaskDefault);
    return 0;
  });
  ASSERT_NE(old->PushTask(&last), 0u);
  ASSERT_TRUE(released.waitFor(1));
  ASSERT_TRUE(log.count.waitFor(2));
  EXPECT_EQ(log.taken(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(EndsInTime(old.get()));

  ASSERT_NE(next, nullptr);
  ASSERT_NE(next->GetTask(), nullptr);
  EXPECT_NE(next->GetTask(), old.get());
  EXPECT_TRUE(runOn(next->GetTask(), [] {}));
  EXPECT_EQ(CWorkTaskHelp::UserCount(kWorkTaskDefault), 1);
  next.reset();
  EXPECT_EQ(CWorkTaskHelp::UserCount(kWorkTaskDefault), 0);
}

// The last default user leaves on the network thread while the default
// thread runs a call that waits for the network thread: a release there
// must not wait in turn.
TEST(CWorkTaskHelpTest, ALastReleaseOnAnotherTaskThreadDoesNotWaitForTheEnd) {
  ASSERT_EQ(CWorkTaskHelp::UserCount(kWorkTaskDefault), 0);
  auto* def = new CWorkTaskHelp(kWorkTaskDefault);
  CWorkTaskHelp network(kWorkTaskNetwork);
  CScopePtr<CXPTaskIO> task(def->GetTask());
  Counter onDefault;
  Counter answered;
  bool networkServed = false;
  tagXPTaskCall waitsForNetwork = fnCall([&] {
    onDefault.bump();
    networkServed = runOn(network.GetTask(), [] {});
    answered.bump();
    return 0;
  });
  Counter released;
  tagXPTaskCall releases = fnCall([&] {
    onDefault.waitFor(1);
    delete def;
    released.bump();
    return 0;
  });
  ASSERT_NE(network.GetTask()->PushTask(&releases), 0u);
  ASSERT_NE(task->PushTask(&waitsForNetwork), 0u);
  ASSERT_TRUE(released.waitFor(1));
  ASSERT_TRUE(answered.waitFor(1));
  EXPECT_TRUE(networkServed) << "the network thread went on serving after the release";
  EXPECT_TRUE(EndsInTime(task.get()));
}

}  // namespace avclienttest
