/*
 * Checks TimeUtil's relative and formatted date texts, its delayed calls and its repeating timer.
 * The fixture sets the language to English after the base set-up, and most text tests give a
 * moment as seconds before the fixed start time. The timer tests move the clock to just short of a
 * due time, let the background queue and the main loop run dry, and only then add the last
 * millisecond, so that an early call and a missing one both fail.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/core/TimeUtil.h"
#include "tests/app/core/AppTestSupport.h"

namespace {

using apptest::AppTest;
using apptest::kStartUnixSeconds;

class TimeUtilTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("en"), kUserLanguageKey);
    LangUtil::initUserLanguage();
  }
  static std::string msAgo(int64_t seconds) {
    // A negative argument gives a moment after the start time, which the -3600 row below uses.
    return std::to_string((kStartUnixSeconds - seconds) * 1000);
  }
};

struct RelativeCase {
  int64_t secondsAgo;
  const char* text;
};

// Neighbouring rows bracket each change of form: 239 s is still "just now" and 240 s counts
// minutes, 3599 s is 59 minutes and 3600 s an hour, and six hours back switches to the clock time.
// Ten hours back is midnight and still today; one second more falls on 03-13 and brings the date.
TEST_F(TimeUtilTest, RelativeTimesOnTheServerClock) {
  // Now is 2026-03-14 10:00:00 in Asia/Shanghai.
  const RelativeCase cases[] = {
      {0, "just now"},
      {3 * 60 + 59, "just now"},
      {4 * 60, "4 minutes ago"},
      {59 * 60 + 59, "59 minutes ago"},
      {60 * 60, "1 hours ago"},
      {5 * 3600 + 59 * 60, "5 hours ago"},
      {6 * 3600, "04:00"},
      {10 * 3600, "00:00"},
      {10 * 3600 + 1, "03-13 23:59"},
      {40 * 86400, "02-02 10:00"},
      {-3600, "just now"},
  };
  for (const RelativeCase& c : cases) {
    EXPECT_EQ(TimeUtil::getDateStr1ByTimestamp(msAgo(c.secondsAgo)), c.text) << c.secondsAgo;
  }
}

TEST_F(TimeUtilTest, RelativeTextsComeFromTheCurrentLanguage) {
  // The switch comes after the fixture chose English, so a text kept from set-up would fail here.
  LangUtil::setUserlanguage("zh-Hans");
  EXPECT_EQ(TimeUtil::getDateStr1ByTimestamp(msAgo(10 * 60)), "10分钟前");
  EXPECT_EQ(TimeUtil::getDateStr1ByTimestamp(msAgo(60)), "刚刚");
}

TEST_F(TimeUtilTest, DayOrDayAndTime) {
  EXPECT_EQ(TimeUtil::getMyDateTimestamp(msAgo(9 * 3600)), "01:00");
  EXPECT_EQ(TimeUtil::getMyDateTimestamp(msAgo(11 * 3600)), "03-13 23:00");
}

TEST_F(TimeUtilTest, TimestampsAndDateTexts) {
  // 10:00 in Asia/Shanghai is 02:00 UTC, that is 1493604000 s, and three more digits for the
  // milliseconds.
  EXPECT_EQ(TimeUtil::getTimestamptrWithTimes("2017-05-01 10:00", "yyyy-MM-dd HH:mm"),
            "1493604000000");
  EXPECT_EQ(TimeUtil::getTimestamptrWithTimes("May the first", "yyyy-MM-dd HH:mm"), "0000");
  EXPECT_EQ(TimeUtil::getTimestrWithTimestamp("1773453600000", "yyyy-MM-dd HH:mm:ss"),
            "2026-03-14 10:00:00");
  EXPECT_EQ(TimeUtil::getTimestrWithTimestamp("1773453600999", "HH:mm:ss.SSS"), "10:00:00.999");
  // 61000 ms after 10:00:00.123 is 10:01:01.123, hence 1 for both minute and second.
  const plat::DateComponents parts = TimeUtil::getDateInfoByTimestamp(1773453600123.0 + 61000);
  EXPECT_EQ(parts.year, 2026);
  EXPECT_EQ(parts.month, 3);
  EXPECT_EQ(parts.day, 14);
  EXPECT_EQ(parts.hour, 10);
  EXPECT_EQ(parts.minute, 1);
  EXPECT_EQ(parts.second, 1);
}

TEST_F(TimeUtilTest, DelayedCallRunsOnTheMainLoopNeverEarly) {
  std::atomic<int> runs{0};
  bool onMain = false;
  TimeUtil::delayCall(1.5f, [&] {
    // Recorded before the counter goes up, so the value is there once runs reads 1.
    onMain = plat::isMainThread();
    ++runs;
  });
  clock_->advance(std::chrono::milliseconds(1499));
  // Draining the queue hands a due call to the main loop, which then runs it; without these rounds
  // a call made too early could go unnoticed.
  for (int i = 0; i < 20; ++i) {
    plat::WorkQueue::global().drain();
    plat::MainLoop::main().runUntilIdle();
  }
  EXPECT_EQ(runs.load(), 0) << "1.499 s is before the delay";
  clock_->advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(pumpUntil([&] { return runs.load() == 1; }));
  EXPECT_TRUE(onMain);
}

TEST_F(TimeUtilTest, ZeroDelayRunsAfterTheCurrentMainLoopWork) {
  std::vector<int> order;
  // Registered first but expected second: even a zero delay must not run inside delayCall.
  TimeUtil::delayCall(0, [&] { order.push_back(2); });
  order.push_back(1);
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(TimeUtilTest, IntervalFiresEverySecondWhateverItIsGivenUntilCancelled) {
  std::atomic<int> fired{0};
  // The 5 does not change the pace: the timer fires at once and then after each second.
  auto timer = TimeUtil::interval(5, [&] { ++fired; });
  ASSERT_TRUE(pumpUntil([&] { return fired.load() == 1; })) << "the first firing is now";
  for (int second = 1; second <= 3; ++second) {
    clock_->advance(std::chrono::milliseconds(999));
    for (int i = 0; i < 20; ++i) {
      plat::WorkQueue::global().drain();
      plat::MainLoop::main().runUntilIdle();
    }
    EXPECT_EQ(fired.load(), second) << "not before the second is over";
    clock_->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(pumpUntil([&] { return fired.load() == second + 1; }));
  }
  TimeUtil::cancleTimer(timer);
  // A live timer would fire again in these five seconds; the count stays at 4, the first firing
  // plus three.
  clock_->advanceSeconds(5);
  for (int i = 0; i < 50; ++i) {
    plat::WorkQueue::global().drain();
    plat::MainLoop::main().runUntilIdle();
  }
  EXPECT_EQ(fired.load(), 4);
  EXPECT_EQ(&TimeUtil::sharedInstance(), &TimeUtil::sharedInstance());
}

}  // namespace
