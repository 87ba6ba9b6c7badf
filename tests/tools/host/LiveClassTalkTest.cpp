// The talk of a live class on a manual clock: a line every interval, the
// lines in turn and over again, nothing said while the class is not live
// (the line waits for the next live turn), and a line the room did not
// take said again at the next turn.
#include "tools/host/LiveClassTalk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace host {
namespace {

class LiveClassTalkTest : public ::testing::Test {
 protected:
  struct Said {
    std::string sender;
    std::string text;
    plat::MonoTime at;
  };

  std::unique_ptr<LiveClassTalk> makeTalk() {
    return std::make_unique<LiveClassTalk>(
        std::vector<LiveClassTalk::Line>{{"teacher", "one"}, {"pupil", "two"}}, plat::seconds(30),
        [this] {
          std::lock_guard<std::mutex> lock(mutex_);
          ++turns_;
          // The turn's time: the test moves the clock on once it has seen
          // the turn begin.
          turnAt_ = clock_->monotonicNow() - start_;
          changed_.notify_all();
          return live_.load();
        },
        [this](const LiveClassTalk::Line& line) {
          std::lock_guard<std::mutex> lock(mutex_);
          if (refuse_) return false;
          said_.push_back({line.senderIdentifier, line.text, turnAt_});
          changed_.notify_all();
          return true;
        });
  }
  // Moves the clock on by one interval and waits for the turn it brings,
  // and for its line when the class is live.
  bool nextTurn() {
    int before;
    size_t saidBefore;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      before = turns_;
      saidBefore = said_.size();
    }
    const bool live = live_;
    clock_->advance(plat::seconds(30));
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60),
                             [&] { return turns_ > before && (!live || said_.size() > saidBefore); });
  }
  std::vector<Said> said() {
    std::lock_guard<std::mutex> lock(mutex_);
    return said_;
  }

  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scopedClock_{clock_};
  const plat::MonoTime start_ = clock_->monotonicNow();
  std::mutex mutex_;
  std::condition_variable changed_;
  int turns_ = 0;
  plat::MonoTime turnAt_{};
  bool refuse_ = false;
  std::atomic<bool> live_{true};
  std::vector<Said> said_;
};

TEST_F(LiveClassTalkTest, ALineEveryIntervalInTurnAndOverAgainWhileTheClassIsLive) {
  auto talk = makeTalk();
  talk->start();
  for (int turn = 0; turn < 3; ++turn) ASSERT_TRUE(nextTurn()) << turn;
  live_ = false;
  ASSERT_TRUE(nextTurn()) << "the ended class's turn";
  live_ = true;
  ASSERT_TRUE(nextTurn()) << "live again";

  const std::vector<Said> lines = said();
  ASSERT_EQ(lines.size(), 4u) << "nothing said in the turn that found the class not live";
  const struct {
    const char* sender;
    const char* text;
    double at;
  } expected[] = {{"teacher", "one", 30}, {"pupil", "two", 60}, {"teacher", "one", 90}, {"pupil", "two", 150}};
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].sender, expected[i].sender);
    EXPECT_EQ(lines[i].text, expected[i].text);
    EXPECT_EQ(lines[i].at, plat::seconds(expected[i].at));
  }
}

TEST_F(LiveClassTalkTest, ALineTheRoomDidNotTakeIsSaidAtTheNextTurn) {
  auto talk = makeTalk();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    refuse_ = true;
  }
  EXPECT_FALSE(talk->takeTurn());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    refuse_ = false;
  }
  const auto first = talk->takeTurn();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, "one");
  const auto second = talk->takeTurn();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text, "two");
  live_ = false;
  EXPECT_FALSE(talk->takeTurn());
  EXPECT_EQ(said().size(), 2u);
}

}  // namespace
}  // namespace host
