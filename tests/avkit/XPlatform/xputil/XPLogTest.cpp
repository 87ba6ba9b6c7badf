// The xp log's line format, threshold and cut.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "platform/Clock.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"

namespace xplog_test {

// Every line's date in UTC, at the manual clock's start
// (2026-01-01 00:00:00, monotonic one hour).
class XPLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string, because the setenv below may invalidate the pointer that getenv
    // returned.
    if (const char* tz = getenv("TZ")) savedTz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    // A TZ that was not set before is unset again, which is not the same as setting it empty.
    // tzset then makes the C library read the restored value.
    if (savedTz_) setenv("TZ", savedTz_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::optional<std::string> savedTz_;
  // Declared before scoped_, which is initialised from it and destroyed first.
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped_{clock_};
};

// Counts the calls, so a test can tell that a line was dropped before any of it was formed.
std::atomic<int> clockCalls{0};
int64_t serverClock() {
  ++clockCalls;
  return 1767229200;  // 01:00:00
}

TEST_F(XPLogTest, FormsTheLineInItsOrder) {
  xptest::LogCapture log;
  uint64_t id = 0;
  // The line is written on its own thread, so the name "worker" does not stay on the main test
  // thread.
  std::thread named([&] {
    xpthread_setname("worker");
    id = xpthread_selfid();
    xplog_print(XPLOG_ERROR, "task", 42, "hello %d", 7);
  });
  named.join();
  const auto lines = log.all();
  ASSERT_EQ(lines.size(), 1u);
  const std::string expected =
      "[2026-01-01 00:00:00][3600000][error   ][worker:" + std::to_string(id) + "][task:42]: hello 7";
  EXPECT_EQ(lines[0].text, expected);
  EXPECT_EQ(lines[0].message(), "hello 7");
  EXPECT_EQ(lines[0].level, XPLOG_ERROR);
  EXPECT_EQ(lines[0].module, "task");
  EXPECT_EQ(lines[0].line, 42);
}

TEST_F(XPLogTest, AClockCallbackAddsASecondTimeAndUnnamedThreadsSaySo) {
  xptest::LogCapture log;
  xplog_setclock(serverClock);
  // Moves the date to second 02 and the tick count from 3600000 to 3602500. The callback's time is
  // its own and stays at 01:00:00.
  clock_->advance(plat::millis(2500));
  uint64_t id = 0;
  std::thread unnamed([&] {
    id = xpthread_selfid();
    xplog_print(XPLOG_NOTICE, "Timer", 9, "tick");
  });
  unnamed.join();
  const auto lines = log.all();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "[2026-01-01 00:00:02][2026-01-01 01:00:00][3602500][notice  ][unnamed thread:" +
                               std::to_string(id) + "][Timer:9]: tick");
}

TEST_F(XPLogTest, EachLevelHasItsName) {
  xptest::LogCapture log;
  const char* names[] = {"[important   ]", "[error   ]", "[warning ]", "[notice  ]", "[debug   ]"};
  for (int level = 0; level <= 4; ++level) xplog_print(level, "m", 1, "x");
  const auto lines = log.all();
  ASSERT_EQ(lines.size(), 5u);
  // Position 30 follows the date field of 21 characters and "[3600000]" with 9.
  for (int level = 0; level <= 4; ++level)
    EXPECT_EQ(lines[level].text.substr(30, std::string(names[level]).size()), names[level]);
}

TEST_F(XPLogTest, LinesPastTheThresholdOrWithoutASinkAreNotFormed) {
  // The counter is global, so calls made by earlier tests are cleared first.
  clockCalls = 0;
  xplog_setclock(serverClock);
  // No sink: not even the clock is asked.
  xplog_print(XPLOG_IMPORTANT, "m", 1, "dropped");
  EXPECT_EQ(clockCalls.load(), 0);
  {
    xptest::LogCapture log;
    xplog_setclock(serverClock);
    EXPECT_EQ(xplog_getthreshold(), 4);
    // Level 5 lies past the default threshold of 4; the unchanged counter shows that the clock was
    // not asked for it.
    xplog_print(5, "m", 1, "five");
    EXPECT_EQ(clockCalls.load(), 0);
    xplog_print(4, "m", 1, "four");
    // The threshold is inclusive: with 1, level 2 is dropped and level 1 is kept.
    xplog_setthreshold(1);
    xplog_print(2, "m", 1, "two");
    xplog_print(1, "m", 1, "one");
    const auto lines = log.all();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message(), "four");
    EXPECT_EQ(lines[1].message(), "one");
  }
  xplog_setclock(nullptr);
}

// The length of the complete UTF-8 characters at the start of `s`.
bool wholeUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The first byte gives the length. A continuation byte (0x80 to 0xBF) in this place gives 0
    // and is refused.
    const size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    // Also catches a character cut at the end: "\xE4\xB8" needs 3 bytes and has 2.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

TEST_F(XPLogTest, ALongMessageIsCutAtACharacterAndEndsInDots) {
  xptest::LogCapture log;
  const std::string characters[] = {"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"};
  // Every offset of the cut inside a character of each width.
  for (const std::string& character : characters) {
    // Shifts the text by 0 to 3 bytes, so the cut meets every position inside a character of up to
    // four bytes.
    for (size_t lead = 0; lead < 4; ++lead) {
      log.clear();
      std::string message(lead, 'p');
      while (message.size() < 20000) message += character;
      xplog_print(XPLOG_DEBUG, "Http", 7, "%s", message.c_str());
      const auto lines = log.all();
      ASSERT_EQ(lines.size(), 1u);
      const std::string& text = lines[0].text;
      // With three bytes for the dots, at most 10240 remain for the text before them. The lower
      // bound shows that the cut gives up just a few bytes to reach a character's edge.
      EXPECT_LE(text.size(), 10243u);
      EXPECT_GT(text.size(), 10230u);
      ASSERT_EQ(text.substr(text.size() - 3), "...");
      const std::string kept = lines[0].message().substr(0, lines[0].message().size() - 3);
      EXPECT_TRUE(wholeUtf8(kept)) << character.size() << " " << lead;
      // What is kept must be an unchanged beginning of the message, not merely valid text.
      EXPECT_EQ(kept, message.substr(0, kept.size()));
    }
  }
}

}  // namespace xplog_test
