/*
 * Runs DeviceMgr against prepared answers of a test server and checks what a configuration leads
 * to: the fields of the request, the feature switches, the administrator accounts, the update
 * alerts and the end of the process. Most tests build a JSON content and hand it to configure(),
 * which returns once the manager holds a new configuration. They then read the manager's state,
 * click the alert that appeared, and compare the opened URLs and the recorded exit codes. The last
 * test passes custom alerts to the manager directly and needs no request.
 */
#include <gtest/gtest.h>

#include "app/core/AppDelegate.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/VersionMgr.h"
#include "platform/ui/Window.h"
#include "tests/app/core/ManagerTestSupport.h"

namespace {

class ServerConfigTest : public apptest::ManagerTest {
 protected:
  DeviceMgr& mgr() { return DeviceMgr::sharedInstance(); }
  // Answers the configuration request with `content` and waits for it.
  void configure(const Json::Value& content) {
    answer("base/getServerConfig", 0, content);
    // The wait is for a change, not for a value that is set: several tests configure twice, and a
    // plain check for a configuration would be true at once from the first answer.
    const auto before = mgr().serverConfig();
    mgr().checkAppCofig();
    ASSERT_TRUE(runUntil([&] { return mgr().serverConfig() != before; }));
  }
  // Null stands for no alert as well as for several, so a non-null result proves that exactly one
  // is visible.
  std::shared_ptr<plat::ui::AlertView> onlyAlert() {
    auto alerts = plat::ui::AlertView::visibleAlerts();
    return alerts.size() == 1 ? alerts[0] : nullptr;
  }
  std::string demvo(const char* key) { return LangUtil::langForKey(key, "demvo"); }
  const std::vector<std::string>& opened() {
    return plat::ui::Application::sharedApplication().openedURLs();
  }
};

TEST_F(ServerConfigTest, TheRequestCarriesTheDeviceAndVersion) {
  apptest::signIn("77", "tok");
  configure(Json::Value(Json::objectValue));
  // The request looked at is the latest one to this path, the one configure() has just waited for.
  const auto request = requestsTo("/liveapi/base/getServerConfig").back();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(fieldOf(request, "login_uid"), "77");
  EXPECT_EQ(fieldOf(request, "login_token"), "tok");
  EXPECT_EQ(fieldOf(request, "platform"), "1");
  EXPECT_EQ(fieldOf(request, "packindent"), "com.tavolen.student");
  EXPECT_EQ(fieldOf(request, "devid"), mgr().getADID());
  EXPECT_EQ(fieldOf(request, "version"), "1.0.0");
  EXPECT_TRUE(request.signatureValid);
}

TEST_F(ServerConfigTest, FeatureSwitchesOnlyEverTurnOn) {
  // Before any configuration the accounts are absent, which differs from the list holding one
  // empty text that an empty "admin_account" gives.
  EXPECT_FALSE(mgr().getAdminAcounts().has_value());
  Json::Value off(Json::objectValue);
  off["use_flv"] = 0;
  // A negative number counts as off, just like 0.
  off["use_transcoding"] = -3;
  configure(off);
  EXPECT_FALSE(mgr().isUseFlv());
  EXPECT_FALSE(mgr().isTranCode());
  Json::Value on(Json::objectValue);
  on["use_flv"] = 1;
  // A switch may arrive as text: "2" is read as a number and turns it on. Together with the 5
  // below, it shows that the value need not be exactly 1.
  on["use_transcoding"] = "2";
  on["use_test_speed"] = 1;
  on["use_collect_event"] = 5;
  configure(on);
  EXPECT_TRUE(mgr().isUseFlv());
  EXPECT_TRUE(mgr().isTranCode());
  EXPECT_TRUE(mgr().isTestSpeed());
  EXPECT_TRUE(mgr().isCollectEvent());
  configure(off);  // a later 0 does not reset
  EXPECT_TRUE(mgr().isUseFlv());
  EXPECT_TRUE(mgr().isTranCode());
  ASSERT_TRUE(mgr().serverConfig());
  // The stored configuration follows the latest answer, here 0, while isUseFlv() keeps the earlier
  // 1. The two must not be taken for the same value.
  EXPECT_EQ(mgr().serverConfig()->use_flv, 0);
}

TEST_F(ServerConfigTest, AnAnswerWithoutContentOrAFailureChangesNothing) {
  // This answer has code 0 but no content. configure() can't be used here, since it waits for a
  // new configuration that must not come, so the test counts requests instead.
  server_.setAnswer("/liveapi/base/getServerConfig", testnet::Answer::text(200, R"({"code":0,"msg":""})", "application/json"));
  mgr().checkAppCofig();
  ASSERT_TRUE(runUntil([&] { return countOf("base/getServerConfig") == 1; }));
  // The count rises when the server gets the request, which may be before the client has handled
  // the answer. Without this wait the checks at the end could pass too early.
  settle();
  server_.setAnswer("/liveapi/base/getServerConfig", testnet::Answer::closed());
  mgr().checkAppCofig();
  // (the client may send a request again on a connection that closed)
  ASSERT_TRUE(runUntil([&] { return countOf("base/getServerConfig") >= 2; }));
  settle();
  EXPECT_FALSE(mgr().serverConfig());
  EXPECT_FALSE(mgr().getAdminAcounts().has_value());
  EXPECT_TRUE(plat::ui::AlertView::visibleAlerts().empty());
}

TEST_F(ServerConfigTest, AdminAccountsAreSplitAtCommas) {
  struct Case {
    const char* text;
    std::vector<std::string> accounts;
  };
  // Splitting gives one part more than there are commas: "a,b" has one comma and two parts, "" has
  // none and still gives one part, the empty text.
  for (const Case& c : {Case{"a,b", {"a", "b"}}, Case{"", {""}}, Case{"liveadmin", {"liveadmin"}}}) {
    Json::Value content(Json::objectValue);
    content["admin_account"] = c.text;
    configure(content);
    ASSERT_TRUE(mgr().getAdminAcounts().has_value()) << c.text;
    EXPECT_EQ(*mgr().getAdminAcounts(), c.accounts) << c.text;
  }
}

TEST_F(ServerConfigTest, AnOptionalUpdateOffersTheStoreAndKeepsRunning) {
  Json::Value content(Json::objectValue);
  content["version_status"] = 2;
  content["latest_version"] = "2.0.0";
  configure(content);  // no "update_desc": an empty message
  auto alert = onlyAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->tag(), kOptionalUpdateAlertTag);
  EXPECT_EQ(alert->title(), demvo("demvo_app_update_title") + ":2.0.0");
  EXPECT_EQ(alert->message(), "");
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{demvo("demvo_cancle"), demvo("demvo_enter")}));
  // Index 0 is the cancel title, so no page is opened.
  alert->clickButtonAtIndex(0);
  EXPECT_TRUE(opened().empty());
  // The same content raises a new alert. The first one must be gone by now, or onlyAlert() would
  // see two and return null.
  configure(content);
  onlyAlert()->clickButtonAtIndex(1);
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_EQ(opened()[0], plat::BuildSettings::shared().string("store.commonPage"));
  // Two seconds are well beyond the 1.1 seconds within which a forced update ends the process, so
  // an exit set off by mistake would show here.
  clock_->advanceSeconds(2);
  settle();
  EXPECT_TRUE(exitCodes_.empty());
}

