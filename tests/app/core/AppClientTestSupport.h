// Fixture pieces of the application-server client's tests: a fresh data
// folder and user defaults, the main loop bound to the test's thread, the
// singletons of the client reset, and (for the loopback tests) the local
// test network's server set pointed at a loopback app server.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/core/AppServerMgr.h"
#include "app/core/HttpHelper.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"
#include "testnet/appserver/AppServer.h"

namespace apptest {

inline void resetClient() {
  plat::MainLoop::main().runUntilIdle();
  HttpHelper::resetForTesting();
  AppServerMgr::resetForTesting();
  plat::ui::AlertView::resetForTesting();
  plat::ui::ProgressHUD::resetForTesting();
  plat::BuildSettings::shared().resetForTesting();
  plat::UserDefaults::resetForTesting();
}

// Points the inside server set's API, resource and update hosts at `host`
// (a test's loopback server): a test never reaches the fixed ports of a
// local server set that a host may be running on this machine meanwhile.
// The options of an application server for tests that move a manual clock:
// the server's idle close (on that clock) would race the client's reuse of a
// kept-alive connection, which then sends its request a second time. Idle
// closing has its own tests.
inline testnet::AppServerOptions manualClockServerOptions() {
  testnet::AppServerOptions options;
  options.idleTimeout = std::chrono::seconds(0);
  return options;
}

inline void useAppServerAt(const std::string& host) {
  auto& settings = plat::BuildSettings::shared();
  for (const char* key : {"appServer.sets.inside.apiHost", "appServer.sets.inside.resHost",
                          "appServer.sets.inside.updateHost"}) {
    settings.overrideForTesting(key, host);
  }
}

// Stores a login record, as a finished sign-in does.
inline void signIn(const std::string& uid, const std::string& token) {
  Json::Value record(Json::objectValue);
  record["login_uid"] = uid;
  record["login_token"] = token;
  plat::UserDefaults::standardUserDefaults().setObject(
      Json::Value(plat::json::write(record, plat::json::Style::kCompact)), kLoginMemberInfoKey);
}

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    resetClient();
  }
  void TearDown() override {
    resetClient();
    plat::MainLoop::main().resetForTesting();
  }
  plat::ScopedTestHome home_;
};

// Whether every request of `requests` has its answer.
inline bool allAnswered(const std::vector<testnet::RecordedRequest>& requests) {
  for (const auto& request : requests) {
    if (request.answeredSequence == 0) return false;
  }
  return true;
}

// Whether `server` has answered every request it took.
inline bool allAnswered(const testnet::AppServer& server) { return allAnswered(server.recordedRequests()); }

// The local test network's set, its API server on a loopback app server.
class LoopbackClientTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    std::string error;
    // These tests move the manual clock by hours and days.
    ASSERT_TRUE(server_.start(manualClockServerOptions(), &error)) << error;
    const std::string host = "127.0.0.1:" + std::to_string(server_.port());
    useAppServerAt(host);
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("10"), "SAVE_SERVER_TYPE_KEY");
    // Failure reports find the server as they would on the local network.
    server_.setAnswer("/liveapi/base/bug/gather",
                      testnet::Answer::envelope(0, "", Json::Value(Json::objectValue)));
  }
  void TearDown() override {
    server_.stop();
    ClientTest::TearDown();
  }
  // Bounded far above what a wait takes on an idle machine: the sign-in's
  // keychain and store writes flush to disk, seconds on a disk kept busy.
  bool runUntil(const std::function<bool()>& done, double limitSeconds = 60) {
    const int rounds = static_cast<int>(limitSeconds * 200);
    for (int i = 0; i < rounds; ++i) {
      if (plat::MainLoop::main().runUntil(done, plat::millis(5))) return true;
    }
    return done();
  }
  // Lets the main loop run a little longer, so that anything still coming
  // (a second block, a late report) has arrived.
  void settle() {
    plat::MainLoop::main().runFor(plat::millis(100));
  }
  bool allAnswered() const { return apptest::allAnswered(server_); }
  // The server's requests once each has its answer: a picture may still be
  // on its way when the screen that asked for it is drawn. The list is the
  // one read whole answered: one taken a moment later may hold a request
  // that has only just come.
  std::vector<testnet::RecordedRequest> answeredRequests() {
    std::vector<testnet::RecordedRequest> requests;
    EXPECT_TRUE(runUntil([&] {
      requests = server_.recordedRequests();
      return apptest::allAnswered(requests);
    })) << "a request the server took stays unanswered";
    return requests;
  }
  std::vector<testnet::RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<testnet::RecordedRequest> found;
    for (auto& request : server_.recordedRequests()) {
      if (request.path == path) found.push_back(request);
    }
    return found;
  }
  std::string api(const std::string& name) const {
    return AppServerMgr::sharedInstance().getApiUrl() + name;
  }
  testnet::AppServer server_;
};

// The names of a query's pieces, in order.
inline std::vector<std::string> queryKeys(const std::string& query) {
  std::vector<std::string> keys;
  size_t at = 0;
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string piece = query.substr(at, end - at);
    if (!piece.empty()) keys.push_back(piece.substr(0, piece.find('=')));
    at = end + 1;
  }
  return keys;
}

// An answer the server holds, on its own thread, until the test releases it
// (at the latest when the holder goes): a touch runs the main loop until
// idle, and a loopback answer could otherwise land inside it.
class HeldAnswer {
 public:
  HeldAnswer(testnet::AppServer& server, const std::string& path, testnet::Answer answer) {
    std::shared_future<void> released = release_.get_future().share();
    server.setHandler(path, [released, answer](const testnet::RecordedRequest&) {
      released.wait();
      return answer;
    });
  }
  HeldAnswer(const HeldAnswer&) = delete;
  HeldAnswer& operator=(const HeldAnswer&) = delete;
  ~HeldAnswer() { release(); }
  void release() {
    if (released_) return;
    released_ = true;
    release_.set_value();
  }

 private:
  std::promise<void> release_;
  bool released_ = false;
};

// Keeps the answers of a route that is there already (a service's
// handler) waiting on a server thread until opened, then lets the route
// answer them as it would have: a test that must act before an answer
// lands (a second press while the first is out) holds it so, whatever the
// machine's load. Opens when it goes, so no server thread is left waiting.
class AnswerGate {
 public:
  AnswerGate(testnet::AppServer& server, const std::string& route) {
    auto found = server.route(route);
    if (!found || !found->handler) return;
    testnet::Route held = *found;
    held.handler = [state = state_, inner = found->handler](const testnet::RecordedRequest& request) {
      std::unique_lock<std::mutex> lock(state->mutex);
      state->changed.wait(lock, [&] { return state->open; });
      lock.unlock();
      return inner(request);
    };
    server.setRoute(route, std::move(held));
    holding_ = true;
  }
  AnswerGate(const AnswerGate&) = delete;
  AnswerGate& operator=(const AnswerGate&) = delete;
  ~AnswerGate() { open(); }
  // False when the route had no handler to hold (nothing is held then).
  bool holding() const { return holding_; }
  void open() {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->open = true;
    }
    state_->changed.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  bool holding_ = false;
};

}  // namespace apptest
