// The fixture of the message side's end-to-end tests: the manager test's
// user "alice" with a started loopback access point and alice's connection
// to it installed as the core's environment.
#pragma once

#include <memory>
#include <string>

#include "testnet/imserver/ImServer.h"
#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"
#include "tests/imkit/imcore/src/msg_manager/e2e/AccessPointEnv.h"

namespace imcore::testing {

class AccessPointManagerTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    std::string error;
    ASSERT_TRUE(server_.start(testnet::ImServerOptions(), &error)) << error;
    ap_ = std::make_unique<AccessPointEnv>(env_, server_.tcpPort(), std::to_string(kAliceTinyId));
    ASSERT_TRUE(ap_->connected());
    ctx().InitOpenIM("", dir_, CoreEnv());
  }
  void TearDown() override {
    user_.reset();
    ctx().resetForTesting();
    server_.stop();
    ManagerTest::TearDown();
  }
  // The environment the core is given: alice's connection by default.
  virtual IEnv* CoreEnv() { return ap_.get(); }

  testnet::ImServer server_;
  std::unique_ptr<AccessPointEnv> ap_;
};

}  // namespace imcore::testing
