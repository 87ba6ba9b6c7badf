// The engine's event loop on a worker thread of its own: set-up, the
// one-second tick, wake-ups, the process clock and the stop. Log lines are
// read through the IM core's log callback.
#include "imkit/bdh/utils/UVLoop.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/imkit/imcore/src/TestEnv.h"

namespace uvloop_test {

using Steady = std::chrono::steady_clock;

// The core's log line shows the base name of the engine's source text
// "projects/imcore/third_party/bdh/utils/uvloop".
constexpr const char* kUvLoopFile = "][uvloop:";

// What the prepare callback saw: one entry per loop iteration.
struct Iterations {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Steady::time_point> at;
  std::vector<uint64_t> loopNow;
  openbdh::UVLoop* loop = nullptr;

  size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return at.size();
  }
  // Waits (real time, bounded) until pred() holds under the lock.
  bool waitFor(std::chrono::milliseconds limit, const std::function<bool()>& pred) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, limit, pred);
  }
};

void onPrepare(uv_prepare_t* handle) {
  auto* seen = static_cast<Iterations*>(handle->data);
  {
    std::lock_guard<std::mutex> lock(seen->mutex);
    seen->at.push_back(Steady::now());
    seen->loopNow.push_back(seen->loop->now());
  }
  seen->changed.notify_all();
}

