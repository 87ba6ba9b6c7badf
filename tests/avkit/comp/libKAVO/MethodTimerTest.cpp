/*
 * Checks that a timer derives its method and target names from a function signature and logs the
 * elapsed time when it goes out of scope. A manual clock makes the time exact, so the log can be
 * compared as text.
 */
#include "avkit/comp/libKAVO/CMethodTimer.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace method_timer_test {

TEST(MethodTimerTest, LogsMethodTargetAndElapsedMilliseconds) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  plat::ConsoleLog::Capture log;
  {
    // The inner block ends the timer's life before the log is read; the 25 ms the clock is moved
    // forward inside it become the logged figure.
    CMethodTimer timer(__FILE__, __LINE__, "virtual int CEngine::SetAudioRoute(KavoiOSAudioRoute)", nullptr);
    EXPECT_EQ("CEngine::SetAudioRoute", timer.Method());
    EXPECT_EQ("SetAudioRoute", timer.Target());
    clock->advance(plat::millis(25));
  }
  ASSERT_EQ(1u, log.messages().size());
  EXPECT_EQ("[Method - CEngine::SetAudioRoute] [Target - SetAudioRoute] -- 25 (MS).", kavo_log_test::KavoMessages(log)[0]);
}

// The method loses its return type and argument list. Without a given target, the target is the
// part after "::", or the whole method name if there is none; a given one such as "AudioUnit"
// replaces it. A signature with neither spaces nor brackets is kept whole.
TEST(MethodTimerTest, MethodAndTargetFromTheSignature) {
  plat::ConsoleLog::Capture log;
  const struct {
    const char* signature;
    const char* target;
    const char* method;
    const char* wantTarget;
  } cases[] = {
      {"virtual int CEngine::InitEngine()", nullptr, "CEngine::InitEngine", "InitEngine"},
      {"virtual int CEngine::InitEngine()", "", "CEngine::InitEngine", "InitEngine"},
      {"int CAudUnit::Start(int, bool)", "AudioUnit", "CAudUnit::Start", "AudioUnit"},
      {"int main()", nullptr, "main", "main"},
      {"Plain", nullptr, "Plain", "Plain"},
  };
  for (const auto& c : cases) {
    CMethodTimer timer("file.cpp", 1, c.signature, c.target);
    EXPECT_EQ(c.method, timer.Method()) << c.signature;
    EXPECT_EQ(c.wantTarget, timer.Target()) << c.signature;
  }
}

}  // namespace method_timer_test
