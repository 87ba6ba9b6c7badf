// Test support for the AV context against the loopback IM access point
// with "alice" signed in: the bridge whose video-app relay reaches a
// loopback AV room server, the context layer's shared state fresh, and a
// crash-report kit linked to hear the context's lines. A fixture makes its
// own context after JoinRelay and lets it go before LeaveRelay.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avkit/client/HVXUILoopProxy.h"
#include "platform/CrashReportKit.h"
#include "platform/LocalCrashReportKit.h"
#include "tests/avkit/client/ContextTestSupport.h"
#include "tests/imkit/Vossa/source/BridgeTestSupport.h"
#include "tests/testnet/avserver/AvServerTestSupport.h"

namespace avclienttest {

class ContextBridgeTest : public bridgetest::Bridge {
 protected:
  // The bridge, its relay to a room server of secret `secret`, and the
  // crash-report kit.
  void JoinRelay(const std::string& secret) {
    bridgetest::Bridge::SetUp();
    GetMainThreadHelp()->Init();
    HVXBase::GetUILoopProxy();
    ASSERT_TRUE(avtest::AvServerTest::Start(room_, secret));
    server.setVideoAppRelay([this](const std::string& request) { return room_.appCommand(request); });
    ResetContextShared();
    kit_ = std::make_shared<plat::LocalCrashReportKit>();
    plat::CrashReportKit::setLinked(kit_);
  }
  void LeaveRelay() {
    plat::CrashReportKit::setLinked(nullptr);
    CAVIdentifierMap::GetInstance()->Clear();
    ConfigPBProtocol::Instance()->resetForTesting();
    server.setVideoAppRelay({});
    room_.stop();
    bridgetest::Bridge::TearDown();
    LogWriter::resetForTesting();
  }
  // The context's lines the crash report got, in order.
  std::vector<std::string> AvLines() const { return AvKitLines(*kit_); }

  testnet::AvServer room_;
  std::shared_ptr<plat::LocalCrashReportKit> kit_;
};

}  // namespace avclienttest
