#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/VrtThreadModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoPacketTestSupport.h"

namespace vrtthread_test {

constexpr auto kWaitLimit = std::chrono::seconds(10);

struct Handled {
  std::string text;
  uint32_t length;
  uint32_t word2, word1, word3;
};

// The owner of a worker: records what its handler is given.
class Recorder {
 public:
  void OnItem(uint8_t* data, uint32_t length, uint32_t word2, uint32_t word1, uint32_t word3) {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back({std::string(reinterpret_cast<char*>(data), length), length, word2, word1, word3});
    changed_.notify_all();
  }
  // The items once `n` have been handled (bounded wait).
  std::vector<Handled> waitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, kWaitLimit, [&] { return items_.size() >= n; });
    return items_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Handled> items_;
};

class VrtWorker : public ::testing::Test {
 protected:
  Recorder recorder_;
  CVrtThreadModel<Recorder> worker_{&recorder_, &Recorder::OnItem};
};

int writeData(CVrtThreadModelBase& worker, const char* text, uint32_t word) {
  return worker.WriteData(text, static_cast<uint32_t>(std::strlen(text)), word, word + 1, word + 2);
}

xp_shared_ptr<CMediaBuffer> ownBuffer(const char* text) {
  const size_t n = std::strlen(text);
  auto* bytes = new uint8_t[n];
  std::memcpy(bytes, text, n);
  return xp_shared_ptr<CMediaBuffer>(new CAutoFreeMediaBuffer(bytes, static_cast<int32_t>(n)));
}

TEST_F(VrtWorker, ACommandOvertakesQueuedFrames) {
  ASSERT_EQ(writeData(worker_, "frame-1", 10), CVrtThreadModelBase::kWriteQueued);
  ASSERT_EQ(writeData(worker_, "frame-2", 20), CVrtThreadModelBase::kWriteQueued);
  ASSERT_EQ(worker_.WriteCommand("cmd", 3, 7, 8), CVrtThreadModelBase::kWriteQueued);
  ASSERT_EQ(worker_.Start(1, 0), CVrtThreadModelBase::kThreadDone);
  const std::vector<Handled> items = recorder_.waitFor(3);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, "cmd");
  EXPECT_EQ(items[1].text, "frame-1");
  EXPECT_EQ(items[2].text, "frame-2");
  // The handler is given (word 2, word 1, word 3); a command's word 3 is 0.
  EXPECT_EQ(items[0].word1, 7u);
  EXPECT_EQ(items[0].word2, 8u);
  EXPECT_EQ(items[0].word3, 0u);
  EXPECT_EQ(items[1].word1, 10u);
  EXPECT_EQ(items[1].word2, 11u);
  EXPECT_EQ(items[1].word3, 12u);
  EXPECT_EQ(worker_.Stop(500), CVrtThreadModelBase::kThreadDone);
}

TEST_F(VrtWorker, ItemsWrittenWhileRunningAreHandled) {
  ASSERT_EQ(worker_.Start(1, 0), CVrtThreadModelBase::kThreadDone);
  for (int i = 0; i < 5; ++i) {
    const std::string text = "c" + std::to_string(i);
    ASSERT_EQ(worker_.WriteCommand(text.data(), 2, i, 0), CVrtThreadModelBase::kWriteQueued);
    ASSERT_EQ(recorder_.waitFor(static_cast<size_t>(i) + 1).size(), static_cast<size_t>(i) + 1);
  }
  EXPECT_EQ(recorder_.waitFor(5).back().text, "c4");
}

TEST_F(VrtWorker, AThirdBufferDropsTheFirst) {
  ASSERT_EQ(worker_.WriteBuffer(ownBuffer("one"), 3, 1, 0, 0), CVrtThreadModelBase::kWriteQueued);
  ASSERT_EQ(worker_.WriteBuffer(ownBuffer("two"), 3, 2, 0, 0), CVrtThreadModelBase::kWriteQueued);
  ASSERT_EQ(worker_.WriteBuffer(ownBuffer("six"), 3, 3, 0, 0), CVrtThreadModelBase::kWriteQueued);
  EXPECT_EQ(worker_.QueuedData(), 2u);
  EXPECT_EQ(worker_.WriteBuffer(ownBuffer("zero"), 0, 4, 0, 0), CVrtThreadModelBase::kWriteNothing);
  EXPECT_EQ(worker_.WriteBuffer(xp_shared_ptr<CMediaBuffer>(), 3, 4, 0, 0),
            CVrtThreadModelBase::kWriteNothing);
  ASSERT_EQ(worker_.Start(1, 0), CVrtThreadModelBase::kThreadDone);
  const std::vector<Handled> items = recorder_.waitFor(2);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "two");
  EXPECT_EQ(items[1].text, "six");
}

TEST_F(VrtWorker, WriteDataWithEveryBlockInUseDropsTheOldest) {
  ASSERT_EQ(writeData(worker_, "aaaa", 1), CVrtThreadModelBase::kWriteQueued);
  ASSERT_EQ(writeData(worker_, "bbbb", 2), CVrtThreadModelBase::kWriteQueued);
  // Both blocks of the 2-block pool are queued: the oldest gives its block.
  ASSERT_EQ(writeData(worker_, "cccc", 3), CVrtThreadModelBase::kWriteQueued);
  EXPECT_EQ(worker_.QueuedData(), 2u);
  ASSERT_EQ(worker_.Start(1, 0), CVrtThreadModelBase::kThreadDone);
  const std::vector<Handled> items = recorder_.waitFor(2);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "bbbb");
  EXPECT_EQ(items[1].text, "cccc");
}

