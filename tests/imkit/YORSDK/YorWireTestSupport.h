// The access layer against the loopback IM access point: the proxy with a
// test link driving a real TCP engine to a started testnet::ImServer, on a
// manual clock, with "alice" holding a ticket the access point issued.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "imkit/DrxSDK/source/DrxSDK.h"
#include "platform/Clock.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"
#include "tests/imkit/YORSDK/YorTestSupport.h"

namespace yortest {

class WireTest : public ProxyTest {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<plat::ManualClock>();
    scope_ = std::make_unique<plat::ScopedClock>(clock_);
    std::string error;
    ASSERT_TRUE(server.start(testnet::ImServerOptions{}, &error)) << error;
    const auto [ticket, key] = server.issueTicket("10001");
    SetTicket("alice", Ticket("10001", ticket, key));
    ProxyTest::SetUp();
    if (!linked_) ConnectLink();
    ASSERT_TRUE(linked_);
  }
  // Points the framework at the access point and puts the test link, with
  // its connected TCP engine, in the connection manager's place. Done once;
  // a start-up may do it itself before its first request.
  void ConnectLink() {
    proxy().drxsdk()->assignSSOSvr("127.0.0.1", server.tcpPort(), 0);
    OnDrxThread([&] {
      DrxGlobals::shared().networkMgr = &link_;
      link_.Init(DrxGlobals::shared().packetModule, DrxGlobals::shared().packetModule);
      link_.UseEngine();
      link_.ConnectEngine();
    });
    linked_ = WaitOnDrxThread([&] { return link_.TcpEngine()->isConnected(); });
  }
  void TearDown() override {
    OnDrxThread([&] {
      link_.DropEngine();
      DrxGlobals::shared().networkMgr = nullptr;
    });
    ProxyTest::TearDown();
    server.stop();
    scope_.reset();
  }
  // One second of manual time at a time; each step lets the main thread,
  // "drxthread" and "drxsafethread" run what fell due.
  void Advance(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock_->advanceSeconds(1);
      ++now_;
      Settle();
    }
  }
  size_t ServerCount(const std::string& cmd) {
    size_t n = 0;
    for (const auto& r : server.requests()) n += r.command == cmd ? 1 : 0;
    return n;
  }
  size_t FiledCount(const std::string& cmd) {
    size_t n = 0;
    for (const std::string& key : proxy().delegate()->reqDic().allKeys()) {
      n += key.rfind(cmd + "@", 0) == 0 ? 1 : 0;
    }
    return n;
  }
  std::shared_ptr<BindRecorder> BindAlice() {
    auto cb = std::make_shared<BindRecorder>();
    proxy().bindID("alice", cb);
    plat::MainLoop::main().runUntilIdle();
    return cb;
  }

  testnet::ImServer server;
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scope_;
  pathtest::TestLink link_;
  bool linked_ = false;
  int now_ = 0;
};

}  // namespace yortest
