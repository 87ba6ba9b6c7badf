#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "imkit/DrxSDK/source/DrxSafeRunloop.h"
#include "platform/Thread.h"

namespace {

// How many threads of this process carry `name` for the system.
int ThreadsNamed(const std::string& name) {
  int count = 0;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string value;
    std::getline(comm, value);
    if (value == name) ++count;
  }
  closedir(dir);
  return count;
}

std::string NameOfThreadRunning(plat::Thread* thread) {
  std::string name;
  thread->perform([&] { name = plat::Thread::currentName(); }, true);
  return name;
}

TEST(DrxRunloop, SharedInstanceHasExactlyOneNamedThread) {
  DrxRunloop& first = DrxRunloop::instance();
  DrxRunloop& second = DrxRunloop::instance();
  EXPECT_EQ(&first, &second);
  DrxSafeRunloop& safe = DrxSafeRunloop::instance();
  EXPECT_EQ(&safe, &DrxSafeRunloop::instance());

  EXPECT_EQ(first.getThreadName(), "drxthread");
  EXPECT_EQ(safe.getThreadName(), "drxsafethread");
  EXPECT_EQ(NameOfThreadRunning(first.thread()), "drxthread");
  EXPECT_EQ(NameOfThreadRunning(safe.thread()), "drxsafethread");
  EXPECT_EQ(ThreadsNamed("drxthread"), 1);
  EXPECT_EQ(ThreadsNamed("drxsafethread"), 1);
  first.start();  // a second start makes no second thread
  EXPECT_EQ(ThreadsNamed("drxthread"), 1);
  EXPECT_NE(first.loop(), nullptr);
  EXPECT_FALSE(first.isTerminal());
}

TEST(DrxRunloop, CallQueuedRightAfterCreationRunsOnTheThread) {
  // Queued at once, possibly before the thread has reached its loop.
  std::string ranOn;
  DrxRunloop::instance().thread()->perform([&] { ranOn = plat::Thread::currentName(); }, true);
  EXPECT_EQ(ranOn, "drxthread");
  std::string safeRanOn;
  DrxSafeRunloop::instance().thread()->perform(
      [&] { safeRanOn = plat::Thread::currentName(); }, true);
  EXPECT_EQ(safeRanOn, "drxsafethread");
}

TEST(DrxRunloop, CallsRunInTheOrderTheyWereQueued) {
  std::vector<int> order;
  plat::Thread* thread = DrxRunloop::instance().thread();
  for (int i = 0; i < 200; ++i) thread->perform([&order, i] { order.push_back(i); }, false);
  thread->perform([] {}, true);
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[size_t(i)], i);
}

TEST(DrxRunloop, TerminalFlagEndsTheLoopAfterItsCurrentPass) {
  // A loop of its own, so that the shared network thread keeps running.
  DrxRunloop runloop;
  bool served = false;
  runloop.thread()->perform([&] { served = true; }, true);
  EXPECT_TRUE(served) << "the loop serves calls until the flag is set";
  EXPECT_FALSE(runloop.thread()->isFinished());

  // Set during a pass, the flag ends the loop when that pass is over.
  runloop.thread()->perform([&] { runloop.setIsTerminal(true); }, false);
  runloop.thread()->join();
  EXPECT_TRUE(runloop.thread()->isFinished());
}

}  // namespace
