/*
 * Checks the two ways a log line can leave the framework: as separate fields to an installed hook
 * or, with no hook, as one joined text on the console. Both are held to a threshold that is set
 * together with the hook, so each test sets its own first, through DrxLogCapture or directly.
 */
#include <gtest/gtest.h>

#include "imkit/DrxSDK/source/DrxLog.h"
#include "platform/ConsoleLog.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"

namespace {

TEST(DrxLog, HookReceivesTheFieldsOfALineWithinTheThreshold) {
  DrxLogCapture capture(5);
  DRX_LOG(1, "@PK", "send seq:%d cmd:%s", 7, "Heartbeat.Alive");
  DRX_LOG(5, "@XX", "detail");
  // Level 5 equals the threshold and passes; 6 is above it, so two of the three lines arrive.
  DRX_LOG(6, "@XX", "dropped above the threshold");
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, 1);
  EXPECT_EQ(lines[0].tag, "@PK");
  EXPECT_EQ(lines[0].text, "send seq:7 cmd:Heartbeat.Alive");
  // The file is named below the framework root, without its extension.
  EXPECT_EQ(lines[0].file, "DrxSDK/source/DrxLogTest");
  EXPECT_EQ(lines[0].function, "TestBody");
  EXPECT_GT(lines[0].line, 0);
  EXPECT_EQ(lines[1].text, "detail");
}

TEST(DrxLog, WithoutHookLinesGoToTheConsoleAtTheStartThreshold) {
  DrxSetLogHook(nullptr, 5);
  EXPECT_EQ(DrxLogThreshold(), 5);
  plat::ConsoleLog::Capture console;
  DrxLog(1, "@NC", "imkit/DrxSDK/source/net/NetworkMgrModule.mm", "Connect", 42, "state:%d", 3);
  DrxLog(6, "@NC", "x.cpp", "f", 1, "not written");
  const auto messages = console.messages();
  ASSERT_EQ(messages.size(), 1u);
  // Tag, path, function, line and text are joined; the path has lost its leading "imkit/" and its
  // ".mm".
  EXPECT_EQ(messages[0], "@NC-DrxSDK/source/net/NetworkMgrModule:Connect:42-state:3");
}

TEST(DrxLog, MethodScopeLogsBeginAndEnd) {
  DrxLogCapture capture(5);
  {
    DrxMethodScope scope(1, __FILE__, "Work", 10, "connect");
  }
  {
    DrxMethodScope quiet(6, __FILE__, "Quiet", 11, "above the threshold");
  }
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].tag, "METHOD");
  EXPECT_EQ(lines[0].text, "METHOD BEGIN! connect");
  EXPECT_EQ(lines[1].text, "METHOD END!");
}

}  // namespace
