// Test support for the access layer: recording callbacks and listeners,
// the proxy started on the pending connection manager (requests stay
// queued in the packet module, where the test reads them) with tickets
// from the test, and the synthetic results the framework would report.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxSafeRunloop.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/YORSDK/DrxDelegate.h"
#include "imkit/YORSDK/SGNSDKProxy.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "imkit/YORSDK/YorStatusAdapter.h"
#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "tests/imkit/DrxSDK/source/net/DrxThreadTestSupport.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"

namespace yortest {

constexpr int32_t kSdkAppid = 1400012345;
// The bound of every wait here, far above what a wait takes on an idle
// machine: a sign-in writes the user's new message store and the keychain
// with some fifty flushes to disk, and on a disk kept busy by builds those
// took 12 s in one lesson test.
constexpr auto kWait = std::chrono::seconds(60);

// Waits (real time, bounded) until `done` holds under `m`.
class Waitable {
 public:
  bool WaitUntil(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, kWait, done);
  }

 protected:
  void Notify(const std::function<void()>& change) {
    std::lock_guard<std::mutex> lock(m_);
    change();
    cv_.notify_all();
  }
  std::mutex m_;
  std::condition_variable cv_;
};

class BindRecorder : public YorBindCallbackProtocol, public Waitable {
 public:
  void onSucc() override { Notify([&] { events.push_back(0); ++succ; }); }
  void onFail(int32_t code) override { Notify([&] { events.push_back(code); fails.push_back(code); }); }
  bool WaitForEvent() { return WaitUntil([&] { return !events.empty(); }); }
  std::vector<int32_t> Fails() {
    std::lock_guard<std::mutex> lock(m_);
    return fails;
  }
  int Succ() {
    std::lock_guard<std::mutex> lock(m_);
    return succ;
  }
  std::vector<int32_t> events;
  std::vector<int32_t> fails;
  int succ = 0;
};

class ReqRecorder : public YorReqCallbackProtocol, public Waitable {
 public:
  void onReqSucc(const std::string& body) override { Notify([&] { bodies.push_back(body); }); }
  void onReqFail(int32_t code) override { Notify([&] { fails.push_back(code); }); }
  std::vector<std::string> bodies;
  std::vector<int32_t> fails;
};

class StatusRecorder : public YorUserStatusListenerProtocol, public Waitable {
 public:
  void onRegSucc(const std::string& id) override { Notify([&] { regSucc.push_back(id); }); }
  void onRegFail(int32_t code, const std::string& msg, const std::string& id) override {
    Notify([&] { regFail.push_back(std::to_string(code) + "|" + msg + "|" + id); });
  }
  void onForceOffLine(const std::optional<std::string>& id) override {
    Notify([&] { forceOffline.push_back(id.value_or("<none>")); });
  }
  std::vector<std::string> regSucc;
  std::vector<std::string> regFail;
  std::vector<std::string> forceOffline;
};

class PushRecorder : public YorPushListenerProtocol, public Waitable {
 public:
  void onPushSucc(const std::string& body, const std::string& cmd,
                  const std::optional<std::string>& id) override {
    Notify([&] { pushes.push_back(cmd + "|" + body + "|" + id.value_or("<none>")); });
  }
  void onPushFail(int32_t reason) override { Notify([&] { fails.push_back(reason); }); }
  std::vector<std::string> pushes;
  std::vector<int32_t> fails;
};

class LogRecorder : public YorLogListenerProtocol {
 public:
  void log(int32_t, const std::string&, const std::string& msg) override {
    std::lock_guard<std::mutex> lock(m);
    lines.push_back(msg);
  }
  bool Has(const std::string& line) {
    std::lock_guard<std::mutex> lock(m);
    for (const std::string& l : lines) {
      if (l == line) return true;
    }
    return false;
  }
  std::mutex m;
  std::vector<std::string> lines;
};

struct Queued {
  std::string cmd;
  std::string uin;
  std::string body;
  int32_t seq;
  int32_t timeout;
};

inline Json::Value Ticket(const std::string& tinyId, const std::string& d2 = "D2",
                          const std::string& key = "0123456789abcdef") {
  Json::Value t(Json::objectValue);
  t["A2"] = "A2";
  t["D2"] = d2;
  t["D2Key"] = key;
  t["tinyID"] = tinyId;
  return t;
}

