// Test support for the request path: a callback object that records what
// the framework reports, a connection manager that stands in for the real
// one (idle, or driving a real DRXTcpEngine), the manual clock stepped
// through the packet module's 5-second checks, and SSO reply frames.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/DrxEventSink.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "imkit/DrxSDK/source/DrxSDKCallbackProtocol.h"
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/base/DRXCCrypt.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/base/DRXKeySettings.h"
#include "imkit/DrxSDK/source/net/CResponseBase.h"
#include "imkit/DrxSDK/source/net/CResponseContent.h"
#include "imkit/DrxSDK/source/net/DRXTcpEngine.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrInterface.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrObserver.h"
#include "imkit/DrxSDK/source/service/AuthModule.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/Clock.h"
#include "tests/imkit/DrxSDK/source/net/DrxThreadTestSupport.h"

namespace pathtest {

constexpr auto kWait = std::chrono::seconds(10);

// The account and command the packet tests send as.
inline constexpr const char* kAccount = "10001";
inline constexpr const char* kCmd = "im_open_msg.msg_send";

// The n-th application sequence number after the first one of this process.
inline int32_t Seq(int n) { return NetSeqIdMgr::shared().GetFirstAppSeq() + n; }

// Records every callback with the thread it arrived on.
class RecordingCallback : public DrxSDKCallbackProtocol {
 public:
  struct Entry {
    std::string callback;
    Json::Value info;
    std::string thread;  // "main", "drxsafethread" or another name
  };

  void onDRXNetworkState(const Json::Value& i) override { Add("networkState", i); }
  void onDRXApnState(const Json::Value& i) override { Add("apnState", i); }
  void onDRXPacketState(const Json::Value& i) override { Add("packetState", i); }
  void onDRXSocketFlow(const Json::Value& i) override { Add("socketFlow", i); }
  void onDRXSSOReturn(const Json::Value& i) override { Add("ssoReturn", i); }
  void onDRXNetworkSocketHandle(const Json::Value& i) override { Add("socketHandle", i); }
  void onDRXServerTimeUpdated(const Json::Value& i) override { Add("serverTime", i); }

  std::vector<Entry> entries(const std::string& callback = "") const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Entry> out;
    for (const Entry& e : entries_) {
      if (callback.empty() || e.callback == callback) out.push_back(e);
    }
    return out;
  }
  // Waits (real time, bounded) until `n` entries of `callback` arrived.
  bool WaitFor(const std::string& callback, size_t n) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, kWait, [&] { return CountLocked(callback) >= n; });
  }
  // The packet states reported for one sequence number.
  std::vector<Json::Value> packetStates(int32_t seq) const {
    std::vector<Json::Value> out;
    for (const Entry& e : entries("packetState")) {
      if (e.info["seq"].asString() == std::to_string(seq)) out.push_back(e.info);
    }
    return out;
  }

 private:
  size_t CountLocked(const std::string& callback) const {
    size_t n = 0;
    for (const Entry& e : entries_) n += e.callback == callback ? 1 : 0;
    return n;
  }
  void Add(const std::string& callback, const Json::Value& info) {
    std::string thread = plat::isMainThread() ? "main" : plat::Thread::currentName();
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back({callback, info, thread});
    cv_.notify_all();
  }
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  std::vector<Entry> entries_;
};

// A connection manager for the tests. Without an engine it is a link whose
// state the test sets; with one (UseEngine) it drives a real TCP engine and
// relays the engine's events to the packet module as the real manager does
// in TCP mode.
class TestLink : public IDRXNetworkMgrInterface, public IDRXTcpEngineEvent {
 public:
  void Init(IDRXNetworkMgrObserver* observer, IDRXDataDelegate* delegate) override {
    observer_ = observer;
    delegate_ = delegate;
  }
  void DrxConnect(bool) override { ++connects; }
  void DrxSwitchIPConnect() override {}
  void DrxDisConnect() override {
    ++disconnects;
    if (engine_) engine_->clearConnect(1);
  }
  void TcpCheckOkConnect() override {}
  bool IsWifi() const override { return netStatus == 1; }
  int32_t GetConnState() const override { return connState; }
  std::string GetClientIP() const override { return {}; }
  int32_t NetStatus() const override { return netStatus; }
  int32_t GetConnMode() const override { return connMode; }
  bool IsTcpConnected() const override { return engine_ ? engine_->isConnected() : connected; }
  bool IsHttpConnected() const override { return false; }
  DRXTcpEngine* TcpEngine() override { return engine_.get(); }
  bool reconnectCheck(int32_t reason) override {
    reconnects.push_back(reason);
    return true;
  }
  bool reconnectCheckHttp(int32_t reason) override {
    reconnects.push_back(-reason);
    return true;
  }
  bool insureConnected() override {
    if (engine_) return engine_->isConnected() || engine_->isConnecting();
    return connected;
  }
  void trySendPacket() override {
    ++sendKicks;
    if (!engine_) return;
    // The kick may run after the engine was dropped (or the link is gone).
    std::weak_ptr<DRXTcpEngine> engine = engine_;
    DrxRunloop::instance().thread()->perform(
        [engine] {
          if (auto live = engine.lock()) live->tryWrite();
        },
        false);
  }
  void onPacketTimeout() override { ++packetTimeouts; }
  void config(const std::string&) override {}