TEST_F(VrtWorker, WriteDataOfANewLengthEmptiesTheQueue) {
  ASSERT_EQ(writeData(worker_, "aaaa", 1), CVrtThreadModelBase::kWriteQueued);
  ASSERT_EQ(writeData(worker_, "bbbb", 2), CVrtThreadModelBase::kWriteQueued);
  ASSERT_EQ(writeData(worker_, "longer", 3), CVrtThreadModelBase::kWriteQueued);
  EXPECT_EQ(worker_.QueuedData(), 1u);
  EXPECT_EQ(worker_.WriteData(nullptr, 4, 0, 0, 0), CVrtThreadModelBase::kWriteNothing);
  EXPECT_EQ(worker_.WriteData("x", 0, 0, 0, 0), CVrtThreadModelBase::kWriteNothing);
}

TEST_F(VrtWorker, TheCommandPoolHoldsEightBlocks) {
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(worker_.WriteCommand("cmd", 3, i, 0), CVrtThreadModelBase::kWriteQueued) << i;
  }
  EXPECT_EQ(worker_.WriteCommand("cmd", 3, 8, 0), CVrtThreadModelBase::kWriteNoBlock);
  EXPECT_EQ(worker_.QueuedCommands(), 8u);
  EXPECT_EQ(worker_.WriteCommand(nullptr, 3, 0, 0), CVrtThreadModelBase::kWriteNothing);
  EXPECT_EQ(worker_.WriteCommand("cmd", 0, 0, 0), CVrtThreadModelBase::kWriteNothing);
  // A command of another length gets a pool of its own.
  EXPECT_EQ(worker_.WriteCommand("cmd2", 4, 9, 0), CVrtThreadModelBase::kWriteQueued);
  ASSERT_EQ(worker_.Start(1, 0), CVrtThreadModelBase::kThreadDone);
  EXPECT_EQ(recorder_.waitFor(9).size(), 9u);
}

TEST_F(VrtWorker, StartAndStopAreIdempotentAndLogged) {
  videopacket_test::LogCapture log;
  LogWriter::GetInstance()->SetLogLevel(5);
  worker_.SetName(xp::strutf16("decoder"));
  EXPECT_EQ(worker_.Stop(500), CVrtThreadModelBase::kThreadDone);
  EXPECT_FALSE(log.contains("::Stop("));
  ASSERT_EQ(worker_.Start(3, 7), CVrtThreadModelBase::kThreadDone);
  EXPECT_TRUE(worker_.IsRunning());
  EXPECT_EQ(worker_.Priority(), 3u);
  ASSERT_EQ(worker_.Start(3, 7), CVrtThreadModelBase::kThreadDone);
  EXPECT_TRUE(log.contains(":decoder]::Start(3, 7)"));
  EXPECT_EQ(log.count(), 1u);  // one thread, one start line
  EXPECT_EQ(worker_.Stop(500), CVrtThreadModelBase::kThreadDone);
  EXPECT_FALSE(worker_.IsRunning());
  EXPECT_TRUE(log.contains(":decoder]::Stop(500)"));
  EXPECT_EQ(worker_.Stop(500), CVrtThreadModelBase::kThreadDone);
  EXPECT_EQ(log.count(), 2u);
  // A stopped worker starts again and handles what was queued meanwhile.
  ASSERT_EQ(worker_.WriteCommand("again", 5, 0, 0), CVrtThreadModelBase::kWriteQueued);
  ASSERT_EQ(worker_.Start(1, 0), CVrtThreadModelBase::kThreadDone);
  EXPECT_EQ(recorder_.waitFor(1).front().text, "again");
}

struct TickCounter {
  std::mutex mutex;
  std::condition_variable changed;
  int ticks = 0;
  static void OnTick(void* owner) {
    auto* self = static_cast<TickCounter*>(owner);
    std::lock_guard<std::mutex> lock(self->mutex);
    ++self->ticks;
    self->changed.notify_all();
  }
  bool waitFor(int n) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, kWaitLimit, [&] { return ticks >= n; });
  }
};

TEST(VrtPeriodicThreadTest, CallsBackUntilStoppedAndStopCutsTheWait) {
  TickCounter counter;
  CVrtPeriodicThread timer;
  ASSERT_TRUE(timer.Start(&TickCounter::OnTick, &counter, 1));
  EXPECT_TRUE(timer.Start(&TickCounter::OnTick, &counter, 1));
  EXPECT_TRUE(counter.waitFor(3));
  timer.Stop();
  EXPECT_FALSE(timer.IsStarted());
  timer.Stop();

  // A long interval: the first call comes at once, and Stop does not wait
  // for the interval to pass.
  TickCounter slow;
  ASSERT_TRUE(timer.Start(&TickCounter::OnTick, &slow, 600000));
  EXPECT_TRUE(slow.waitFor(1));
  const auto before = std::chrono::steady_clock::now();
  timer.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, kWaitLimit);
  EXPECT_EQ(slow.ticks, 1);
}

}  // namespace vrtthread_test
