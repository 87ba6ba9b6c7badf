// Test support for the connection manager: the real manager behind the
// packet module, the state cache and the event sink, its TCP engine
// pointed at the loopback IM access point, the network status set through
// the platform's reachability, and the manual clock stepped with
// "drxthread" passes in between.
#pragma once

#include <memory>
#include <string>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/DrxEventSink.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/net/CConnModeInfo.h"
#include "imkit/DrxSDK/source/net/DRXNetworkMgrModule.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/DrxSDK/source/net/DRXParamMgr.h"
#include "imkit/DrxSDK/source/service/AuthModule.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "platform/net/Reachability.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"

namespace connmgrtest {

using plat::net::NetworkStatus;

// Sets the platform's reachability and lets the notice reach "drxthread".
inline void SetNetwork(NetworkStatus status) {
  plat::net::Reachability::sharedInstance().setStatusForTesting(status);
  plat::MainLoop::main().runUntilIdle();
  OnDrxThread([] {});
  OnDrxThread([] {});
}

class ConnMgrFixture {
 public:
  static constexpr const char* kBuildLine = "## [conn begin] TCP build connect, reason:";

  // `start`: the network status the manager is created on.
  void Start(NetworkStatus start) {
    plat::MainLoop::main().bindToCurrentThread();
    SetNetwork(start);
    std::string error;
    serverUp = server.start(testnet::ImServerOptions{}, &error);
    // Long pings: the connections' own pings are answered on real time,
    // which a manual clock stepped by seconds must not outrun.
    params.pingTimeout = 300;
    params.pingBlockCheckTimeout = 30;
    OnDrxThread([&] {
      DrxGlobals& g = DrxGlobals::shared();
      g.reset();
      g.appId = pathtest::PathModules::kAppId;
      cache = std::make_unique<DrxDataAdapter>();
      sink = std::make_unique<DrxEventSink>(&callback, cache.get());
      auth = std::make_unique<AuthModule>();
      packets = std::make_unique<DRXPacketModule>();
      g.dataAdapter = cache.get();
      g.eventSink = sink.get();
      g.authModule = auth.get();
      g.configModule = &config;
      g.connModeInfo = &modeInfo;
      g.paramMgr = &params;
      g.packetModule = packets.get();
      config.SetSsoServer("127.0.0.1", server.tcpPort(), 0);
      mgr = std::make_unique<DRXNetworkMgrModule>();
      g.networkMgr = mgr.get();
      mgr->Init(packets.get(), packets.get());
      g.netEnv = mgr->netEnv();
    });
  }
  void Stop() {
    OnDrxThread([&] {
      DrxGlobals::shared().networkMgr = nullptr;
      DrxGlobals::shared().netEnv = nullptr;
      mgr.reset();
      packets.reset();
      DrxGlobals::shared().reset();
    });
    plat::MainLoop::main().runUntilIdle();
    if (serverUp) server.stop();
    plat::net::Reachability::sharedInstance().clearStatusForTesting();
  }

  // Moves the manual clock on in steps, letting "drxthread" and the main
  // loop run what falls due after each.
  void Advance(double seconds, double step = 0.05) {
    for (double done = 0; done < seconds - 1e-9; done += step) {
      time.clock().advanceSeconds(std::min(step, seconds - done));
      OnDrxThread([] {});
      OnDrxThread([] {});
    }
    plat::MainLoop::main().runUntilIdle();
  }

  // The network states reported to the application so far.
  std::vector<Json::Value> States() {
    plat::MainLoop::main().runUntilIdle();
    std::vector<Json::Value> out;
    for (const auto& e : callback.entries("networkState")) out.push_back(e.info);
    return out;
  }
  size_t CountStates(const std::string& state) {
    size_t n = 0;
    for (const auto& s : States()) n += s["state"].asString() == state ? 1 : 0;
    return n;
  }
  std::vector<std::string> ApnStates() {
    plat::MainLoop::main().runUntilIdle();
    std::vector<std::string> out;
    for (const auto& e : callback.entries("apnState")) out.push_back(e.info["state"].asString());
    return out;
  }
  // The TCP engine's build lines, in order.
  std::vector<std::string> Builds() const {
    std::vector<std::string> out;
    for (const auto& l : log.lines()) {
      if (l.text.rfind(kBuildLine, 0) == 0) out.push_back(l.text.substr(std::string(kBuildLine).size()));
    }
    return out;
  }
  bool Connected() {
    return WaitOnDrxThread([&] { return mgr->IsTcpConnected(); });
  }

  plat::ScopedTestHome home;
  pathtest::ManualTime time;
  DrxLogCapture log{9};
  testnet::ImServer server;
  bool serverUp = false;
  pathtest::RecordingCallback callback;
  CConfigModule config;
  CConnModeInfo modeInfo;
  DRXParamMgr params;
  std::unique_ptr<DrxDataAdapter> cache;
  std::unique_ptr<DrxEventSink> sink;
  std::unique_ptr<AuthModule> auth;
  std::unique_ptr<DRXPacketModule> packets;
  std::unique_ptr<DRXNetworkMgrModule> mgr;
};

}  // namespace connmgrtest
