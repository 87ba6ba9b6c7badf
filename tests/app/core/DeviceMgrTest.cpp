#include <gtest/gtest.h>

#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/VersionMgr.h"
#include "platform/Device.h"
#include "tests/app/core/ManagerTestSupport.h"

namespace {

constexpr const char* kAdid = "0F0E0D0C-0B0A-4908-8706-050403020100";

class DeviceMgrTest : public apptest::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    plat::BuildSettings::shared().overrideForTesting("device.advertisingIdentifier", kAdid);
    answer("base/report/active", 0);
  }
  DeviceMgr& mgr() { return DeviceMgr::sharedInstance(); }
  std::vector<testnet::RecordedRequest> presence() const {
    return requestsTo("/liveapi/base/report/active");
  }
  // Waits until `n` presence reports have arrived, then a little more.
  void expectPresence(size_t n) {
    EXPECT_TRUE(runUntil([&] { return presence().size() >= n; }));
    settle();
    EXPECT_EQ(presence().size(), n);
  }
};

TEST_F(DeviceMgrTest, AMatchingMarkerSendsNoDeviceReport) {
  mgr().setDeviceIDKeychainValue();
  ASSERT_EQ(mgr().getDeviceIDKeychainString(), std::string(kAdid) + "_1.0.0");
  mgr().checkDeviceID();
  settle();
  EXPECT_EQ(countOf("base/report/device"), deviceReportsBefore_);
}

TEST_F(DeviceMgrTest, AnotherVersionIsReportedOnceAndTheMarkerRewrittenOnAnyAnswer) {
  mgr().setDeviceIDKeychainValue();
  plat::BuildSettings::shared().overrideForTesting("bundle.CFBundleShortVersionString", "1.1.0");
  // The server refuses the report; any answer still counts.
  answer("base/report/device", 500);
  mgr().checkDeviceID();
  ASSERT_TRUE(runUntil([&] { return countOf("base/report/device") == deviceReportsBefore_ + 1; }));
  ASSERT_TRUE(runUntil([&] {
    return mgr().getDeviceIDKeychainString() == std::string(kAdid) + "_1.1.0";
  }));
  const auto report = requestsTo("/liveapi/base/report/device").back();
  EXPECT_EQ(report.method, "GET");
  EXPECT_EQ(fieldOf(report, "devid"), kAdid);
  EXPECT_EQ(fieldOf(report, "devicename"), plat::Device::current().machineIdentifier());
  EXPECT_EQ(fieldOf(report, "deviceos"), "iOS 10.3");
  EXPECT_EQ(fieldOf(report, "appversion"), "1.1.0");
  EXPECT_EQ(fieldOf(report, "platform"), "1");
  EXPECT_EQ(fieldOf(report, "packageident"), "com.tavolen.student");
  EXPECT_TRUE(report.signatureValid);
  // Now the marker matches: the next start sends nothing.
  mgr().checkDeviceID();
  settle();
  EXPECT_EQ(countOf("base/report/device"), deviceReportsBefore_ + 1);
}

TEST_F(DeviceMgrTest, AnEmptyMarkerCountsAsMissingAndAnUnansweredReportLeavesItUnwritten) {
  plat::KeychainItem empty;
  empty.generic = kDeviceIdKeychainIdentifier;
  ASSERT_EQ(plat::Keychain::shared().add(empty), plat::KeychainStatus::success);
  server_.setAnswer("/liveapi/base/report/device", testnet::Answer::closed());
  mgr().checkDeviceID();
  ASSERT_TRUE(runUntil([&] { return countOf("base/report/device") > deviceReportsBefore_; }));
  settle();
  EXPECT_EQ(mgr().getDeviceIDKeychainString(), "");
}

