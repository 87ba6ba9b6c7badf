// The data observer: its taps between the application and the engine's
// signals, and the order of its tear-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace kavo_observer_test {

using Step = CKAVODataObserver::TearDownStep;

// Stands for the engine: the signal it sends captured blocks with, and the
// slot that hears fed samples.
class FakeEngine : public sigslot::has_slots<sigslot::multi_threaded_local> {
 public:
  void OnFeed(int tap, int count) { feeds.push_back({tap, count}); }
  CKAVODataObserver::EngineDataSignal captured;
  std::vector<std::pair<int, int>> feeds;
};

TEST(KAVODataObserverTest, TapsCarrySamplesBothWaysForTheirMembers) {
  FakeEngine engine;
  CKAVODataObserver observer(16);
  observer.ConnectEngine(engine.captured);
  observer.SignalFeedData.connect(&engine, &FakeEngine::OnFeed);

  // Application to engine.
  const std::vector<int16_t> fed = {1, 2, 3};
  EXPECT_EQ(observer.PushData(2, fed.data(), 3), 3);
  ASSERT_EQ(engine.feeds.size(), 1u);
  EXPECT_EQ(engine.feeds[0], std::make_pair(2, 3));
  std::vector<int16_t> out(16, 0);
  EXPECT_EQ(observer.ReadFeed(2, out.data(), 16), 3);
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 3), fed);

  // Engine to application, restricted to the tap's members once it has any.
  const std::vector<int16_t> block = {7, 8};
  engine.captured.emit(5, 0x100000002ull, block.data(), 2);
  EXPECT_EQ(observer.PullData(5, out.data(), 16), 2);
  observer.LockTap(5);
  observer.GetUinList(5)->AddUin64(0x300000004ull);
  observer.UnlockTap(5);
  engine.captured.emit(5, 0x100000002ull, block.data(), 2);  // not a member of the tap
  EXPECT_EQ(observer.PullData(5, out.data(), 16), 0);
  engine.captured.emit(5, 0x300000004ull, block.data(), 2);
  EXPECT_EQ(observer.PullData(5, out.data(), 16), 2);
  EXPECT_EQ(observer.PullData(4, out.data(), 16), 0);  // another tap heard nothing

  EXPECT_EQ(observer.PushData(8, fed.data(), 3), -1);
  EXPECT_EQ(observer.PullData(-1, out.data(), 3), -1);
  EXPECT_EQ(observer.GetUinList(8), nullptr);
}

struct Seen {
  Step step;
  int tap;
  bool threadRunning;
  size_t engineConnections;
  size_t engineSenders;
};

TEST(KAVODataObserverTest, TearsDownTapsLastToFirstThenSignalsThenTheThread) {
  plat::ConsoleLog::Capture log;
  FakeEngine engine;
  std::vector<Seen> seen;
  {
    auto* observer = new CKAVODataObserver(8);
    observer->ConnectEngine(engine.captured);
    observer->SignalFeedData.connect(&engine, &FakeEngine::OnFeed);
    ASSERT_TRUE(observer->IsThreadRunning());
    observer->SetTearDownProbe([&seen, &engine, observer](Step step, int tap) {
      seen.push_back(Seen{step, tap, observer->IsThreadRunning(), engine.captured.connection_count(),
                          engine.sender_count()});
      // Once the tear-down has begun, calls are turned away.
      const int16_t s = 1;
      int16_t d = 0;
      EXPECT_EQ(observer->PushData(0, &s, 1), -1);
      EXPECT_EQ(observer->PullData(0, &d, 1), -1);
    });
    delete observer;
  }
  EXPECT_TRUE(kavo_log_test::KavoLogged(log, "CKAVODataObserver::~CKAVODataObserver"));

  ASSERT_EQ(seen.size(), 11u);
  EXPECT_EQ(seen[0].step, Step::kLogged);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(seen[1 + static_cast<size_t>(i)].step, Step::kTapFreed);
    EXPECT_EQ(seen[1 + static_cast<size_t>(i)].tap, 7 - i);
  }
  // Until the taps are gone the engine is still connected both ways.
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(seen[i].engineConnections, 1u);
    EXPECT_EQ(seen[i].engineSenders, 1u);
    EXPECT_TRUE(seen[i].threadRunning);
  }
  EXPECT_EQ(seen[9].step, Step::kSignalsDisconnected);
  EXPECT_EQ(seen[9].engineConnections, 0u);
  EXPECT_EQ(seen[9].engineSenders, 0u);
  EXPECT_TRUE(seen[9].threadRunning);  // the thread is the last to go
  EXPECT_EQ(seen[10].step, Step::kThreadJoined);
  EXPECT_FALSE(seen[10].threadRunning);

  // The engine's signal no longer reaches the observer.
  const int16_t block[2] = {1, 2};
  engine.captured.emit(0, 1, block, 2);
  EXPECT_EQ(engine.captured.connection_count(), 0u);
}

}  // namespace kavo_observer_test
