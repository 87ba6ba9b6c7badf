// Test support for the HTTP link: a connection manager that stands in for
// the real one in HTTP mode (it owns a DRXHttpEngineEx and relays its
// events to the packet module as the manager does in mode 2), and the
// server lists pointed at given HTTP addresses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/net/CConnModeInfo.h"
#include "imkit/DrxSDK/source/net/CServerListInfo.h"
#include "imkit/DrxSDK/source/net/CServerListModule.h"
#include "imkit/DrxSDK/source/net/DRXHttpEngineEx.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrInterface.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrObserver.h"
#include "platform/BuildSettings.h"
#include "tests/imkit/DrxSDK/source/net/DrxThreadTestSupport.h"

namespace httptest {

// Makes these the HTTP servers of the build's server set.
inline void UseHttpServers(const std::vector<int>& ports) {
  Json::Value list(Json::arrayValue);
  for (int port : ports) {
    Json::Value entry(Json::objectValue);
    entry["ip"] = "127.0.0.1";
    entry["port"] = port;
    list.append(entry);
  }
  plat::BuildSettings::shared().overrideForTesting("imServerSets.local.ssoHttpServers", list);
}

class HttpLinkManager : public IDRXNetworkMgrInterface, public IDRXHttpEngineExEvent {
 public:
  void Init(IDRXNetworkMgrObserver* observer, IDRXDataDelegate* delegate) override {
    observer_ = observer;
    delegate_ = delegate;
  }
  void DrxConnect(bool) override {}
  void DrxSwitchIPConnect() override {}
  void DrxDisConnect() override {}
  void TcpCheckOkConnect() override {}
  bool IsWifi() const override { return true; }
  int32_t GetConnState() const override { return 1; }
  std::string GetClientIP() const override { return {}; }
  int32_t NetStatus() const override { return 1; }
  int32_t GetConnMode() const override { return 2; }
  bool IsTcpConnected() const override { return false; }
  bool IsHttpConnected() const override { return link && link->state() == DRXHttpEngineEx::kConnected; }
  DRXTcpEngine* TcpEngine() override { return nullptr; }
  bool reconnectCheck(int32_t reason) override {
    reconnects.push_back(reason);
    return true;
  }
  bool reconnectCheckHttp(int32_t reason) override {
    reconnects.push_back(-reason);
    return true;
  }
  bool insureConnected() override { return link && link->state() != DRXHttpEngineEx::kIdle; }
  void trySendPacket() override {
    if (link) link->trySendPacket();
  }
  void onPacketTimeout() override {}
  void config(const std::string&) override {}

  // On "drxthread".
  void Use() { link = std::make_unique<DRXHttpEngineEx>(this, delegate_); }
  void Connect() { link->buildHttpConnect("AppInvoke_Connect", 2, true, false); }

  void onHttpConnectStart() override {
    ++starts;
    observer_->NotifyToConnect(2);
  }
  void onHttpConnectEnd(bool ok) override {
    ends.push_back(ok);
    if (ok) {
      observer_->NotifyConnectSuccess();
    } else {
      observer_->NotifyConnectFail();
    }
  }
  void onHttpDisConnect() override {
    ++disconnects;
    observer_->NotifyDisConnect();
  }
  void onHttpSigleDisConnect() override {
    ++singleDisconnects;
    observer_->NotifySigleDisConnect();
  }
  void onHttpPreSendData() override {
    ++preSends;
    observer_->NotifyPreSendData();
  }

  std::unique_ptr<DRXHttpEngineEx> link;
  int starts = 0;
  std::vector<bool> ends;
  int disconnects = 0;
  int singleDisconnects = 0;
  int preSends = 0;
  std::vector<int32_t> reconnects;

 private:
  IDRXNetworkMgrObserver* observer_ = nullptr;
  IDRXDataDelegate* delegate_ = nullptr;
};

// The server lists and their records, installed in DrxGlobals on
// "drxthread" after the build settings name the servers.
struct ServerLists {
  void Install() {
    OnDrxThread([&] {
      DrxGlobals& g = DrxGlobals::shared();
      g.serverListInfo = &info;
      g.connModeInfo = &modes;
      lists = std::make_unique<CServerListModule>();
      g.serverList = lists.get();
    });
  }
  void Remove() {
    OnDrxThread([&] {
      DrxGlobals::shared().serverList = nullptr;
      lists.reset();
    });
  }
  CServerListInfo info;
  CConnModeInfo modes;
  std::unique_ptr<CServerListModule> lists;
};

}  // namespace httptest
