// The public layer against the loopback IM access point: the transport
// bound for "alice" (tiny id 10001) through a real TCP engine, the shared
// manager marked signed in for her, the push and status listeners
// registered as the start-up registers them, and the log store's address
// pointed at the access point's HTTP listener.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/Vossa/source/ZELInnerPush.h"
#include "platform/BuildSettings.h"
#include "tests/imkit/Vossa/source/VossaTestSupport.h"
#include "tests/imkit/imcore/src/pbgen/commands/TestHex.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace vossatest {

constexpr const char* kAliceTinyId = "10001";
constexpr int32_t kSdkAppId = 1400012345;

// What the video bridge handed to its signalling push listener.
class VideoPushes {
 public:
  VideoPushes() {
    VossaInt::sharedInstance().setSharpSvrPushListener(
        [this](const OMCommandResp& resp) {
          std::lock_guard<std::mutex> lock(mutex_);
          bodies_.push_back(resp.rspbody);
        },
        nullptr);
  }
  ~VideoPushes() { VossaInt::sharedInstance().setSharpSvrPushListener(nullptr, nullptr); }
  std::vector<std::string> bodies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bodies_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> bodies_;
};

inline ZELLoginParam AliceParam() {
  ZELLoginParam p;
  p.accountType = "0";
  p.identifier = "alice";
  p.userSig = "sig-of-alice";
  p.appidAt3rd = std::to_string(kSdkAppId);
  p.sdkAppId = kSdkAppId;
  return p;
}

class PublicWire : public yortest::WireTest {
 protected:
  // `enableIM`: which push listener the start-up registers.
  void StartKit(bool enableIM) {
    vossatest::ResetKitAboveTransport();
    ZELGlobalConfig::sharedInstance().setEnableIM(enableIM);
    plat::BuildSettings::shared().overrideForTesting(
        "im.logUpload.fileEndpoint", "http://127.0.0.1:" + std::to_string(server.httpPort()));
    auto bound = BindAlice();
    ASSERT_TRUE(PumpUntil([&] { return bound->Succ() == 1; }));
    // The parameters stay; the ticket step fails (the access point knows
    // no user signature of alice) before the test goes on.
    im().login(AliceParam(), nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return im().loginStatus() == ZELLoginStatusSignedOut; }));
    Settle();
    vossatest::MarkSignedIn("alice");
    im().user()->tinyId = 10001;
    im().user()->sdkAppId = kSdkAppId;
    im().user()->accoutType = "0";
    im().user()->appidAt3rd = std::to_string(kSdkAppId);
    ZELInnerPush::sharedInstance().InitPushConfig();
  }
  void TearDown() override {
    Settle();
    vossatest::ResetKitAboveTransport();
    plat::BuildSettings::shared().resetForTesting();
    yortest::WireTest::TearDown();
  }
  static ZELManager& im() { return ZELManager::sharedInstance(); }
  // The bodies of `command` the access point received, in order.
  std::vector<std::string> Received(const std::string& command) {
    std::vector<std::string> bodies;
    for (const auto& r : server.requests()) {
      if (r.command == command) bodies.push_back(r.body);
    }
    return bodies;
  }
  bool WaitForRequests(const std::string& command, size_t n) {
    return PumpUntil([&] { return Received(command).size() >= n; });
  }
  bool WaitForConsole(const plat::ConsoleLog::Capture& console, const std::string& line) {
    return PumpUntil([&] { return console.contains(line); });
  }
};

using improto_test::Hex;

}  // namespace vossatest
