/*
 * Checks VersionMgr's update check against a local test server that plays the store's lookup
 * service. The app version is fixed at 2.3.1, and lookUp() sets the server's answer, starts the
 * check and returns after the request has arrived and the work that follows has settled. The tests
 * then look at the visible alerts and at the addresses the application was asked to open.
 */
#include <gtest/gtest.h>

#include "app/core/VersionMgr.h"
#include "platform/ConsoleLog.h"
#include "tests/app/core/ManagerTestSupport.h"

namespace {

class VersionMgrTest : public apptest::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    plat::BuildSettings::shared().overrideForTesting("bundle.CFBundleShortVersionString", "2.3.1");
  }
  void lookUp(const std::string& body) {
    server_.setAnswer("/lookup", testnet::Answer::text(200, body, "application/json"), false);
    // Counted before the check starts, so that a later round in the same test waits for its own
    // request and not for one already received. settle() then lets the answer be handled; without
    // it a test expecting no alert could pass too early.
    const size_t before = requestsTo("/lookup").size();
    VersionMgr::sharedInstance().checkUpdateWithUrl("http://127.0.0.1:" + std::to_string(server_.port()) + "/lookup");
    ASSERT_TRUE(runUntil([&] { return requestsTo("/lookup").size() > before; }));
    settle();
  }
};

TEST_F(VersionMgrTest, AnyOtherPublishedVersionTextOffersTheStorePage) {
  // 2.3.0 is lower than the app's 2.3.1 and is offered all the same: the texts are compared for
  // difference, not for order.
  lookUp(R"([{"version":"2.3.0","releaseNotes":"Fixes","trackViewUrl":"https://store.tavolen.example/app/id1"}])");
  ASSERT_TRUE(runUntil([] { return !plat::ui::AlertView::visibleAlerts().empty(); }));
  auto alerts = plat::ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title(), "版本更新");
  EXPECT_EQ(alerts[0]->message(), "Fixes");
  EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"取消", "更新"}));
  alerts[0]->clickButtonAtIndex(1);
  EXPECT_EQ(plat::ui::Application::sharedApplication().openedURLs(),
            (std::vector<std::string>{"https://store.tavolen.example/app/id1"}));
}

TEST_F(VersionMgrTest, ConsoleLinesOfTheCheck) {
  // Has to exist before the check starts, or the version line would be missed.
  plat::ConsoleLog::Capture capture;
  lookUp(R"([{"version":"2.3.0","releaseNotes":"","trackViewUrl":"https://store.tavolen.example/app/id1"}])");
  ASSERT_TRUE(runUntil([] { return !plat::ui::AlertView::visibleAlerts().empty(); }));
  plat::ui::AlertView::visibleAlerts()[0]->clickButtonAtIndex(1);
  EXPECT_TRUE(capture.contains("version --> 2.3.0"));
  EXPECT_TRUE(capture.contains("url------> https://store.tavolen.example/app/id1"));
}

TEST_F(VersionMgrTest, CancelOpensNothing) {
  lookUp(R"([{"version":"2.4.0","releaseNotes":"","trackViewUrl":"https://store.tavolen.example/app/id1"}])");
  ASSERT_TRUE(runUntil([] { return !plat::ui::AlertView::visibleAlerts().empty(); }));
  // Index 0 is the cancel button, 1 the update button.
  plat::ui::AlertView::visibleAlerts()[0]->clickButtonAtIndex(0);
  EXPECT_TRUE(plat::ui::Application::sharedApplication().openedURLs().empty());
}

TEST_F(VersionMgrTest, EqualVersionsAndMalformedAnswersShowNothing) {
  // The first body has the app's own version; the others each lack something the check needs.
  // {"version":"1"} differs from 2.3.1 and would bring an alert if the list around it were not
  // required.
  for (const char* body : {R"([{"version":"2.3.1","trackViewUrl":"x"}])", "[]", R"({"version":"1"})",
                           R"([{"trackViewUrl":"x"}])", "[42]", "not json"}) {
    lookUp(body);
    EXPECT_TRUE(plat::ui::AlertView::visibleAlerts().empty()) << body;
  }
}

}  // namespace
