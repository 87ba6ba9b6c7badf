/*
 * Launches the application's delegate against a loopback server and reads the failure reports that
 * arrive at "base/bug/gather". The fixture first answers the start-up's ordinary requests and
 * replaces the IM transport, so that they add no reports of their own. Each test prepares its user
 * or settings, calls launch(), waits for the first report and compares the text in its body.
 */
#include <gtest/gtest.h>

#include "app/core/AppDelegate.h"
#include "platform/ui/Keyboard.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "platform/ui/Application.h"
#include "tests/app/core/AppClientTestSupport.h"

namespace {

// The start-up's failure reports, as the application server receives them.
class StartupReportsTest : public apptest::LoopbackClientTest {
 protected:
  void SetUp() override {
    LoopbackClientTest::SetUp();
    // The start-up's own requests are answered, so that only the failures
    // under test are reported.
    for (const char* api : {"base/report/device", "base/getServerConfig", "base/timer/sysTime",
                            "account/info/getNicknameLimit", "v3/discovery/getConfig", "/v3/discovery/loadDefault",
                            "/bank/account/getWithdrawVisible", "im/sensitiveWord/v2/getList",
                            "v3/base/label/loadListByGrade"}) {
      // The names are joined as they stand: "/bank/account/getWithdrawVisible" is registered as
      // "/liveapi//bank/account/getWithdrawVisible", with two slashes, while
      // "base/getServerConfig" gets one.
      server_.setAnswer(std::string("/liveapi/") + api,
                        testnet::Answer::envelope(0, "", Json::Value(Json::objectValue)));
    }
    // The "me" tab's own page asks its new fans at start-up.
    server_.setAnswer("/liveapi/relation/attention/count", testnet::Answer::envelope(0, "", Json::Value(Json::objectValue)));
    plat::ui::Application::sharedApplication().resetForTesting();
    // The application and the IM manager are shared by the whole process, so they are reset here
    // and again in TearDown(), and no test starts with the state of another.
    ZELManager::sharedInstance().resetForTesting();
    // The IM kit's transport is not part of these reports.
    ZELManager::setTransportStarterForTesting(
        [](int32_t, int32_t, int32_t) { return &YorSDKProxy::sharedInstance(); });
  }
  void TearDown() override {
    // A signed-in user without a nickname gets the nickname screen at
    // launch, whose field takes the keyboard.
    plat::ui::Keyboard::shared().resetForTesting();
    plat::ui::Application::sharedApplication().resetForTesting();
    ZELManager::sharedInstance().resetForTesting();
    LoopbackClientTest::TearDown();
  }
  // The delegate has to be set before launch() so that the launch reaches it. Whatever the
  // start-up reads, such as the signed-in user or overridden settings, must be in place before
  // this call.
  void launch() {
    plat::ui::Application::sharedApplication().setDelegate(std::make_shared<AppDelegate>());
    plat::ui::Application::sharedApplication().launch();
  }
  // Returns the first field named "text", or an empty text if there is none; the comparisons in
  // the tests then fail, as they look for words that an empty text does not contain.
  std::string reportText(const testnet::RecordedRequest& request) {
    for (const auto& [name, value] : request.bodyFields) {
      if (name == "text") return value;
    }
    return "";
  }
};

TEST_F(StartupReportsTest, AnUncaughtFailureIsReportedOnceWithTheUserAndTheStack) {
  apptest::signIn("77", "tok");
  launch();
  plat::ui::Application::sharedApplication().reportUncaughtFailure("RangeError",
                                                                   "index 3 beyond bounds");
  ASSERT_TRUE(runUntil([&] { return !requestsTo("/liveapi/base/bug/gather").empty(); }));
  // The wait above ends with the first report. The extra time gives a second one the chance to
  // arrive, and without it the count of 1 would prove little.
  settle();
  const auto reports = requestsTo("/liveapi/base/bug/gather");
  ASSERT_EQ(reports.size(), 1u);
  const std::string text = reportText(reports[0]);
  // rfind() from position 0 can only match at the very start, so the result is 0 exactly when the
  // text begins with these words. The comparison stops at the stack's heading, because the stack
  // itself differs from run to run.
  EXPECT_EQ(text.rfind("【iOS】用户：77-页面：AppDelegate-错误信息：【用户77闪退】异常:RangeError"
                       "<br>---------------------<br>原因:index 3 beyond bounds<br>-----------<br>堆栈:",
                       0),
            0u)
      << text;
  EXPECT_TRUE(reports[0].signatureValid);
}

TEST_F(StartupReportsTest, AMalformedLaunchImageListIsReported) {
  plat::UserDefaults::standardUserDefaults().setObject(Json::Value("1"), kDefaultsKeyFirstRunDone);
  Json::Value images(Json::arrayValue);
  // The list is still an array, but its entry is a bare number, and that is what makes it
  // malformed.
  images.append(Json::Value(42));
  plat::BuildSettings::shared().overrideForTesting("bundle.UILaunchImages", images);
  launch();
  ASSERT_TRUE(runUntil([&] { return !requestsTo("/liveapi/base/bug/gather").empty(); }));
  const std::string text = reportText(requestsTo("/liveapi/base/bug/gather")[0]);
  // Searched for anywhere in the text, not at its start: the part about the user comes first, and
  // this test signs nobody in and leaves that part open.
  EXPECT_NE(text.find("页面：AppDelegate-错误信息：获取LaunchImage中的图片 出错"), std::string::npos)
      << text;
}

}  // namespace
