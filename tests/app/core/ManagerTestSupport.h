// Fixture of the process-wide managers' tests: the loopback application
// server of the client tests, a manual clock for the managers' timers, and
// the managers, the audio session, the camera permission, the application
// and its alerts back at their start.
#pragma once

#include <memory>

#include "app/account/LoginMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/HoldAppMgr.h"
#include "app/core/NetMgr.h"
#include "app/ui/BQAlertView.h"
#include "platform/AudioSession.h"
#include "platform/CameraAccess.h"
#include "platform/Keychain.h"
#include "platform/Clock.h"
#include "platform/ProcessExit.h"
#include "platform/WorkQueue.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Toast.h"
#include "tests/app/core/AppClientTestSupport.h"

namespace apptest {

class ManagerTest : public LoopbackClientTest {
 protected:
  void SetUp() override {
    // Wall time starts at the real time: the response cache dates its files
    // by the file system.
    clock_ = std::make_shared<plat::ManualClock>(
        // (whole seconds, so that the managers' millisecond times are exact).
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()));
    scopedClock_ = std::make_unique<plat::ScopedClock>(clock_);
    LoopbackClientTest::SetUp();
    answer("base/report/device", 0);
    createDeviceMgrOnce();
    resetAll();
    plat::setProcessExitHandlerForTesting([this](int code) { exitCodes_.push_back(code); });
  }
  void TearDown() override {
    plat::WorkQueue::global().drain();
    resetAll();
    plat::setProcessExitHandlerForTesting(nullptr);
    plat::net::Reachability::sharedInstance().clearStatusForTesting();
    LoopbackClientTest::TearDown();
    scopedClock_.reset();
  }
  // The manager reports the device when it is made (first use in the
  // process); that report is let through here, and its marker removed, so
  // that every test starts from an empty keychain. A manager an earlier
  // test's launch made reported to that test's server: it checks again here.
  void createDeviceMgrOnce() {
    static bool created = false;
    if (!created) {
      created = true;
      const bool madeEarlier = DeviceMgr::sharedInstanceMadeForTesting();
      DeviceMgr& manager = DeviceMgr::sharedInstance();
      const bool reports = !madeEarlier || !manager.getDeviceIDKeychainString().has_value();
      if (madeEarlier && reports) manager.checkDeviceID();
      if (reports) {
        ASSERT_TRUE(runUntil([&] { return countOf("base/report/device") == 1; }));
      }
      ASSERT_TRUE(runUntil([] { return DeviceMgr::sharedInstance().getDeviceIDKeychainString().has_value(); }));
    }
    // Past the report's cache time, so that a test's report reaches the
    // server again.
    clock_->advanceSeconds(200);
    plat::KeychainQuery marker;
    marker.generic = kDeviceIdKeychainIdentifier;
    plat::Keychain::shared().remove(marker);
    deviceReportsBefore_ = countOf("base/report/device");
  }
  void resetAll() {
    plat::ui::Application::sharedApplication().resetForTesting();
    plat::AudioSession::sharedInstance().resetForTesting();
    plat::CameraAccess::shared().resetForTesting();
    BQAlertView::sharedInstance().resetForTesting();
    plat::ui::Toast::resetForTesting();
    LoginMgr::sharedInstance().resetForTesting();
    DeviceMgr::sharedInstance().resetForTesting();
    NetMgr::sharedInstance().resetForTesting();
    HoldAppMgr::sharedInstance().resetForTesting();
  }
  // Lets the main loop run for a short real time (the clock stands still),
  // so that anything still coming (a late report, a second block) arrives.
  void settle() {
    plat::MainLoop::main().runUntil([] { return false; }, plat::millis(150));
  }
  // Answers a route of the API with an envelope.
  void answer(const std::string& apiName, int code, const Json::Value& content = Json::Value()) {
    server_.setAnswer("/liveapi/" + apiName, testnet::Answer::envelope(code, "", content));
  }
  size_t countOf(const std::string& apiName) const { return requestsTo("/liveapi/" + apiName).size(); }
  std::string fieldOf(const testnet::RecordedRequest& request, const std::string& name) const {
    return request.field(name).value_or("<missing>");
  }

  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scopedClock_;
  std::vector<int> exitCodes_;
  size_t deviceReportsBefore_ = 0;
};

}  // namespace apptest
