// The download-address adapter: the core answers inside the download call;
// success reaches the block later on a worker of the global queue, an error
// reaches the failure block at once on the calling thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imkit/interface/source/ApplyDownloadFileCallbackImpl.h"
#include "tests/imkit/interface/source/CallbackTestSupport.h"

namespace {

using callbacktest::Probe;

TEST(ApplyDownloadFileCallbackImpl, SuccessRunsOnAWorkerAfterTheOperationReturned) {
  std::mutex mutex;
  std::condition_variable changed;
  bool returned = false;
  bool ran = false;
  bool ranAfterReturn = false;
  std::thread::id blockThread;
  std::vector<std::string> got;
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;

  auto* adapter = new ApplyDownloadFileCallbackImpl(
      [&, t = token](const std::vector<std::string>& urls) {
        std::unique_lock<std::mutex> lock(mutex);
        // Waits for the caller to mark its return: a block run inside the
        // success operation would never see it.
        ranAfterReturn = changed.wait_for(lock, std::chrono::seconds(10), [&] { return returned; });
        blockThread = std::this_thread::get_id();
        got = urls;
        ran = true;
        changed.notify_all();
      },
      nullptr);
  token.reset();
  const std::vector<std::string> urls = {"http://1.2.3.4:80/f?x", "http://5.6.7.8:80/f?x"};
  adapter->OnSuccess(urls);
  {
    std::unique_lock<std::mutex> lock(mutex);
    returned = true;
    changed.notify_all();
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return ran; }));
  }
  EXPECT_TRUE(ranAfterReturn);
  EXPECT_NE(blockThread, std::this_thread::get_id());
  EXPECT_EQ(got, urls);
  // The adapter goes at the end of the queued task, right after the block.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!watch.expired() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  EXPECT_TRUE(watch.expired());
}

TEST(ApplyDownloadFileCallbackImpl, NilSuccessBlockIsDestroyedAtOnce) {
  Probe p;
  auto* adapter = new ApplyDownloadFileCallbackImpl(nullptr, p.failBlock());
  p.release();
  adapter->OnSuccess({"http://a"});
  EXPECT_TRUE(p.adapterDestroyed()) << "inside the success operation";
  EXPECT_EQ(p.failCalls, 0);
}

TEST(ApplyDownloadFileCallbackImpl, ErrorReachesTheFailureBlockOnTheCallingThread) {
  std::thread::id failThread;
  int code = 0;
  std::string text;
  Probe p;
  auto* adapter =
      new ApplyDownloadFileCallbackImpl([t = p.token](const std::vector<std::string>&) {},
                                        [&](int c, const std::string& s) {
                                          failThread = std::this_thread::get_id();
                                          code = c;
                                          text = s;
                                        });
  p.release();
  adapter->OnError(6100, "not found resource url");
  EXPECT_EQ(failThread, std::this_thread::get_id());
  EXPECT_EQ(code, 6100);
  EXPECT_EQ(text, "not found resource url");
  EXPECT_TRUE(p.adapterDestroyed());
}

}  // namespace
