#include "avkit/platform_client/AVGSDK/Common/AVGThreadModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>


namespace avgthreadmodel_test {

// A worker that waits on its event until told to stop, counting its runs
// and its wake-ups.
class CountingWorker : public CAVGThreadModel {
 public:
  ~CountingWorker() override { StopThread(); }

  bool waitForRuns(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return runs_ >= count; });
  }
  int runs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return runs_;
  }
  std::atomic<int> endings{0};
  std::atomic<int> wakeups{0};

 protected:
  void ThreadProc() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++runs_;
    }
    changed_.notify_all();
    // The event keeps its signal until a waiter takes it, so the first
    // wait ends only through the event, whenever StopThread sets it.
    do {
      if (xpevent_wait(m_hThreadEvent) == 0) ++wakeups;
    } while (m_uRunning);
    ++endings;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int runs_ = 0;
};

TEST(AVGThreadModelTest, StartTwiceRunsOneThreadAndStopWakesItThroughItsEvent) {
  // The worker waits without limit: only its event ends the wait.
  CountingWorker worker;
  ASSERT_TRUE(worker.StartThread());
  ASSERT_TRUE(worker.StartThread());
  ASSERT_TRUE(worker.waitForRuns(1));

  EXPECT_TRUE(worker.StopThread());
  // StopThread waited for the thread to end.
  EXPECT_EQ(worker.endings.load(), 1);
  EXPECT_EQ(worker.wakeups.load(), 1);
  EXPECT_EQ(worker.runs(), 1);

  EXPECT_TRUE(worker.StopThread());
  EXPECT_EQ(worker.endings.load(), 1);

  // A stopped model starts again with a fresh thread.
  ASSERT_TRUE(worker.StartThread());
  ASSERT_TRUE(worker.waitForRuns(2));
  EXPECT_TRUE(worker.StopThread());
  EXPECT_EQ(worker.endings.load(), 2);
}

TEST(AVGThreadModelTest, StopWithoutAThreadAnswersTrue) {
  CountingWorker worker;
  EXPECT_TRUE(worker.StopThread());
  EXPECT_EQ(worker.runs(), 0);
}

}  // namespace avgthreadmodel_test