class UVLoopTest : public imcore::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    iterations_.loop = &loop_;
  }
  void TearDown() override {
    if (worker_.joinable()) {
      loop_.stopUVLoop();
      worker_.join();
    }
    CoreTest::TearDown();
  }

  // The manager's set-up order, with the transaction worker's part played
  // by the test: the prepare handle counts iterations.
  void setUpLoop() {
    ASSERT_NE(loop_.loop(), nullptr);
    ASSERT_EQ(loop_.initUVNotify(), 0);
    ASSERT_EQ(loop_.initUVStop(), 0);
    ASSERT_EQ(loop_.initUVTimer(), 0);
    uv_prepare_t* prepare = loop_.prepareHandle();
    ASSERT_EQ(uv_prepare_init(loop_.loop(), prepare), 0);
    prepare->data = &iterations_;
    ASSERT_EQ(uv_prepare_start(prepare, onPrepare), 0);
  }

  void startWorker() {
    worker_ = std::thread([this] {
      openbdh::UVLoop::loop_run(&loop_);
      std::lock_guard<std::mutex> lock(iterations_.mutex);
      workerDone_ = true;
      iterations_.changed.notify_all();
    });
  }

  bool waitWorkerDone() {
    const bool done =
        iterations_.waitFor(std::chrono::seconds(20), [this] { return workerDone_; });
    if (done) worker_.join();
    return done;
  }

  // Every handle of the loop, as uv_walk lists them.
  std::vector<uv_handle_t*> handles() {
    std::vector<uv_handle_t*> all;
    uv_walk(
        loop_.loop(),
        [](uv_handle_t* h, void* arg) { static_cast<std::vector<uv_handle_t*>*>(arg)->push_back(h); },
        &all);
    return all;
  }

  std::vector<std::string> uvLoopLines() {
    EXPECT_TRUE(sink_->Flush());
    std::vector<std::string> lines;
    for (const std::string& line : sink_->Lines()) {
      if (line.find(kUvLoopFile) != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  // Declared first so that it outlives the loop, which closes it.
  uv_tcp_t tcp_{};
  openbdh::UVLoop loop_;
  Iterations iterations_;
  std::thread worker_;
  bool workerDone_ = false;
};

TEST_F(UVLoopTest, LoopIsInitialisedOnce) {
  uv_loop_t* first = loop_.loop();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(loop_.loop(), first);
  EXPECT_EQ(first, &loop_.loopRecord());

  const std::vector<std::string> lines = uvLoopLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[loop][IMCore]call uv_loop_init succeed.\n"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find("[EVENT]"), std::string::npos) << lines[0];
}

TEST_F(UVLoopTest, SetUpLogsEachStepAndTheTimerTicksAfter10ThenEvery1000Ms) {
  setUpLoop();
  size_t timers = 0;
  for (uv_handle_t* h : handles()) {
    if (h->type != UV_TIMER) continue;
    ++timers;
    auto* timer = reinterpret_cast<uv_timer_t*>(h);
    EXPECT_TRUE(uv_is_active(h));
    EXPECT_EQ(uv_timer_get_due_in(timer), 10u);
    EXPECT_EQ(uv_timer_get_repeat(timer), 1000u);
  }
  EXPECT_EQ(timers, 1u);

  const std::vector<std::string> expected = {
      "[loop][IMCore]call uv_loop_init succeed.\n",
      "[initUVNotify][IMCore]initUVNotify call uv_async_init succeed.\n",
      "[initUVStop][IMCore]initUVStop call uv_async_init succeed.\n",
      "[initUVTimer][IMCore]initUVTimer call uv_timer_start succeed.\n",
  };
  const std::vector<std::string> lines = uvLoopLines();
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
  }
}

// Without sockets or wake-ups, the fixed timer alone brings an iteration
// about once a second.
TEST_F(UVLoopTest, IdleLoopRunsAboutOnceASecond) {
  setUpLoop();
  startWorker();
  ASSERT_TRUE(iterations_.waitFor(std::chrono::seconds(10),
                                  [this] { return iterations_.at.size() >= 3; }));
  std::lock_guard<std::mutex> lock(iterations_.mutex);
  // The first run starts the loop, the next comes with the first tick;
  // from then on the ticks are a second apart, and nothing spins between.
  const auto gap = iterations_.at[2] - iterations_.at[1];
  EXPECT_GE(gap, std::chrono::milliseconds(900));
  EXPECT_LT(gap, std::chrono::milliseconds(5000));
}

TEST_F(UVLoopTest, BurstOfWakeUpsRunsAnIteration) {
  setUpLoop();
  startWorker();
  // After two runs the next tick is most of a second away, so an iteration
  // well before it comes from the wake-ups.
  ASSERT_TRUE(iterations_.waitFor(std::chrono::seconds(10),
                                  [this] { return iterations_.at.size() >= 2; }));
  const size_t before = iterations_.count();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(loop_.notifyUVChange(), 0);
  EXPECT_TRUE(iterations_.waitFor(std::chrono::milliseconds(700),
                                  [&] { return iterations_.at.size() > before; }));
}

// The loop's time is the process clock's: a test moves the manual clock and
// wakes the loop.
TEST_F(UVLoopTest, NowFollowsTheManualClock) {
  const uint64_t start = loop_.now();
  EXPECT_EQ(start, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             clock_->monotonicNow())
                                             .count()));
  clock_->advance(plat::millis(2500));
  EXPECT_EQ(loop_.now(), start + 2500);

  setUpLoop();
  startWorker();
  ASSERT_TRUE(iterations_.waitFor(std::chrono::seconds(10),
                                  [this] { return !iterations_.at.empty(); }));
  clock_->advance(plat::seconds(60));
  ASSERT_EQ(loop_.notifyUVChange(), 0);
  EXPECT_TRUE(iterations_.waitFor(std::chrono::seconds(10), [&] {
    return iterations_.loopNow.back() == start + 2500 + 60000;
  }));
}

