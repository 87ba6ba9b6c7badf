// The socket loop at process exit: it must have left libuv before the
// libraries' own clean-up tears libuv's worker threads down. Each case runs
// in a fresh child process, which exits for real.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/net/SocketLoop.h"

namespace {

using plat::net::SocketLoop;

// Exit codes of the child's check, run as an exit handler.
constexpr int kLoopStopped = 7;
constexpr int kLoopStillRan = 8;

bool RunsOnTheLoop() {
  bool ran = false;
  SocketLoop::shared().sync([&](uv_loop_t*) { ran = true; });
  return ran;
}

// Registered before the loop exists, so it runs after the loop's own exit
// handler and before the libraries' clean-up.
void CheckTheLoopHasStopped() {
  bool posted = false;
  SocketLoop::shared().post([&](uv_loop_t*) { posted = true; });
  const bool ran = RunsOnTheLoop();
  std::_Exit(!ran && !posted ? kLoopStopped : kLoopStillRan);
}

TEST(SocketLoopExitTest, ExitStopsTheLoopBeforeTheLibrariesCleanUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(&CheckTheLoopHasStopped);
        if (!RunsOnTheLoop()) std::_Exit(1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(kLoopStopped), "");
}

}  // namespace
