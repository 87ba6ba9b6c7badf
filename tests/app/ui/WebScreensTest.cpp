// The web page screens: the page address with the user's flags, the page's
// title, the application's own links (a user's page, a live course, the
// teacher and verified-student applications) that never navigate, the
// share button, and the plain page's loading overlay.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/account/UserMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/shareView.h"
#include "app/course/BQBecomeTeacherViewController.h"
#include "app/course/VOauthViewController.h"
#include "app/live/LiveUtil.h"
#include "app/profile/MyViewController.h"
#include "app/ui/BQWebViewController.h"
#include "app/ui/WebViewController.h"
#include "platform/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/web/WebView.h"
#include "tests/app/core/AppClientTestSupport.h"
#include "tests/app/ui/ViewKitTestSupport.h"
#include "tests/platform/ui/web/WebTestSupport.h"

namespace webscreenstest {

// Loads a page from a loopback server into the web screens and checks what they do with its
// address, its title and the links followed in it. A test first stores the user's record with
// setUser, because the address and the answers to links depend on it, then calls open(), which
// makes the screen the root of a new navigation controller and waits for the load. Links go in
// through the web view's navigate(), and the result is read from the navigation stack, the toast,
// LiveUtil or shareView. Several of these are shared objects, so the fixture resets them around
// each test.
constexpr const char* kUid = "5002";
constexpr const char* kPagePath = "/activity/spring";

class WebScreensTest : public viewkittest::ViewKitTest {
 protected:
  // The language is stored before initUserLanguage runs, so the texts looked up later do not
  // depend on an earlier test's choice. Sign-in comes last, on managers already reset, and uses
  // the uid that setUser writes its records for.
  void SetUp() override {
    ViewKitTest::SetUp();
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("en"), kUserLanguageKey);
    LangUtil::initUserLanguage();
    UserMgr::sharedInstance().resetForTesting();
    LiveUtil::sharedInstance().resetForTesting();
    plat::ui::Toast::resetForTesting();
    plat::ui::ProgressHUD::resetForTesting();
    shareView::sharedInstance()->resetForTesting();
    apptest::signIn(kUid, "tok");
  }
  void TearDown() override {
    shareView::sharedInstance()->resetForTesting();
    UserMgr::sharedInstance().resetForTesting();
    LiveUtil::sharedInstance().resetForTesting();
    plat::ui::Toast::resetForTesting();
    // Lets go of the screens before the base class drops the window and resets the application
    // object.
    nav_.reset();
    ViewKitTest::TearDown();
  }
  // Writes the signed-in user's record. The table tests call it again for the same uid and count
  // on the next screen seeing the newest values.
  static void setUser(const std::string& userType, int vip, const std::string& verify) {
    Json::Value dic(Json::objectValue);
    dic["uid"] = kUid;
    dic["user_type"] = userType;
    dic["vip_status"] = vip;
    dic["verify_status"] = verify;
    UserMgr::sharedInstance().addUserWithDic(dic);
  }
  // The page screen at the page's address, once its page has come over
  // loopback HTTP.
  std::shared_ptr<WebViewController> open(const std::string& title = "Spring course") {
    // The title goes into the HTML unescaped, so it must not contain markup characters. The page
    // has to be served before the view below starts loading it.
    pages_.serve(kPagePath, "<html><head><title>" + title + "</title></head><body><p>Spring</p></body></html>");
    auto web = std::make_shared<WebViewController>();
    web->setStrurl(page());
    nav_ = plat::ui::NavigationController::withRootViewController(web);
    window_->setRootViewController(nav_);
    // Asking for the view builds it, and with it the web view that the next line waits on.
    web->view();
    // EXPECT and not ASSERT, since a fatal gtest assertion cannot be used in a function that
    // returns a value. The screen is returned even if the load failed.
    EXPECT_TRUE(web->webView() && webtest::waitForLoad(*web->webView()));
    return web;
  }
  std::string page() const { return pages_.url(kPagePath); }
  // Builds a link whose whole query is the percent-encoded JSON, with no name in front:
  // {"key":"6001"} becomes ?%7B%22key%22%3A%226001%22%7D.
  static std::string linkTo(const std::string& path, const std::string& json) {
    std::string encoded;
    // Unsigned, because isalnum is undefined for negative values and a negative char would print
    // as more than two hex digits.
    for (unsigned char c : json) {
      if (std::isalnum(c)) {
        encoded.push_back(static_cast<char>(c));
      } else {
        // Room for the percent sign, two hex digits and the closing zero.
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", c);
        encoded += buf;
      }
    }
    return path + "?" + encoded;
  }
  webtest::PageServer pages_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

// Type "1" gets btnIdtShow=1 with either vip value tried. Type "0" gets btnVipShow=1 for vip -1
// and 2, but not for 0. Type "2" with vip 1 gets neither.
TEST_F(WebScreensTest, TheAddressTellsThePageWhatTheUserMayApplyFor) {
  struct Case {
    const char* userType;
    int vip;
    const char* expected;
  };
  const Case cases[] = {
      {"1", -1, "?btnVipShow=0?btnIdtShow=1"},
      {"1", 2, "?btnVipShow=0?btnIdtShow=1"},
      {"0", -1, "?btnVipShow=1?btnIdtShow=0"},
      {"0", 2, "?btnVipShow=1?btnIdtShow=0"},
      {"0", 0, "?btnVipShow=0?btnIdtShow=0"},
      {"2", 1, "?btnVipShow=0?btnIdtShow=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.userType) + "/" + std::to_string(c.vip));
    setUser(c.userType, c.vip, "2");
    auto web = open();
    const std::string expected = page() + c.expected;
    // open() set the bare page address, so the flags seen here were added by the screen, and the
    // request below must carry the same text.
    EXPECT_EQ(web->strurl(), expected);
    ASSERT_TRUE(web->webView()->request());
    EXPECT_EQ(web->webView()->request()->url, expected);
  }
}

TEST_F(WebScreensTest, TheTitleIsThePagesTitleAndTheViewSitsBelowTheBar) {
  setUser("0", -1, "2");
  auto web = open("Spring course");
  EXPECT_EQ(web->title(), "Spring course");
  EXPECT_DOUBLE_EQ(web->webView()->frame().origin.y, 64);
  // The title comes from a script run in the page, and that script is the last one evaluated after
  // a load.
  EXPECT_EQ(web->webView()->evaluatedScripts().back(), "document.title");
}

TEST_F(WebScreensTest, AUserLinkPushesThatUsersPageWithoutNavigating) {
  setUser("0", -1, "2");
  auto web = open();
  // Kept to compare after the link: an unchanged request shows that the screen handled the link
  // itself.
  const std::string before = web->webView()->request()->url;
  web->webView()->navigate(linkTo("fernwickopen://myview", R"({"key":"6001"})"));
  plat::MainLoop::main().runUntilIdle();
  // Gives the push a second of the manual clock to finish before the top screen is read.
  advance(1);
  auto user = std::dynamic_pointer_cast<MyViewController>(nav_->topViewController());
  ASSERT_TRUE(user);
  EXPECT_EQ(user->uid(), "6001");
  EXPECT_EQ(web->webView()->request()->url, before) << "the page stays where it is";
}

// The four links fail in different ways: no query, a query that is not JSON, JSON without "key",
// and a good key on an unknown path. The stack must still hold only the root page after each.
TEST_F(WebScreensTest, LinksWithoutAnArgumentOrOfAnotherPathDoNothing) {
  setUser("0", -1, "2");
  auto web = open();
  const std::string before = web->webView()->request()->url;
  for (const std::string& link :
       {std::string("fernwickopen://myview"), linkTo("fernwickopen://myview", "{not json"),
        linkTo("fernwickopen://myview", R"({"other":"1"})"), linkTo("fernwickopen://elsewhere", R"({"key":"1"})")}) {
    SCOPED_TRACE(link);
    web->webView()->navigate(link);
    plat::MainLoop::main().runUntilIdle();
    EXPECT_EQ(nav_->viewControllers().size(), 1u);
    EXPECT_EQ(web->webView()->request()->url, before);
  }
  EXPECT_TRUE(LiveUtil::sharedInstance().requestedCourses().empty());
  // A valid live link closes the test, showing that the empty list above was not empty merely
  // because nothing is ever recorded.
  web->webView()->navigate(linkTo("fernwickopen://live", R"({"key":"c77"})"));
  EXPECT_EQ(LiveUtil::sharedInstance().requestedCourses(), (std::vector<std::string>{"c77"}));
}

// For becomevip, a type "0" user gets a toast with vip 1 or 0 and the application screen with -1,
// while type "1" with -1 gets a toast too. For becometeacher the cases differ only in verify: "0"
// and "1" give toasts and "2" opens the screen. These links need no query.
TEST_F(WebScreensTest, TheApplicationLinksAnswerByTheUsersStatus) {
  struct Case {
    const char* link;
    const char* userType;
    int vip;
    const char* verify;
    const char* toastKey;  // null: a screen is pushed
    const char* table;
  };
  const Case cases[] = {
      {"fernwickopen://becomevip", "0", 1, "2", "noneedaddv", "kesra"},
      {"fernwickopen://becomevip", "0", 0, "2", "VERIFY_STATUS_APPLY", "quilm"},
      {"fernwickopen://becomevip", "1", -1, "1", "canaddv", "kesra"},
      {"fernwickopen://becomevip", "0", -1, "2", nullptr, nullptr},
      {"fernwickopen://becometeacher", "0", -1, "0", "VERIFY_STATUS_APPLY", "quilm"},
      {"fernwickopen://becometeacher", "0", -1, "1", "noneedaddteacher", "kesra"},
      {"fernwickopen://becometeacher", "0", -1, "2", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link) + " " + c.userType + "/" + std::to_string(c.vip) + "/" + c.verify);
    // A toast left by the case before would fail the cases that expect none.
    plat::ui::Toast::resetForTesting();
    setUser(c.userType, c.vip, c.verify);
    auto web = open();
    web->webView()->navigate(c.link);
    plat::MainLoop::main().runUntilIdle();
    // Long enough for a push to finish, and shorter than the toast's 3000 ms, so the toast can
    // still be read.
    advance(1);
    if (c.toastKey) {
      auto toast = plat::ui::Toast::current();
      ASSERT_TRUE(toast);
      EXPECT_EQ(toast->text(), LangUtil::langForKey(c.toastKey, c.table));
      EXPECT_EQ(toast->settings().durationMs, 3000);
      EXPECT_EQ(nav_->viewControllers().size(), 1u);
    } else {
      EXPECT_FALSE(plat::ui::Toast::current());
      auto top = nav_->topViewController();
      // Wrapped in a string to compare the characters; two const char pointers would compare
      // addresses.
      if (std::string(c.link) == "fernwickopen://becomevip") {
        auto oauth = std::dynamic_pointer_cast<VOauthViewController>(top);
        ASSERT_TRUE(oauth);
        EXPECT_EQ(oauth->oauth_type(), 1);
      } else {
        auto teacher = std::dynamic_pointer_cast<BQBecomeTeacherViewController>(top);
        ASSERT_TRUE(teacher);
        // The screen must have been given a user model, and its status must match the record
        // stored for this case.
        ASSERT_TRUE(teacher->userModel());
        EXPECT_EQ(teacher->userModel()->verify_status, "2");
      }
    }
  }
}

TEST_F(WebScreensTest, TheShareButtonSharesTheLoadedAddressAndTitle) {
  setUser("0", -1, "2");
  auto web = open("Spring course");
  const auto& right = nav_->navigationBar()->rightItemViews();
  ASSERT_FALSE(right.empty());
  EXPECT_EQ(web->navigationItem()->rightBarButtonItem()->title(), LangUtil::langForKey("share", "kesra"));
  // Taps the button's own view in the navigation bar, so the path from touch to share panel is
  // tested too.
  ASSERT_TRUE(finger_->tapView(*right[0]));
  auto sv = shareView::sharedInstance();
  ASSERT_TRUE(sv->thebgview());
  // The panel's background is placed on the navigation controller's view, not on the page's own.
  EXPECT_EQ(sv->thebgview()->superview(), nav_->view().get());
  EXPECT_EQ(sv->text(), "Tavolen");
  // The shared address is the one actually loaded, flags included: type "0" with vip -1 gives
  // btnVipShow=1.
  EXPECT_EQ(sv->url(), page() + "?btnVipShow=1?btnIdtShow=0");
  EXPECT_EQ(sv->title(), "Spring course");
  EXPECT_TRUE(sv->isHideNow());
}

// Runs once with a served page and once with an empty address, which cannot load. No user record
// is set, as the expected results here do not depend on one.
TEST_F(WebScreensTest, ThePlainPageHidesItsOverlayOnFinishAndOnFailure) {
  pages_.serve("/teacher", "<html><head><title>Teacher</title></head></html>");
  for (const std::string& address : {pages_.url("/teacher"), std::string()}) {
    SCOPED_TRACE(address);
    auto page = std::make_shared<BQWebViewController>();
    page->setUrl(address);
    nav_ = plat::ui::NavigationController::withRootViewController(page);
    window_->setRootViewController(nav_);
    page->view();
    // Held from before the load ends, so the same overlay can be checked after it has been taken
    // out of the view.
    auto overlay = page->loading();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->superview());
    // The wait also succeeds for a load that ended in failure; the next line tells the two
    // outcomes apart.
    ASSERT_TRUE(page->webView() && webtest::waitForLoad(*page->webView()));
    EXPECT_EQ(page->webView()->loadState(), address.empty() ? "failed(-1002)" : "finished");
    // The overlay is checked only after a second of the manual clock, which leaves time for its
    // hiding to finish.
    advance(1);
    EXPECT_FALSE(overlay->superview()) << "hidden once the page finished or failed";
  }
}

}  // namespace webscreenstest
