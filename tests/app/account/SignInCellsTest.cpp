// The sign-in form cell's two callbacks and the agreement page's address
// by language and server set.
#include <gtest/gtest.h>

#include <string>

#include "app/account/LicenseAgreeMentViewController.h"
#include "app/account/LoginTableViewCell.h"
#include "app/core/AppServerMgr.h"
#include "platform/ui/Button.h"
#include "platform/ui/web/WebView.h"
#include "tests/app/account/AccountScreenTestSupport.h"

namespace signincellstest {

class SignInCellsTest : public accounttest::AccountScreenTest {
 protected:
  std::string loadedAddress(const std::string& title) {
    auto page = std::make_shared<LicenseAgreeMentViewController>();
    pushed(page);
    auto web = page->webView();
    if (!web || !web->request()) return "<none>";
    EXPECT_EQ(page->view(), web);
    EXPECT_EQ(page->title(), title);
    EXPECT_EQ(web->backgroundColor(), plat::ui::Color::whiteColor());
    return web->request()->url;
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(server_.port()) + "/live-res/"; }
};

TEST_F(SignInCellsTest, TheAgreementPageFollowsTheLanguage) {
  struct Case {
    const char* language;
    const char* path;
    const char* title;
  } cases[] = {{"zh-Hans", "/system/protocol.html", "用户协议"},
               {"zh-Hant", "/system/protocol-ft.html", "用戶協議"},
               {"en", "/system/protocol-en.html", "User agreement"},
               {"fr", "/system/protocol-en.html", "User agreement"}};
  for (const auto& c : cases) {
    useLanguage(c.language);
    EXPECT_EQ(loadedAddress(c.title), base() + c.path) << c.language;
  }
}

TEST_F(SignInCellsTest, AnotherServerSetChangesTheBaseNotThePath) {
  useLanguage("zh-Hant");
  EXPECT_EQ(loadedAddress("用戶協議"), base() + "/system/protocol-ft.html");
  plat::UserDefaults::standardUserDefaults().setObject(Json::Value("20"), "SAVE_SERVER_TYPE_KEY");
  AppServerMgr::resetForTesting();
  EXPECT_EQ(loadedAddress("用戶協議"), "http://live-res.tavolen.example/live/resource//system/protocol-ft.html");
}

TEST_F(SignInCellsTest, TheFormCellRunsEachButtonsCallbackAndNothingWhenUnset) {
  auto cell = LoginTableViewCell::create();
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->selectionStyle(), plat::ui::TableViewCellSelectionStyle::None);
  ASSERT_TRUE(cell->sendBtn() && cell->loginBtn() && cell->phoneText() && cell->codeText() && cell->license());
  // The send button is seen before a number is typed: grey, yet it takes a tap.
  EXPECT_EQ(cell->sendBtn()->backgroundColor(), plat::ui::Color::fromBytes(178, 178, 178));
  EXPECT_TRUE(cell->sendBtn()->isEnabled());
  window_->addSubview(cell);
  int sends = 0;
  int logins = 0;
  // Only the send callback is set: the sign-in button does nothing.
  cell->setSendOption([&] { ++sends; });
  ASSERT_TRUE(finger_->tapView(*cell->loginBtn()));
  EXPECT_EQ(sends, 0);
  ASSERT_TRUE(finger_->tapView(*cell->sendBtn()));
  EXPECT_EQ(sends, 1);
  cell->setLoginOption([&] { ++logins; });
  ASSERT_TRUE(finger_->tapView(*cell->loginBtn()));
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(sends, 1);

  // The screen sets the separator lines to half a point.
  cell->setCodeLineHeight(0.5);
  cell->setPhoneLineHeight(0.5);
  cell->setAuthCodeLineHeight(0.5);
  EXPECT_EQ(cell->codeLine()->frame().height(), 0.5);
  EXPECT_EQ(cell->phoneLine()->frame().height(), 0.5);
  EXPECT_EQ(cell->passwordLine()->frame().height(), 0.5);
}

}  // namespace signincellstest
