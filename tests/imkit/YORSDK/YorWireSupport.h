// The access layer against the loopback IM access point: the proxy started
// as in YorTestSupport.h, with the test's link in the connection manager's
// place driving a real TCP engine to a fresh access point, on a manual
// clock that the test advances one second at a time.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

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
    ProxyTest::SetUp();
    ASSERT_TRUE(ConnectLoopbackLink(link_, server.tcpPort()));
  }
  void TearDown() override {
    DropLoopbackLink(link_);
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
  void Settle() {
    for (int pass = 0; pass < 2; ++pass) {
      plat::MainLoop::main().runUntilIdle();
      OnDrxThread([] {});
      OnSafeThread([] {});
    }
    plat::MainLoop::main().runUntilIdle();
  }
  // Lets the threads run (real time, bounded) until `done` holds; the
  // manual clock stands still meanwhile.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      Settle();
    }
    return true;
  }

  testnet::ImServer server;
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scope_;
  pathtest::TestLink link_;
  int now_ = 0;
};

}  // namespace yortest