// The proxy started without a connect, with an idle link in the
// connection manager's place (sent requests stay queued in the packet
// module); tickets come from `tickets`.
class ProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().bindToCurrentThread();
    SGNSDKProxy::setTicketSourceForTesting([this](const std::string& id) {
      std::lock_guard<std::mutex> lock(ticketMutex);
      auto it = tickets.find(id);
      return it == tickets.end() ? Json::Value(Json::objectValue) : it->second;
    });
    proxy().setLogListener(logs);
    proxy().setUserStatusListener(status);
    StartProxy();
  }
  virtual void StartProxy() {
    proxy().setShortConn();
    proxy().initWithAppid(0, kSdkAppid, 1);
    OnDrxThread([this] { DrxGlobals::shared().networkMgr = &idleLink; });
  }
  void TearDown() override {
    OnDrxThread([] { DrxGlobals::shared().networkMgr = nullptr; });
    proxy().resetForTesting();
    SGNSDKProxy::setTicketSourceForTesting({});
    SGNHelper::getInstance().resetForTesting();
    plat::MainLoop::main().runUntilIdle();
  }
  static YorSDKProxy& proxy() { return YorSDKProxy::sharedInstance(); }
  void SetTicket(const std::string& id, const Json::Value& ticket) {
    std::lock_guard<std::mutex> lock(ticketMutex);
    tickets[id] = ticket;
  }
  // The requests the packet module holds, after the main thread passed
  // them on.
  std::vector<Queued> QueuedRequests() {
    plat::MainLoop::main().runUntilIdle();
    std::vector<Queued> out;
    OnDrxThread([&] {
      for (const auto* r : DrxGlobals::shared().packetModule->queuedRequests()) {
        out.push_back({r->event.cmd, r->event.uin.uin, r->event.data, r->seq, r->timeout});
      }
    });
    return out;
  }
  std::vector<Queued> QueuedFor(const std::string& cmd) {
    std::vector<yortest::Queued> out;
    for (const auto& q : QueuedRequests()) {
      if (q.cmd == cmd) out.push_back(q);
    }
    return out;
  }
  // What the framework reports on "drxsafethread".
  static void OnSafeThread(const std::function<void()>& fn) {
    DrxSafeRunloop::instance().thread()->perform(fn, true);
  }
  // Lets the main thread, "drxthread" and "drxsafethread" run what they
  // hold, twice over, so that work one hands the next is done too.
  void Settle() {
    for (int pass = 0; pass < 2; ++pass) {
      plat::MainLoop::main().runUntilIdle();
      OnDrxThread([] {});
      OnSafeThread([] {});
    }
    plat::MainLoop::main().runUntilIdle();
  }
  // Lets the threads run (real time, bounded) until `done` holds; a
  // manual clock stands still meanwhile.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      Settle();
    }
    return true;
  }
  void Deliver(const Json::Value& info) {
    auto d = proxy().delegate();
    OnSafeThread([&] { d->onDRXPacketState(info); });
  }
  static Json::Value Success(const std::string& cmd, int32_t seq, const std::string& uin,
                             const std::string& body, const std::string& recvTime = "1") {
    Json::Value v(Json::objectValue);
    v["state"] = "3";
    v["serviceCmd"] = cmd;
    v["seq"] = std::to_string(seq);
    v["recvUin"] = uin;
    v["recvTime"] = recvTime;
    v["recvData"] = body;
    return v;
  }
  static Json::Value Failure(const std::string& cmd, int32_t seq, int32_t reason) {
    Json::Value v(Json::objectValue);
    v["state"] = "4";
    v["serviceCmd"] = cmd;
    v["seq"] = std::to_string(seq);
    v["failReason"] = std::to_string(reason);
    return v;
  }

  plat::ScopedTestHome home;
  pathtest::TestLink idleLink;
  std::mutex ticketMutex;
  std::map<std::string, Json::Value> tickets;
  std::shared_ptr<LogRecorder> logs = std::make_shared<LogRecorder>();
  std::shared_ptr<StatusRecorder> status = std::make_shared<StatusRecorder>();
};

}  // namespace yortest