TEST_F(DeviceMgrTest, PresenceCodesFollowBusyAndOnline) {
  apptest::signIn("77", "tok");
  mgr().setDeviceIDKeychainValue();
  mgr().runTask();  // online and free
  expectPresence(1);
  mgr().setIsBusy(true);  // busy
  expectPresence(2);
  mgr().setIsOnline(false);  // offline wins over busy
  expectPresence(3);
  mgr().setIsBusy(false);  // offline: the change sends nothing
  settle();
  EXPECT_EQ(presence().size(), 3u);
  mgr().setIsOnline(false);  // sent even without a change
  expectPresence(4);
  const auto reports = presence();
  std::vector<std::string> codes;
  for (const auto& r : reports) codes.push_back(fieldOf(r, "online_status"));
  EXPECT_EQ(codes, (std::vector<std::string>{"1", "5", "9", "9"}));
  const auto& first = reports[0];
  EXPECT_EQ(fieldOf(first, "login_uid"), "77");
  EXPECT_EQ(fieldOf(first, "login_token"), "tok");
  EXPECT_EQ(fieldOf(first, "uid"), "77");
  EXPECT_EQ(fieldOf(first, "devid"), std::string(kAdid) + "_1.0.0");
  EXPECT_EQ(fieldOf(first, "device_name"), plat::Device::current().machineIdentifier());
  EXPECT_EQ(fieldOf(first, "deviceos"), "iOS 10.3");
  for (const char* empty : {"longitude", "latitude", "province", "city"}) {
    EXPECT_EQ(fieldOf(first, empty), "") << empty;
  }
  EXPECT_EQ(fieldOf(first, "packageident"), "com.tavolen.student");
}

TEST_F(DeviceMgrTest, SignedOutPresenceSendsNothingAndCallsNeitherBlock) {
  int calls = 0;
  mgr().reportActiveSucc([&](const Json::Value&) { ++calls; }, [&](const std::string&) { ++calls; });
  mgr().setIsOnline(true);
  mgr().runTask();
  settle();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(presence().empty());
}

TEST_F(DeviceMgrTest, PresenceBlocksGetTheEnvelopeOrTheFailure) {
  apptest::signIn("77", "tok");
  Json::Value envelope;
  mgr().reportActiveSucc([&](const Json::Value& e) { envelope = e; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return envelope.isObject(); }));
  EXPECT_EQ(envelope["code"].asInt(), 0);
  server_.setAnswer("/liveapi/base/report/active", testnet::Answer::closed());
  std::optional<std::string> failure;
  mgr().reportActiveSucc(nullptr, [&](const std::string& e) { failure = e; });
  EXPECT_TRUE(runUntil([&] { return failure.has_value(); }));
}

TEST_F(DeviceMgrTest, ASecondRunTaskReplacesTheTimerAndReportsAtOnce) {
  apptest::signIn("77", "tok");
  mgr().runTask();
  expectPresence(1);
  clock_->advanceSeconds(100);
  mgr().runTask();  // reports now; the next report is 180 s from here
  expectPresence(2);
  clock_->advanceSeconds(179);
  settle();
  EXPECT_EQ(presence().size(), 2u);  // the first timer's turn (at 180) is gone
  clock_->advanceSeconds(1);
  expectPresence(3);
  clock_->advanceSeconds(180);
  expectPresence(4);
  EXPECT_TRUE(mgr().isReportTimerRunning());
}

TEST_F(DeviceMgrTest, TheTimerSkipsReportsWhileNobodyIsSignedIn) {
  apptest::signIn("77", "tok");
  mgr().runTask();
  expectPresence(1);
  LoginMgr::sharedInstance().logout();
  clock_->advanceSeconds(180);
  settle();
  EXPECT_EQ(presence().size(), 1u);
  EXPECT_TRUE(mgr().isReportTimerRunning());
}

struct ModelCase {
  const char* machine;
  const char* name;
};

class DeviceModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(DeviceModelTest, MachineIdentifiersGiveModelNames) {
  EXPECT_EQ(DeviceMgr::deviceModelName(GetParam().machine), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceModelTest,
    ::testing::Values(ModelCase{"iPhone8,1", "iPhone 6s"}, ModelCase{"iPhone3,3", "iPhone 4"},
                      ModelCase{"iPhone5,4", "iPhone 5c"}, ModelCase{"iPhone7,1", "iPhone 6 Plus"},
                      ModelCase{"iPod5,1", "iPod Touch 5G"}, ModelCase{"iPad2,7", "iPad Mini 1G"},
                      ModelCase{"iPad3,2", "iPad 3 (A1403)"}, ModelCase{"iPad4,6", "iPad Mini 2G (A1491)"},
                      ModelCase{"x86_64", "iPhone Simulator"}, ModelCase{"i386", "iPhone Simulator"},
                      // Not in the table: passed through.
                      ModelCase{"iPhone9,1", "iPhone9,1"}, ModelCase{"iPhone8,4", "iPhone8,4"},
                      ModelCase{"", ""}));

TEST_F(DeviceMgrTest, HeadphonesPulledOutStopAudioOtherRouteChangesDoNot) {
  int stops = 0;
  NotificationUtil::registerNotification(this, [&](const plat::Notification&) { ++stops; },
                                         kNotificationHeadsetOutAudioStop);
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  session.postRouteChange(plat::kAudioSessionRouteChangeOldDeviceUnavailable, {plat::kAudioSessionPortBluetoothA2DP});
  session.postRouteChange(plat::kAudioSessionRouteChangeNewDeviceAvailable, {plat::kAudioSessionPortHeadphones});
  session.postRouteChange(plat::kAudioSessionRouteChangeOldDeviceUnavailable, {});
  EXPECT_EQ(stops, 0);
  session.postRouteChange(plat::kAudioSessionRouteChangeOldDeviceUnavailable, {plat::kAudioSessionPortHeadphones});
  EXPECT_EQ(stops, 1);
  NotificationUtil::removeObserver(this);
}

TEST_F(DeviceMgrTest, TheEndOfAnInterruptionResumesInTheForegroundAndHoldsOnInTheBackground) {
  int resumes = 0;
  NotificationUtil::registerNotification(this, [&](const plat::Notification&) { ++resumes; },
                                         kNotificationAudioPlayForeground);
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  auto& app = plat::ui::Application::sharedApplication();
  app.launch();
  session.postInterruption(plat::kAudioSessionInterruptionBegan);
  EXPECT_EQ(resumes, 0);
  session.postInterruption(plat::kAudioSessionInterruptionEnded);
  EXPECT_EQ(resumes, 1);
  app.enterBackground();
  EXPECT_FALSE(mgr().isAppOnForeground());
  const size_t tasks = app.backgroundTaskCount();
  session.postInterruption(plat::kAudioSessionInterruptionEnded);
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(app.backgroundTaskCount(), tasks + 1);
  app.enterForeground();
  EXPECT_TRUE(mgr().isAppOnForeground());
  EXPECT_EQ(app.backgroundTaskCount(), tasks);
  NotificationUtil::removeObserver(this);
}

TEST_F(DeviceMgrTest, CameraPermissionIsAskedForOnceUndecidedAndAlertedWhenDenied) {
  plat::CameraAccess& camera = plat::CameraAccess::shared();
  mgr().checkCamera();
  EXPECT_EQ(camera.questionsAsked(), 1);
  EXPECT_TRUE(plat::ui::AlertView::visibleAlerts().empty());
  camera.answer(false);
  settle();
  EXPECT_TRUE(plat::ui::AlertView::visibleAlerts().empty());
  mgr().checkCamera();
  ASSERT_EQ(plat::ui::AlertView::visibleAlerts().size(), 1u);
  auto alert = plat::ui::AlertView::visibleAlerts()[0];
  EXPECT_EQ(alert->title(), "");
  EXPECT_EQ(alert->message(), LangUtil::langForKey("check_camera_alert", "demvo"));
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{LangUtil::langForKey("ok", "tobrek")}));
  alert->clickButtonAtIndex(0);
  settle();
  EXPECT_TRUE(exitCodes_.empty());
  EXPECT_TRUE(plat::ui::Application::sharedApplication().openedURLs().empty());
  for (auto status : {plat::CameraAuthorization::Restricted, plat::CameraAuthorization::Authorized}) {
    camera.setAuthorizationStatus(status);
    mgr().checkCamera();
  }
  EXPECT_TRUE(plat::ui::AlertView::visibleAlerts().empty());
  EXPECT_EQ(camera.questionsAsked(), 1);
}

TEST_F(DeviceMgrTest, MicrophoneDeniedShowsTheAlertAfterTheAnswer) {
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  mgr().checkMic();
  EXPECT_TRUE(session.askedForRecordPermission());
  settle();
  EXPECT_TRUE(plat::ui::AlertView::visibleAlerts().empty());
  session.answerRecordPermission(false);
  ASSERT_TRUE(runUntil([] { return !plat::ui::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(plat::ui::AlertView::visibleAlerts()[0]->message(), LangUtil::langForKey("check_mic_alert", "demvo"));
  plat::ui::AlertView::resetForTesting();
  session.answerRecordPermission(true);
  mgr().checkMic();
  settle();
  EXPECT_TRUE(plat::ui::AlertView::visibleAlerts().empty());
}

}  // namespace
