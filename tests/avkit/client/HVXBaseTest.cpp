// Bound callbacks and the UI loop proxy: posting never runs inline, order
// per posting thread, virtual dispatch, arguments copied at binding, and
// closures of a destroyed target dropped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/HVXBind.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "tests/avkit/client/ClientTestSupport.h"

namespace avclienttest {
namespace {

// Pins down how bound closures behave when run directly and when posted through the UI loop proxy.
// Recorder and Derived append a Call for each entry that runs, with the thread it ran on, to a
// vector the test owns. A test binds one of their methods, posts or runs the closure, and drains
// the main loop before reading the vector. Closures hold their target unretained, so some tests
// watch what is left once the target or the last closure has gone.
struct Call {
  std::string what;
  int number = 0;
  bool onMain = false;
};

// A target that records its calls, and whose Record entry hops to the main
// thread the way the context layer's entries do.
class Recorder : public HVXBase::BindTarget {
 public:
  // The vector is borrowed and must outlive the recorder, so the tests declare it first.
  explicit Recorder(std::vector<Call>* calls) : calls_(calls) {}
  ~Recorder() override = default;

  // Off the main thread it posts a call to itself and returns. The second pass finds itself on the
  // main thread and records, so one worker call leaves one entry.
  void Record(std::string what, int number) {
    if (!HVXBase::IsMainThread()) {
      HVXBase::GetUILoopProxy()->PostTask(
          HVX_FROM_HERE("tests/hvx_base"),
          HVXBase::Bind(&Recorder::Record, HVXBase::Unretained(this), what, number));
      return;
    }
    calls_->push_back({what, number, HVXBase::IsMainThread()});
  }
  virtual void Hit(int number) { calls_->push_back({"base", number, HVXBase::IsMainThread()}); }
  // Takes its own reference, so the tests can follow the use count to see when a closure lets go
  // of its arguments.
  void Keep(std::shared_ptr<int> kept) { calls_->push_back({"kept", *kept, true}); }
  void Names(std::vector<std::string> names) {
    for (const std::string& name : names) calls_->push_back({name, 0, true});
  }

 protected:
  std::vector<Call>* calls_;
};

class Derived : public Recorder {
 public:
  using Recorder::Recorder;
  void Hit(int number) override { calls_->push_back({"derived", number, HVXBase::IsMainThread()}); }
};

using ClosureTest = MainThreadTest;

TEST_F(ClosureTest, OnePostedOnTheMainThreadRunsAfterThePosterReturned) {
  std::vector<Call> calls;
  Recorder target(&calls);
  HVXBase::GetUILoopProxy()->PostTask(HVX_FROM_HERE("tests/hvx_base"),
                                      HVXBase::Bind(&Recorder::Record, HVXBase::Unretained(&target),
                                                    std::string("later"), 1));
  // Being on the main thread already is no shortcut: the closure still waits for the loop.
  EXPECT_TRUE(calls.empty()) << "never run inside PostTask";
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].what, "later");
  EXPECT_EQ(calls[0].number, 1);
  EXPECT_TRUE(calls[0].onMain);
}

TEST_F(ClosureTest, AnEntryCalledOnAWorkerRunsOnTheMainThreadInPostingOrder) {
  std::vector<Call> calls;
  Recorder target(&calls);
  std::thread worker([&] {
    EXPECT_FALSE(HVXBase::IsMainThread());
    target.Record("first", 10);
    target.Record("second", 20);
    EXPECT_TRUE(calls.empty()) << "the entry returned without running";
  });
  // Joined before the loop runs, so both posts are queued by then and the order seen is the order
  // of posting.
  worker.join();
  EXPECT_TRUE(calls.empty());
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].what, "first");
  EXPECT_EQ(calls[0].number, 10);
  EXPECT_EQ(calls[1].what, "second");
  EXPECT_EQ(calls[1].number, 20);
  for (const Call& c : calls) EXPECT_TRUE(c.onMain);
}

TEST_F(ClosureTest, AVirtualEntryRunsTheSubclassOverride) {
  std::vector<Call> calls;
  Derived target(&calls);
  // Bound through the base class's method pointer, yet Derived's Hit must run, since a call
  // through a pointer to a virtual member is dispatched on the object.
  HVXBase::Closure closure = HVXBase::Bind(&Recorder::Hit, HVXBase::Unretained(&target), 7);
  // Run calls the target at once on this thread; only PostTask defers.
  closure.Run();
  HVXBase::GetUILoopProxy()->PostTask(HVX_FROM_HERE("tests/hvx_base"),
                                      HVXBase::Bind(&Recorder::Hit, HVXBase::Unretained(&target), 8));
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].what, "derived");
  EXPECT_EQ(calls[0].number, 7);
  EXPECT_EQ(calls[1].what, "derived");
  EXPECT_EQ(calls[1].number, 8);
}

