// The host's stop signals on their own: a signal reaches `stop` once on
// the watcher's thread, the handlers that were there before come back at
// the end, and the descriptor the handler writes into stays the stop
// pipe's when one host's signals end and the next's begin, so that a
// handler that read it never writes into a file that took its number.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "tools/host/HostStopSignals.h"

namespace hoststopsignalstest {

namespace {

std::atomic<int> handledBefore{0};
void beforeHandler(int) { handledBefore.fetch_add(1); }

// Waits for the `stop` calls of one host's signals.
struct Stops {
  std::mutex mutex;
  std::condition_variable told;
  std::vector<int> signals;
  bool waitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    return told.wait_for(lock, std::chrono::seconds(60), [&] { return signals.size() >= count; });
  }
};

}  // namespace

TEST(HostStopSignalsTest, ASignalStopsOnceAndTheStopPipeOutlivesEveryHostsSignals) {
  struct sigaction test {};
  test.sa_handler = beforeHandler;
  sigemptyset(&test.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGINT, &test, &previous), 0);
  int handlerFd = -1;
  for (int host = 0; host < 3; ++host) {
    SCOPED_TRACE(host);
    Stops stops;
    {
      host::HostStopSignals signals;
      std::string error;
      ASSERT_TRUE(signals.install(
          [&](int signal) {
            std::lock_guard<std::mutex> lock(stops.mutex);
            stops.signals.push_back(signal);
            stops.told.notify_all();
          },
          &error))
          << error;
      if (handlerFd < 0) handlerFd = host::HostStopSignals::handlerDescriptor();
      EXPECT_EQ(host::HostStopSignals::handlerDescriptor(), handlerFd) << "one pipe for every host";
      // Twice: the same stop.
      ASSERT_EQ(::raise(SIGINT), 0);
      ASSERT_EQ(::raise(SIGINT), 0);
      ASSERT_TRUE(stops.waitFor(1));
    }
    EXPECT_EQ(stops.signals, std::vector<int>{SIGINT}) << "this host's stop, once";
    // Its end leaves the handler's descriptor open: a file opened now
    // never takes its number.
    EXPECT_NE(::fcntl(handlerFd, F_GETFD), -1);
    const int other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(other, handlerFd);
    ::close(other);
    // The handler that was there before is back.
    const int before = handledBefore.load();
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_EQ(handledBefore.load(), before + 1);
  }
  ASSERT_EQ(::sigaction(SIGINT, &previous, nullptr), 0);
}

}  // namespace hoststopsignalstest