TEST_F(ServerConfigTest, AForcedUpdateOpensTheStoreAndEndsTheProcessAfterTheFade) {
  // The delegate carries this window because the exit fades it: its alpha is read at the end of
  // the test. The fixture alone has no such window, and then the exit comes at once.
  auto window = std::make_shared<plat::ui::Window>(plat::ui::Rect{0, 0, 375, 667});
  auto delegate = std::make_shared<AppDelegate>();
  delegate->setWindow(window);
  plat::ui::Application::sharedApplication().setDelegate(delegate);
  // With this bundle identifier the click opens "store.ownPage", where the optional update opened
  // "store.commonPage".
  plat::BuildSettings::shared().overrideForTesting("bundle.CFBundleIdentifier", "com.fernwick.qrzt");
  Json::Value content(Json::objectValue);
  content["version_status"] = 1;
  content["update_desc"] = "Please update";
  content["latest_version"] = "3.1.0";
  configure(content);
  auto alert = onlyAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->tag(), kForcedUpdateAlertTag);
  EXPECT_EQ(alert->message(), "Please update");
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{demvo("demvo_enter")}));
  // The only button is also the cancel button, so the alert offers no way past the update.
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  alert->clickButtonAtIndex(0);
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_EQ(opened()[0], plat::BuildSettings::shared().string("store.ownPage"));
  // The end of the process is bracketed: nothing at 0.5 s, exit code 0 at 0.5 + 0.6 = 1.1 s.
  clock_->advanceSeconds(0.5);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(exitCodes_.empty());
  clock_->advanceSeconds(0.6);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(exitCodes_, (std::vector<int>{0}));
  EXPECT_EQ(window->alpha(), 0);
}

TEST_F(ServerConfigTest, OtherStatusesShowNoAlert) {
  // Only 1 (forced) and 2 (optional) raise an alert in these tests; the values here lie just
  // outside them.
  for (int status : {0, 3, -1}) {
    Json::Value content(Json::objectValue);
    content["version_status"] = status;
    configure(content);
  }
  EXPECT_TRUE(plat::ui::AlertView::visibleAlerts().empty());
}

TEST_F(ServerConfigTest, TheStoreCustomAlertLeadsToTheStoreAndCloses) {
  // This alert never gets the store tag. Both alerts are clicked at index 0, so the tag alone
  // decides whether the store opens.
  auto other = BQCustomAlertView::create("", "m", {}, std::string("ok"), std::nullopt, 0);
  mgr().clickedButtonAtIndexView(*other, 0);
  EXPECT_TRUE(opened().empty());
  auto store = BQCustomAlertView::create("", "m", {}, std::string("ok"), std::nullopt, 0);
  store->setTag(kStoreCustomAlertTag);
  mgr().clickedButtonAtIndexView(*store, 0);
  EXPECT_EQ(opened().size(), 1u);
  EXPECT_EQ(exitCodes_, (std::vector<int>{0}));  // no window: at once
}

}  // namespace