TEST_F(ClosureTest, AClosureWhoseTargetHasGoneIsDropped) {
  std::vector<Call> calls;
  // Made with new so that the test can end its life while one closure is queued and another is
  // held.
  auto* target = new Recorder(&calls);
  auto kept = std::make_shared<int>(3);
  HVXBase::GetUILoopProxy()->PostTask(HVX_FROM_HERE("tests/hvx_base"),
                                      HVXBase::Bind(&Recorder::Keep, HVXBase::Unretained(target), kept));
  HVXBase::Closure held = HVXBase::Bind(&Recorder::Hit, HVXBase::Unretained(target), 4);
  delete target;
  plat::MainLoop::main().runUntilIdle();
  // The held closure was never in the queue, so dropping calls to a gone target has to work in Run
  // itself and not just in the loop.
  held.Run();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(kept.use_count(), 1) << "the dropped closure's arguments are gone";
}

TEST_F(ClosureTest, ArgumentsAreCopiedAtBindingAndFreedAfterTheRun) {
  std::vector<Call> calls;
  Recorder target(&calls);
  std::vector<std::string> names{"anna", "ben"};
  auto kept = std::make_shared<int>(5);
  HVXBase::GetUILoopProxy()->PostTask(HVX_FROM_HERE("tests/hvx_base"),
                                      HVXBase::Bind(&Recorder::Names, HVXBase::Unretained(&target), names));
  HVXBase::GetUILoopProxy()->PostTask(HVX_FROM_HERE("tests/hvx_base"),
                                      HVXBase::Bind(&Recorder::Keep, HVXBase::Unretained(&target), kept));
  // Changed after binding but before the run: "anna" must still arrive, because the closure
  // carries its own copy of the names.
  names[0] = "changed";
  // One reference is the local one and the other is in the queued closure.
  EXPECT_EQ(kept.use_count(), 2) << "the queued closure holds its copy";
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].what, "anna");
  EXPECT_EQ(calls[1].what, "ben");
  EXPECT_EQ(calls[2].number, 5);
  EXPECT_EQ(kept.use_count(), 1) << "released once the closure ran";
}

TEST_F(ClosureTest, CopiesOfAClosureShareOneBindState) {
  std::vector<Call> calls;
  Recorder target(&calls);
  HVXBase::Closure first = HVXBase::Bind(&Recorder::Hit, HVXBase::Unretained(&target), 1);
  ASSERT_FALSE(first.is_null());
  EXPECT_EQ(first.bind_state()->RefCountForTesting(), 1);
  {
    HVXBase::Closure second = first;
    EXPECT_EQ(second.bind_state(), first.bind_state());
    // Copying adds a reference and not a second state: 1 becomes 2, then 1 again when the inner
    // scope ends.
    EXPECT_EQ(first.bind_state()->RefCountForTesting(), 2);
    second.Run();
  }
  EXPECT_EQ(first.bind_state()->RefCountForTesting(), 1);
  // The shared state was already run once through the copy. Running does not use it up, so this
  // makes the second call.
  first.Run();
  EXPECT_EQ(calls.size(), 2u);
  first.Reset();
  EXPECT_TRUE(first.is_null());
  first.Run();
  EXPECT_EQ(calls.size(), 2u) << "a null closure runs nothing";
}

TEST_F(ClosureTest, TheLocationNamesThePostingStatement) {
  // The macro must stay on the very next line, or the expected number no longer fits.
  const int line = __LINE__ + 1;
  const HVXBase::Location here = HVX_FROM_HERE("tests/hvx_base");
  EXPECT_STREQ(here.file_name, "tests/hvx_base");
  // TEST_F puts the test's code into a method named TestBody, which is the function name seen
  // here.
  EXPECT_STREQ(here.function_name, "TestBody");
  EXPECT_EQ(here.line_number, line);
  EXPECT_NE(here.program_counter, nullptr);
}

TEST_F(ClosureTest, TheMainThreadIsTheOneThatFirstAskedForTheProxy) {
  EXPECT_EQ(HVXBase::GetUILoopProxy(), HVXBase::GetUILoopProxy());
  EXPECT_EQ(HVXBase::GetUILoopProxy()->MainThreadId(), xpthread_selfid());
  EXPECT_TRUE(HVXBase::IsMainThread());
  // Starts as true, so the false checked below can only have been written by the worker, which is
  // joined before the read.
  bool workerIsMain = true;
  std::thread([&] { workerIsMain = HVXBase::IsMainThread(); }).join();
  EXPECT_FALSE(workerIsMain);
}

}  // namespace
}  // namespace avclienttest