TEST_F(UVLoopTest, StopClosesEveryHandleAndResetsTheLoop) {
  setUpLoop();
  // A listening TCP handle stands for the engine's connections.
  ASSERT_EQ(uv_tcp_init(loop_.loop(), &tcp_), 0);
  sockaddr_in address{};
  ASSERT_EQ(uv_ip4_addr("127.0.0.1", 0, &address), 0);
  ASSERT_EQ(uv_tcp_bind(&tcp_, reinterpret_cast<const sockaddr*>(&address), 0), 0);
  ASSERT_EQ(uv_listen(reinterpret_cast<uv_stream_t*>(&tcp_), 1, [](uv_stream_t*, int) {}), 0);

  const std::vector<uv_handle_t*> all = handles();
  size_t asyncs = 0;
  size_t timers = 0;
  size_t prepares = 0;
  size_t tcps = 0;
  for (uv_handle_t* h : all) {
    asyncs += h->type == UV_ASYNC;
    timers += h->type == UV_TIMER;
    prepares += h->type == UV_PREPARE;
    tcps += h->type == UV_TCP;
  }
  EXPECT_EQ(asyncs, 2u);
  EXPECT_EQ(timers, 1u);
  EXPECT_EQ(prepares, 1u);
  EXPECT_EQ(tcps, 1u);

  startWorker();
  ASSERT_TRUE(iterations_.waitFor(std::chrono::seconds(10),
                                  [this] { return !iterations_.at.empty(); }));
  EXPECT_EQ(loop_.stopUVLoop(), 0);
  ASSERT_TRUE(waitWorkerDone());

  for (uv_handle_t* h : all) {
    EXPECT_TRUE(uv_is_closing(h)) << uv_handle_type_name(h->type);
    EXPECT_FALSE(uv_is_active(h)) << uv_handle_type_name(h->type);
  }
  const auto* record = reinterpret_cast<const unsigned char*>(&loop_.loopRecord());
  size_t notFF = 0;
  for (size_t i = 0; i < sizeof(uv_loop_t); ++i) notFF += record[i] != 0xFF;
  EXPECT_EQ(notFF, 0u);

  // The stopping thread logs its send after uv_async_send returns, so its
  // line may come before, between or after the loop thread's last lines;
  // those keep their order and end the log.
  const std::vector<std::string> allLines = uvLoopLines();
  const std::string sent =
      "[stopUVLoop][IMCore]UVLoop::stopUVLoop call 'uv_async_send' succeed.\n";
  std::vector<std::string> lines;
  size_t sends = 0;
  for (const std::string& line : allLines) {
    if (line.find(sent) != std::string::npos)
      ++sends;
    else
      lines.push_back(line);
  }
  EXPECT_EQ(sends, 1u);
  const std::vector<std::string> tail = {
      "[loop_run][IMCore]uv_run finished, return 0\n",
      "[loop_run][IMCore]call reset.\n",
      "[reset][IMCore]UVLoop::reset done, loop_ptr = (nil).\n",
  };
  ASSERT_GE(lines.size(), tail.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    const std::string& line = lines[lines.size() - tail.size() + i];
    EXPECT_NE(line.find(tail[i]), std::string::npos) << line;
  }
  for (const std::string& line : allLines)
    EXPECT_EQ(line.find("uv_run error"), std::string::npos);

  // The loop pointer is gone: the next use initialises a new loop.
  ASSERT_NE(loop_.loop(), nullptr);
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("call uv_loop_init succeed."), 2u);
}

// Signals that were never set up, or that the stop has closed, are refused
// and logged instead of writing to a loop that is not there.
TEST_F(UVLoopTest, SignalsOutsideTheirLifeAreRefused) {
  openbdh::UVLoop idle;
  EXPECT_EQ(idle.notifyUVChange(), UV_EBADF);
  EXPECT_EQ(idle.stopUVLoop(), UV_EBADF);

  setUpLoop();
  startWorker();
  ASSERT_EQ(loop_.stopUVLoop(), 0);
  ASSERT_TRUE(waitWorkerDone());
  EXPECT_EQ(loop_.notifyUVChange(), UV_EBADF);
  EXPECT_EQ(loop_.stopUVLoop(), UV_EBADF);

  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("[notifyUVChange][IMCore]uv async send change event error:" +
                                   std::to_string(UV_EBADF) + "\n"),
            2u);
  EXPECT_EQ(sink_->CountContaining("[stopUVLoop][IMCore]@stopUVLoop, uv async send change event "
                                   "error:" +
                                   std::to_string(UV_EBADF) + "\n"),
            2u);
}

size_t openDescriptors() {
  size_t count = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return 0;
  while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
  closedir(dir);
  return count;
}

// A loop that was set up but whose worker never started gives its
// descriptors back when it is destroyed.
TEST(UVLoopLifeTest, UnrunLoopReleasesItsDescriptors) {
  // The first loop of a process opens libuv's process-wide descriptors,
  // which stay.
  { openbdh::UVLoop first; ASSERT_NE(first.loop(), nullptr); }
  const size_t before = openDescriptors();
  ASSERT_GT(before, 0u);
  {
    openbdh::UVLoop loop;
    ASSERT_NE(loop.loop(), nullptr);
    ASSERT_EQ(loop.initUVNotify(), 0);
    ASSERT_EQ(loop.initUVStop(), 0);
    ASSERT_EQ(loop.initUVTimer(), 0);
    EXPECT_GT(openDescriptors(), before);
  }
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace uvloop_test
