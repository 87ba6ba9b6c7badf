// The network threads at process exit: they must have left libuv and
// libcurl before the libraries' own clean-up runs, and work handed to them
// from then on is dropped without touching anything already torn down.
// Each case runs in a fresh child process, which exits for real.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/WorkQueue.h"
#include "platform/net/HttpEngine.h"
#include "platform/net/HttpQueue.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/SocketLoop.h"

namespace {

using plat::net::HttpEngine;
using plat::net::HttpRequest;
using plat::net::SocketLoop;

// Exit codes of the child's checks, run as exit handlers.
constexpr int kStopped = 7;
constexpr int kStillRan = 8;

class NetworkThreadsExitTest : public ::testing::Test {
 protected:
  // A fresh process per case: the checks depend on the order in which exit
  // handlers were registered there.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

bool RunsOnTheSocketLoop() {
  bool ran = false;
  SocketLoop::shared().sync([&](uv_loop_t*) { ran = true; });
  return ran;
}

// Registered before the loop exists, so it runs after the loop's own exit
// handler and before the libraries' clean-up.
void CheckTheSocketLoopHasStopped() {
  bool posted = false;
  SocketLoop::shared().post([&](uv_loop_t*) { posted = true; });
  const bool ran = RunsOnTheSocketLoop();
  std::_Exit(!ran && !posted ? kStopped : kStillRan);
}

TEST_F(NetworkThreadsExitTest, ExitStopsTheSocketLoopBeforeTheLibrariesCleanUp) {
  EXPECT_EXIT(
      {
        std::atexit(&CheckTheSocketLoopHasStopped);
        if (!RunsOnTheSocketLoop()) std::_Exit(1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(kStopped), "");
}

// Runs after the engine's own exit handler, as a thread that outlives exit
// would: the engine is still there and drops the request.
void StartARequestAfterExitBegan() {
  const auto request = HttpRequest::requestWithURL("http://127.0.0.1:9/");
  HttpEngine::shared().start(request, [] {});
  HttpEngine::shared().cancel(request);
  std::_Exit(kStopped);
}

TEST_F(NetworkThreadsExitTest, ARequestHandedToTheHttpEngineAfterExitBeganIsDropped) {
  EXPECT_EXIT(
      {
        std::atexit(&StartARequestAfterExitBegan);
        HttpEngine::shared();
        std::exit(0);
      },
      ::testing::ExitedWithCode(kStopped), "");
  // The same with the engine set up on the global work queue, as the
  // system's start has it.
  EXPECT_EXIT(
      {
        std::atexit(&StartARequestAfterExitBegan);
        plat::net::HttpQueue::prepareInBackground();
        plat::WorkQueue::global().drain();
        std::exit(0);
      },
      ::testing::ExitedWithCode(kStopped), "");
}

// A process that ends right after its start handed the HTTP client's set-up
// to the global work queue (a program that only starts) exits cleanly: the
// libraries set themselves up before the hand-over, so their own exit
// clean-up never runs under a set-up still going on. (Each child ends
// as soon as it can, to meet the set-up on the worker where it could: a
// race, which the old order lost in some children, not in every run.)
TEST_F(NetworkThreadsExitTest, AProcessEndingRightAfterTheBackgroundSetUpBeganExitsCleanly) {
  for (int child = 0; child < 5; ++child) {
    EXPECT_EXIT(
        {
          plat::net::HttpQueue::prepareInBackground();
          std::exit(kStopped);
        },
        ::testing::ExitedWithCode(kStopped), "")
        << "child " << child;
  }
}

}  // namespace
