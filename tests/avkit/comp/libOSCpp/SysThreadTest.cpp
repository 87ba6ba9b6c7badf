// The engine's thread base: start, stop request, join.
#include <gtest/gtest.h>

#include <atomic>

#include "avkit/comp/libOSCpp/CSysThread.h"

namespace sys_thread_test {

class WaitingThread : public CSysThread {
 public:
  ~WaitingThread() override { StopThread(); }
  std::atomic<int> passes{0};

 protected:
  void ThreadProc() override {
    while (!WaitForStop(60000)) passes.fetch_add(1);
  }
};

TEST(SysThreadTest, RunsUntilAskedToStopAndIsJoined) {
  WaitingThread thread;
  EXPECT_FALSE(thread.IsThreadRunning());
  ASSERT_TRUE(thread.StartThread());
  EXPECT_TRUE(thread.IsThreadRunning());
  EXPECT_FALSE(thread.StartThread());  // one thread at a time
  // The stop request wakes the wait at once; the long wait never ran out.
  thread.StopThread();
  EXPECT_FALSE(thread.IsThreadRunning());
  EXPECT_EQ(thread.passes.load(), 0);
  thread.StopThread();  // nothing left to stop
  // A stopped thread can start again.
  ASSERT_TRUE(thread.StartThread());
  thread.StopThread();
  EXPECT_FALSE(thread.IsThreadRunning());
}

}  // namespace sys_thread_test
