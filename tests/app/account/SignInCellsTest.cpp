// The sign-in form cell's two callbacks, the agreement page's address by
// language and server set, and the page opened from the registration and
// the sign-in screens with its heading below the see-through bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/account/LicenseAgreeMentViewController.h"
#include "app/account/LoginTableViewCell.h"
#include "app/account/LoginViewController.h"
#include "app/account/RegisterViewController.h"
#include "app/core/AppServerMgr.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/web/WebView.h"
#include "tests/app/account/AccountScreenTestSupport.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/platform/net/NetTestSupport.h"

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

// The agreement page is the screen's own view, under the see-through bar:
// opened by a finger on the agreement line of the registration and of
// the sign-in screen, its heading reads whole below the bar, and the page
// still scrolls up under it.
TEST_F(SignInCellsTest, TheAgreementsHeadingReadsBelowTheBarFromRegisterAndFromSignIn) {
  constexpr uint32_t kHeading = 0x1020C0;
  std::string terms;
  for (int i = 0; i < 40; ++i) terms += "<p>The lessons you book are paid in coins before they start.</p>";
  // The page comes over HTTP from the loopback server's resources, at the
  // address the screen joins.
  const std::string address = LicenseAgreeMentViewController::agreementAddress();
  ASSERT_EQ(address.rfind(base(), 0), 0u) << address;
  const std::filesystem::path pages = std::filesystem::path(home_.path()) / "pages";
  nettest::writeFile(pages / address.substr(base().size() + 1),
                     "<html><head><title>Agreement</title></head><body><h1 style=\"color:#1020c0\">"
                     "User agreement</h1>" + terms + "</body></html>");
  server_.addResourceFolder(pages.string());
  std::shared_ptr<plat::ui::NavigationController> nav;
  struct Case {
    const char* from;
    std::function<std::shared_ptr<plat::ui::Label>()> open;
  } cases[] = {
      {"register",
       [&] {
         auto screen = std::make_shared<RegisterViewController>();
         nav = presented(screen);
         return screen->agreement();
       }},
      {"sign-in",
       [&] {
         auto screen = std::make_shared<LoginViewController>();
         nav = presented(screen);
         return screen->loginCell() ? screen->loginCell()->license() : nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    auto line = c.open();
    ASSERT_TRUE(line && nav);
    ASSERT_TRUE(finger_->tapView(*line));
    pass();
    auto page = std::dynamic_pointer_cast<LicenseAgreeMentViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    auto web = page->webView();
    ASSERT_TRUE(web);
    ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
    EXPECT_EQ(web->loadState(), "finished");
    pass();
    window_->layoutIfNeeded();
    auto drawing = apptest::drawn(*window_, std::string("agreement-from-") + c.from);
    ASSERT_TRUE(drawing);
    const double barBottom = nav->navigationBar()->convertRectToView(nav->navigationBar()->bounds(), nullptr).maxY();
    // The heading's ink: all of it below the bar, none under it.
    int below = 0, under = 0;
    for (int y = 0; y < drawing->pixelHeight(); ++y) {
      for (int x = 0; x < drawing->pixelWidth(); ++x) {
        if (!apptest::nearColour(drawing->pixelAt(x, y), kHeading, 0.08)) continue;
        ++(y / drawing->scale() >= barBottom ? below : under);
      }
    }
    EXPECT_GT(below, 200) << "the heading is drawn below the bar";
    EXPECT_EQ(under, 0) << "no part of the heading stands under the bar";
    // The page scrolls up under the bar and back to its top.
    auto scroller = web->scrollView();
    EXPECT_EQ(scroller->contentOffset().y, -barBottom);
    EXPECT_GT(scroller->maximumContentOffset().y, 0);
  }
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
