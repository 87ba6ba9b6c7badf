/*
 * Checks the shape of console log lines and where they go. Tests read them through a Capture,
 * through a sink of their own, or straight from formatLine, which returns the line as a string.
 * The sink and the default time zone are shared by the whole process, so each test that changes
 * one puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/CalendarTimeZone.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "tests/platform/ForkedChild.h"

namespace plat {
namespace {

TEST(ConsoleLogTest, LineHasTimeStampProcessIdsAndMessage) {
  // 2026-01-01 00:00:00.123 UTC, written in the device's zone.
  auto clock = std::make_shared<ManualClock>(WallTime(std::chrono::milliseconds(1767225600123)));
  // Fixes the time for all three lines, so they can differ only in zone and message.
  ScopedClock scoped(clock);
  TimeZone::setDefaultTimeZone(TimeZone::named("Asia/Shanghai"));
  ConsoleLog::Capture capture;
  ConsoleLog::log("DES加密成功");
  ConsoleLog::logf("writeResult : %d", 1);
  // The zone changes between two lines of one capture, so it has to be looked up for each line and
  // not kept from the first.
  TimeZone::setDefaultTimeZone(TimeZone::named("America/New_York"));
  ConsoleLog::log("west");
  TimeZone::setDefaultTimeZone(std::nullopt);
  ASSERT_EQ(capture.messages(), (std::vector<std::string>{"DES加密成功", "writeResult : 1", "west"}));
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 3u);
  // The milliseconds are written as six digits, .123000. After the zone offset come a name without
  // spaces or brackets, then the process id and the thread id.
  const std::regex form(R"(^2026-01-01 08:00:00\.123000\+0800 [^\[ ]+\[(\d+):(\d+)\] DES加密成功$)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[0], match, form)) << lines[0];
  EXPECT_EQ(std::stol(match[1]), static_cast<long>(::getpid()));
  EXPECT_EQ(lines[2].substr(0, 31), "2025-12-31 19:00:00.123000-0500") << lines[2];
  EXPECT_TRUE(capture.contains("writeResult : 1"));
  // contains compares whole messages, so the start of one is not a match.
  EXPECT_FALSE(capture.contains("writeResult"));
}

TEST(ConsoleLogTest, CaptureRestoresThePreviousSink) {
  std::vector<std::string> outer;
  auto previous = ConsoleLog::setSink(
      [&](std::string_view, std::string_view message) { outer.emplace_back(message); });
  {
    ConsoleLog::Capture inner;
    ConsoleLog::log("inner");
    EXPECT_EQ(inner.messages().size(), 1u);
  }
  ConsoleLog::log("outer");
  // Must come before the test returns, because the sink being replaced refers to the local vector
  // outer.
  ConsoleLog::setSink(std::move(previous));
  EXPECT_EQ(outer, (std::vector<std::string>{"outer"}));
}

TEST(ConsoleLogTest, ASinkThatLogsDoesNotDeadlock) {
  int calls = 0;
  // The inner line must not come back into this sink: calls stays at 1, and a lock held while the
  // sink runs would hang here.
  auto previous = ConsoleLog::setSink([&](std::string_view, std::string_view) {
    ++calls;
    ConsoleLog::log("from inside the sink goes to standard error");
  });
  ConsoleLog::log("once");
  ConsoleLog::setSink(std::move(previous));
  EXPECT_EQ(calls, 1);
}

TEST(ConsoleLogTest, LinesFromManyThreadsArriveWholeAndOneAtATime) {
  ConsoleLog::Capture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) ConsoleLog::logf("thread %d line %d", t, i);
    });
  }
  for (auto& thread : threads) thread.join();
  const auto messages = capture.messages();
  ASSERT_EQ(messages.size(), 800u);
  // Holds the next line number due from each thread. Lines of different threads may mix freely,
  // but within one thread they must count up from 0 without a gap.
  std::vector<int> next(4, 0);
  for (const auto& message : messages) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(message.c_str(), "thread %d line %d", &t, &i), 2) << message;
    EXPECT_EQ(i, next[t]++) << "each thread's lines keep their order";
  }
  // Every line carries its own thread's id: one id a thread, four in all.
  std::map<int, std::set<long>> ids;
  const std::regex form(R"(\[(\d+):(\d+)\] thread (\d+) line)");
  for (const auto& line : capture.lines()) {
    std::smatch match;
    ASSERT_TRUE(std::regex_search(line, match, form)) << line;
    EXPECT_EQ(std::stol(match[1]), static_cast<long>(::getpid()));
    ids[std::stoi(match[3])].insert(std::stol(match[2]));
  }
  std::set<long> all;
  for (const auto& [thread, tids] : ids) {
    EXPECT_EQ(tids.size(), 1u) << "thread " << thread;
    all.insert(tids.begin(), tids.end());
  }
  EXPECT_EQ(all.size(), 4u);
}

TEST(ConsoleLogTest, AForkedChildWritesItsOwnIds) {
  // The parent's thread has written its ids before the fork.
  const std::string before = ConsoleLog::formatLine("parent");
  ASSERT_NE(before.find("[" + std::to_string(::getpid()) + ":"), std::string::npos) << before;
  // Only formatted text comes back from the child: its pid, a newline, then the log line. Ids
  // remembered from the parent's earlier line would show up here as the wrong numbers.
  const auto line = forkedchild::outputOf([] {
    return std::to_string(::getpid()) + "\n" + ConsoleLog::formatLine("child");
  });
  ASSERT_TRUE(line.has_value());
  // The child names its pid, asked of the system, on its first line.
  const auto child = static_cast<pid_t>(std::stol(*line));
  ASSERT_NE(child, ::getpid());
  // The child is the only thread of its process: its thread id is its pid.
  const std::string ids = "[" + std::to_string(child) + ":" + std::to_string(child) + "] child";
  EXPECT_NE(line->find(ids), std::string::npos) << *line;
}

}  // namespace
}  // namespace plat