  // On "drxthread".
  void UseEngine() {
    engine_ = std::make_shared<DRXTcpEngine>();
    engine_->setEvent(this);
    engine_->setDataDelegate(delegate_);
  }
  void ConnectEngine() { engine_->buildConnect("AppInvoke_Connect", 2, 1, false, false); }
  void DropEngine() { engine_.reset(); }

  // IDRXTcpEngineEvent, in TCP mode.
  void onConnectStartInternal() override { observer_->ResetBlockCheck(); }
  void onConnectStart() override { observer_->NotifyToConnect(2); }
  void onConnectEnd(bool ok) override {
    if (ok) {
      observer_->NotifyConnectSuccess();
    } else {
      observer_->NotifyConnectFail();
    }
  }
  void onDisConnect() override { observer_->NotifyDisConnect(); }
  void onSigleDisConnect() override { observer_->NotifySigleDisConnect(); }
  void onPreSendData(int32_t) override { observer_->NotifyPreSendData(); }
  void onPreSendDataFail() override { observer_->NotifyPreSendDataFail(); }

  int32_t netStatus = 1;
  int32_t connMode = 1;
  int32_t connState = 1;
  bool connected = false;
  int connects = 0;
  int disconnects = 0;
  int sendKicks = 0;
  int packetTimeouts = 0;
  std::vector<int32_t> reconnects;

 private:
  IDRXNetworkMgrObserver* observer_ = nullptr;
  IDRXDataDelegate* delegate_ = nullptr;
  std::shared_ptr<DRXTcpEngine> engine_;
};

// The packet module with the state cache, event sink and signature store
// it reports through and reads, recorded in DrxGlobals on "drxthread"
// beside the test's link and configuration module.
struct PathModules {
  static constexpr uint32_t kAppId = 1400012345;

  void Install(DrxSDKCallbackProtocol* callback, IDRXNetworkMgrInterface* link,
               CConfigModule* config) {
    OnDrxThread([&] {
      DrxGlobals& g = DrxGlobals::shared();
      g.reset();
      g.appId = kAppId;
      cache = std::make_unique<DrxDataAdapter>();
      sink = std::make_unique<DrxEventSink>(callback, cache.get());
      auth = std::make_unique<AuthModule>();
      packets = std::make_unique<DRXPacketModule>();
      g.dataAdapter = cache.get();
      g.eventSink = sink.get();
      g.authModule = auth.get();
      g.configModule = config;
      g.packetModule = packets.get();
      g.networkMgr = link;
      link->Init(packets.get(), packets.get());
    });
  }
  void Remove() {
    OnDrxThread([&] {
      packets.reset();
      DrxGlobals::shared().reset();
    });
  }

  std::unique_ptr<DrxDataAdapter> cache;
  std::unique_ptr<DrxEventSink> sink;
  std::unique_ptr<AuthModule> auth;
  std::unique_ptr<DRXPacketModule> packets;
};

// Writes the connection-report file as the event reporter keeps it: each
// record's hexadecimal text, joined by "||".
inline void WriteConnReportFile(const std::vector<Corvane::Yor::Monitor::Request_Conn>& records) {
  static const char* digits = "0123456789abcdef";
  std::string content;
  for (const auto& record : records) {
    if (!content.empty()) content += DRXRDMEventReporter::kReportSeparator;
    for (unsigned char c : record.SerializeAsString()) {
      content.push_back(digits[c >> 4]);
      content.push_back(digits[c & 15]);
    }
  }
  DRXFileUtil::Serialize(DRXFileUtil::GetConnReportPath(), content, false);
}

// A manual clock for one test.
class ManualTime {
 public:
  ManualTime() : clock_(std::make_shared<plat::ManualClock>()), scope_(clock_) {}
  plat::ManualClock& clock() { return *clock_; }
  // Moves time on in steps of one second, letting "drxthread" run the
  // timers that fall due after each step.
  void AdvanceSeconds(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock_->advanceSeconds(1);
      // Two passes: a pass that ran queued work first runs due timers right
      // after it, before the second call is taken.
      OnDrxThread([] {});
      OnDrxThread([] {});
    }
  }

 private:
  std::shared_ptr<plat::ManualClock> clock_;
  plat::ScopedClock scope_;
};

inline std::string DefaultKeyBytes() {
  const auto key = DRXKeySettings::DefaultTransportKey();
  return key ? std::string(key->begin(), key->end()) : std::string();
}

// A response frame as the access point sends it, sealed under `key`
// (encryption type 1 or 2) or plain (type 0).
inline std::string ReplyFrame(int32_t seq, const std::string& cmd, int32_t retCode,
                              const std::string& data, uint8_t encryptType,
                              const std::string& key, const std::string& uin = "10001",
                              const std::string& message = "", const std::string& cookie = "") {
  CResponseContent content;
  content.setSeq(seq);
  content.setRetCode(retCode);
  content.setErrMsg(message);
  content.setCmd(cmd);
  content.setCookie(cookie);
  content.setData(data);
  std::string body = content.Serialize();
  if (encryptType != 0) {
    DRXCCrypt crypt;
    crypt.Init(0, 0);
    crypt.SetKey(reinterpret_cast<const uint8_t*>(key.data()), int32_t(key.size()));
    body = crypt.Encrypt(body);
  }
  CResponseBase frame;
  frame.setVersion(2000);
  frame.setEncryptType(encryptType);
  frame.setUin(20, uin);
  frame.setBody(body);
  return frame.Serialize();
}

}  // namespace pathtest
