// The settings pages: the rows and their taps (the language list and its
// preselection, feedback through the text editor within its 400
// characters, the notice switches following the server's account
// settings), signing out and its failures (and the first tab, shown and
// lit, after it), cache clearing in a test data
// folder with its overlay, the about page's build-set number, and the
// settings page pictured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <fstream>
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "app/account/LoginMgr.h"
#include "app/core/BQTabBarController.h"
#include "app/core/BQTabbarButton.h"
#include "app/core/LangUtil.h"
#include "app/profile/MyInfoTableViewCell.h"
#include "app/profile/SetNoticeViewController.h"
#include "app/profile/SettingViewController.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/SelectViewController.h"
#include "app/ui/ShowProgressView.h"
#include "app/ui/SimpleCell.h"
#include "app/ui/TextAreaViewController.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/FileManager.h"
#include "platform/UserDefaults.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextView.h"
#include "tests/app/profile/ProfileTestSupport.h"

namespace settingstest {

using profiletest::labelWithText;

// The tests put a settings page on a navigation stack, act on it by tapping visible text or
// calling its handlers, and read the outcome from recorded requests, shared singletons, files or a
// drawn picture. Server answers, timers and the work queue are asynchronous, so such checks come
// after runUntil, settle, pass or a drain of the queue. Paths go bare to countOf and answer, but
// with /liveapi/ in front to requestsTo and setAnswer. User defaults and the current toast are
// shared, and the base fixture sets the language and clears the toast before each test.
constexpr const char* kSettingSet = "account/setting/set";
constexpr const char* kFeedback = "base/feedback/write";
constexpr const char* kLogout = "account/login/logout";

// Reads the default text table; texts of the "quilm" table, such as the sheets' cancel, need the
// two-argument langForKey.
std::string loc(const char* key) { return LangUtil::langForKey(key); }

class SettingsTest : public profiletest::ProfileTest {
 protected:
  void SetUp() override {
    profiletest::ProfileTest::SetUp();
    signInAs(accounttest::kUid, accounttest::kToken);
  }
  // The page comes back only after pass(), so a caller can tap its rows straight away.
  std::shared_ptr<SettingViewController> open() {
    auto page = std::make_shared<SettingViewController>();
    pushed(page);
    pass();
    return page;
  }
  // Taps the visible label with `text` on the window.
  bool tapText(const std::string& text) {
    // The search is depth first and takes the first label that is not itself hidden, so a text
    // shown twice resolves to the earlier one in the view tree. A missing text gives false, which
    // callers turn into a failure with ASSERT_TRUE.
    auto label = labelWithText(*window_, text);
    if (!label) return false;
    const plat::ui::Rect b = label->bounds();
    // The finger works in window coordinates, which a null target view stands for, so the label's
    // centre is converted before the tap.
    finger_->tap(label->convertPointToView({b.width() / 2, b.height() / 2}, nullptr));
    pass();
    return true;
  }
  std::string settingWritten(const std::string& key) {
    std::string value = "<none>";
    for (const auto& r : requestsTo(std::string("/liveapi/") + kSettingSet)) {
      if (auto v = r.field(key)) value = *v;
    }
    return value;
  }
  // Makes the parent folders first, because an ofstream does not create them. The path must
  // contain a slash, since the folder is everything before the last one.
  static void write(const std::string& path) {
    plat::FileManager::createDirectory(path.substr(0, path.rfind('/')), true);
    std::ofstream(path) << "x";
  }
};

TEST_F(SettingsTest, TheRowsCarryTheirTextsAndTheLanguageListPreselectsTheCurrentOne) {
  auto page = open();
  ASSERT_EQ(page->dataList().size(), 5u);
  EXPECT_EQ(page->title(), loc("Setting"));
  EXPECT_EQ(page->languageCell()->keyLabel()->text(), loc("Multiple Language"));
  EXPECT_EQ(page->logOutLab()->text(), loc("Logout"));
  EXPECT_FALSE(page->clearCatheCell()->bottomLine()->isHidden());
  EXPECT_TRUE(page->aboutAppCell()->bottomLine()->isHidden());
  EXPECT_EQ(page->clearCatheCell()->valueLabel()->text(), "");


  // A finger on the row opens the list on English; choosing English again
  // keeps the texts but still writes the choice to the server.
  ASSERT_TRUE(tapText(loc("Multiple Language")));
  // The cast gives null when another kind of page is on top, so the assertion below also proves
  // which screen the tap opened.
  auto select = std::dynamic_pointer_cast<SelectViewController>(nav_->topViewController());
  ASSERT_TRUE(select);
  EXPECT_EQ(select->selectedIndex(), 0);
  EXPECT_EQ(select->dataList().size(), 3u);
  ASSERT_TRUE(tapText("English"));
  // done() is called directly rather than through a bar button. The write to the server arrives
  // later, hence the wait before the value is read.
  select->done();
  ASSERT_TRUE(runUntil([&] { return countOf(kSettingSet) > 0; }));
  EXPECT_EQ(settingWritten("language"), "en");
  EXPECT_EQ(LangUtil::userLanguage(), std::optional<std::string>("en"));
  EXPECT_EQ(page->languageCell()->keyLabel()->text(), loc("Multiple Language"));

  const Json::Value languages = LangUtil::getLanguageArray();
  LangUtil::setUserlanguage("zh-Hant");
  EXPECT_EQ(SettingViewController::currentLanguageIndex(languages), 2);
  // "fr" goes straight into the defaults, past setUserlanguage, to reach the case of a language
  // the list lacks: the index falls back to 0, the English row. The base SetUp sets English again
  // for the next test.
  plat::UserDefaults::standardUserDefaults().setObject(Json::Value("fr"), kUserLanguageKey);
  EXPECT_EQ(SettingViewController::currentLanguageIndex(languages), 0);
}

TEST_F(SettingsTest, FeedbackOfFourHundredCharactersIsSentAndOneMoreIsRefused) {
  auto page = open();
  ASSERT_TRUE(tapText(loc("Feedback")));
  auto editor = std::dynamic_pointer_cast<TextAreaViewController>(nav_->topViewController());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->maxCount(), 400);
  // 401 and 400 characters are the two sides of the limit. Different letters are used so that the
  // stored feedback cannot be mistaken for the refused text.
  editor->textView()->setText(std::string(401, 'a'));
  editor->done();
  ASSERT_TRUE(plat::ui::Toast::current());
  EXPECT_EQ(plat::ui::Toast::current()->text(), LangUtil::fill(loc("Can not max than %d word"), {"400"}));
  // A request still under way would make the zero count below pass by mistake, so the queued work
  // is let finish first.
  settle();
  EXPECT_EQ(countOf(kFeedback), 0u);
  editor->textView()->setText(std::string(400, 'b'));
  editor->done();
  // The toast of the refused text may still be current, so the wait compares the text and not just
  // the presence of a toast.
  ASSERT_TRUE(runUntil([&] { return plat::ui::Toast::current() && plat::ui::Toast::current()->text() == loc("Thanks Your Tips"); }));
  // Comparing the whole list also shows that exactly one feedback was stored.
  EXPECT_EQ(service_.feedbackOf(accounttest::kUid), std::vector<std::string>{std::string(400, 'b')});
}

TEST_F(SettingsTest, TheNoticeSwitchesFollowTheServerAndWriteTheirKey) {
  // The rows are stored before the page is made, so its first fetch already reads them. Shake is
  // the one key set to "1", which tells a switch that follows its own key from one that follows a
  // neighbour's.
  ASSERT_TRUE(server_.store().execute(
      "INSERT INTO account_setting (uid, field, value) VALUES (?, 'voice_alert', '0'), (?, 'shake_alert', '1'), "
      "(?, 'push_alert', '0')",
      {accounttest::kUid, accounttest::kUid, accounttest::kUid}));
  auto page = std::make_shared<SetNoticeViewController>();
  pushed(page);
  // The sound switch reading off, as the stored "0" for voice_alert demands, is the sign that the
  // settings have come; the other switches are read only after it.
  ASSERT_TRUE(runUntil([&] { return !page->soundCell()->vexoSwitch()->isOn(); }));
  EXPECT_TRUE(page->shakeCell()->vexoSwitch()->isOn());
  EXPECT_FALSE(page->offNoticeCell()->vexoSwitch()->isOn());
  EXPECT_FALSE(page->offNoticeCell()->bottomLine()->isHidden());
  EXPECT_TRUE(page->shakeCell()->bottomLine()->isHidden());
  ASSERT_TRUE(finger_->tapView(*page->shakeCell()->vexoSwitch()));
  ASSERT_TRUE(runUntil([&] { return settingWritten("shake_alert") != "<none>"; }));
  EXPECT_EQ(settingWritten("shake_alert"), "0");
  // A tap on one switch must send that switch's key alone, not the whole set.
  EXPECT_EQ(settingWritten("voice_alert"), "<none>");
}

// One page goes through three attempts in turn: cancelled, refused by the server, accepted. The
// order matters, since the accepted one takes the page off the stack.
TEST_F(SettingsTest, SigningOutAsksFirstAndReportsItsFailures) {
  auto page = open();
  // Cancelling does nothing.
  ASSERT_TRUE(tapText(loc("Logout")));
  ASSERT_TRUE(labelWithText(*window_, loc("logout will not get notice")));
  auto cancel = profiletest::findLabel(*window_, [](const std::string& t) { return t == LangUtil::langForKey("cancel", "quilm"); });
  ASSERT_TRUE(cancel);
  finger_->tap(cancel->convertPointToView({cancel->bounds().width() / 2, cancel->bounds().height() / 2}, nullptr));
  pass();
  settle();
  EXPECT_EQ(countOf(kLogout), 0u);
  // A failed request: "Fail for net", still on the page.
  server_.setAnswer(std::string("/liveapi/") + kLogout, testnet::Answer::text(500, "down"));
  ASSERT_TRUE(tapText(loc("Logout")));
  ASSERT_TRUE(tapText(loc("Exit")));
  // The request is counted before its answer is handled, so the toast needs a wait of its own.
  ASSERT_TRUE(runUntil([&] { return countOf(kLogout) == 1; }));
  ASSERT_TRUE(runUntil([&] { return plat::ui::Toast::current() && plat::ui::Toast::current()->text() == loc("Fail for net"); }));
  EXPECT_EQ(nav_->topViewController(), page);
  // A failed sign-out must leave the user signed in on this device as well.
  EXPECT_FALSE(LoginMgr::sharedInstance().getLoginUserInfo().login_uid.empty());
  // Accepted: the sign-in screen over the root, then the page leaves.
  answer(kLogout, 0);
  ASSERT_TRUE(tapText(loc("Logout")));
  ASSERT_TRUE(tapText(loc("Exit")));
  ASSERT_TRUE(runUntil([&] { return nav_->presentedViewController() != nullptr; }));
  EXPECT_TRUE(LoginMgr::sharedInstance().getLoginUserInfo().login_uid.empty());
  // The page is still on the stack while the sign-in screen is presented over it, and leaves only
  // after a delay. The 1.6 seconds below carry the clock past that delay.
  EXPECT_EQ(nav_->topViewController(), page);
  pass(1.6);
  ASSERT_TRUE(runUntil([&] { return nav_->topViewController() != page; }));
}

// Signed out from the "me" tab, the tab bar goes back to its first tab
// through that tab's own button: the lit button is the tab shown.
TEST_F(SettingsTest, SigningOutFromTheMeTabShowsAndLightsTheFirstTab) {
  answer(kLogout, 0);
  auto tabs = std::make_shared<BQTabBarController>();
  // The tab bar replaces the fixture's navigation stack as the window's root, so from here on nav_
  // is not on screen and pages go on the tab's own stack.
  window_->setRootViewController(tabs);
  pass();
  ASSERT_TRUE(finger_->tapView(*tabs->tabButtons()[3]));
  ASSERT_EQ(tabs->selectedIndex(), 3u);
  auto page = std::make_shared<SettingViewController>();
  tabs->getVc(3)->pushViewController(page, false);
  pass();
  ASSERT_TRUE(tapText(loc("Logout")));
  ASSERT_TRUE(tapText(loc("Exit")));
  ASSERT_TRUE(runUntil([&] { return tabs->presentedViewController() != nullptr; })) << "the sign-in screen";
  pass(1.6);
  ASSERT_TRUE(runUntil([&] { return tabs->getVc(3)->topViewController() != page; }));
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_EQ(tabs->mybtn(), tabs->tabButtons()[0].get());
  // Checking every button catches a second one left lit, which the comparison with mybtn() alone
  // would miss.
  for (size_t i = 0; i < tabs->tabButtons().size(); ++i) {
    EXPECT_EQ(tabs->tabButtons()[i]->isSelected(), i == 0) << "button " << i;
  }
  EXPECT_EQ(tabs->tabButtons()[0]->currentImage()->name(), "live2_v2");
  EXPECT_EQ(tabs->tabButtons()[3]->currentImage()->name(), "center_v2");
}

TEST_F(SettingsTest, ClearingKeepsTheMessageStoreAndEmptiesTheTemporaryFolder) {
  // The test home must exist before the paths are asked for, so that the clearing works on its
  // folders.
  plat::ScopedTestHome home;
  const std::string caches = plat::AppPaths::caches(), temporary = plat::AppPaths::temporary();
  write(caches + "/msgstore.db");
  write(caches + "/images/a.jpg");
  write(temporary + "/upload/b.tmp");
  write(temporary + "/c.tmp");
  plat::UserDefaults::standardUserDefaults().setObject(Json::Value("recent"), SettingViewController::kLocalModelHistoryKey);
  auto page = open();
  // Cancelling the sheet deletes nothing.
  ASSERT_TRUE(tapText(loc("clear_cache")));
  ASSERT_TRUE(tapText(LangUtil::langForKey("cancel", "quilm")));
  EXPECT_TRUE(plat::FileManager::fileExists(caches + "/images/a.jpg"));
  // Folders count as entries too: images and images/a.jpg make 2, while upload, upload/b.tmp and
  // c.tmp make 3. The message store is left out of the count.
  EXPECT_EQ(SettingViewController::countOfCache().size(), 2u + 3u);

  ASSERT_TRUE(tapText(loc("clear_cache")));
  ASSERT_TRUE(tapText(LangUtil::langForKey("comfirm_btn_tip", "quilm")));
  auto overlay = page->showProgressView();
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(overlay->window());
  // The stored history is gone as soon as the choice is confirmed, before the queue that deletes
  // the files has been drained.
  EXPECT_TRUE(plat::UserDefaults::standardUserDefaults().objectForKey(SettingViewController::kLocalModelHistoryKey).isNull());
  // The worker queue is drained first and the main loop run after it, so that progress reported
  // back to the main loop has reached the overlay when its label is read.
  plat::WorkQueue::global().drain();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(overlay->percentLabel()->text(), "100%");
  EXPECT_TRUE(plat::FileManager::fileExists(caches + "/msgstore.db"));
  EXPECT_FALSE(plat::FileManager::fileExists(caches + "/images"));
  // A listing that fails is replaced by a list with one entry, so a missing temporary folder fails
  // the check instead of passing as empty.
  EXPECT_TRUE(plat::FileManager::subpathsOfDirectory(temporary).value_or(std::vector<std::string>{"?"}).empty());
  // 0.5 and then 0.6 seconds stand on either side of the overlay's one second: still shown at 0.5,
  // leaving after 1.1.
  pass(0.5);
  EXPECT_TRUE(overlay->window());
  pass(0.6);
  EXPECT_TRUE(runUntil([&] { return !overlay->window(); }));

  // Again: nothing left to delete, and the overlay still leaves after 1 s.
  page->clearCache();
  auto second = page->showProgressView();
  // Each clearing makes a new overlay, so a pointer kept from an earlier run does not show the
  // state of the next.
  ASSERT_TRUE(second && second != overlay);
  EXPECT_TRUE(second->window());
  pass(0.9);
  EXPECT_TRUE(second->window());
  pass(0.2);
  EXPECT_TRUE(runUntil([&] { return !second->window(); }));
  EXPECT_TRUE(plat::FileManager::fileExists(caches + "/msgstore.db"));
}

TEST_F(SettingsTest, TheAboutPageShowsTheBuildSetNumberAndOffersTheCall) {
  auto page = open();
  ASSERT_TRUE(tapText(loc("About")));
  auto about = std::dynamic_pointer_cast<AboutAppViewController>(nav_->topViewController());
  ASSERT_TRUE(about);
  const std::string tel = plat::BuildSettings::shared().string(AboutAppViewController::kServiceTelSetting);
  // An empty setting would equal the value_or("") of a missing title below, so it is ruled out
  // first.
  ASSERT_FALSE(tel.empty());
  EXPECT_EQ(about->telButton()->titleForState(plat::ui::kControlStateNormal).value_or(""), tel);
  EXPECT_EQ(about->l1()->text(), loc("maker_name"));
  EXPECT_EQ(about->title(), loc("About"));
  about->telBtn();
  EXPECT_EQ(about->lastCallURL(), "tel:" + tel);
}

// The about page is headed by the application's mark, drawn between the
// bar and the version, so its upper half is not a blank page.
TEST_F(SettingsTest, TheAboutPageShowsTheApplicationsMarkAboveItsVersion) {
  open();
  ASSERT_TRUE(tapText(loc("About")));
  auto about = std::dynamic_pointer_cast<AboutAppViewController>(nav_->topViewController());
  ASSERT_TRUE(about);
  auto picture = drawn(*window_, "about_page");
  ASSERT_TRUE(picture);
  auto logo = about->logoView();
  ASSERT_TRUE(logo && logo->image());
  const plat::ui::Rect mark = logo->convertRectToView(logo->bounds(), nullptr);
  const plat::ui::Rect version = about->labVersion()->convertRectToView(about->labVersion()->bounds(), nullptr);
  EXPECT_GE(mark.minY(), 64) << "below the bar";
  EXPECT_LE(mark.maxY(), version.minY()) << "above the version";
  EXPECT_NEAR(mark.midX(), window_->bounds().width() / 2, 1);
  // The mark is drawn there: the logo's orange over most of its square.
  int orange = 0;
  int looked = 0;
  // Samples a grid 4 points apart, 4 points in from the edges, and asks for more than a quarter of
  // it in orange. A mark of 72 by 72 points gives 16 by 16 samples, 256 in all, so at least 65
  // must match. An empty grid fails too, as 0 is not greater than 0.
  for (double y = 4; y < mark.height() - 4; y += 4) {
    for (double x = 4; x < mark.width() - 4; x += 4) {
      ++looked;
      orange += apptest::nearColour(apptest::pixelOfView(*picture, *logo, {x, y}), 0xF2AD2E) ? 1 : 0;
    }
  }
  EXPECT_GT(orange, looked / 4);

  // The service line reads as two words apart: a space's width between the
  // label's last letter and the number.
  const auto inked = [&](const plat::ui::View& view, double x) {
    // A column counts as inked when any pixel in it has a channel below 0.8. The top and bottom 2
    // points are skipped to keep edges out.
    for (double y = 2; y < view.bounds().height() - 2; y += 0.5) {
      const plat::ui::Color c = apptest::pixelOfView(*picture, view, {x, y});
      if (std::min({c.red, c.green, c.blue}) < 0.8) return true;
    }
    return false;
  };
  const auto label = about->telLab();
  double lastInk = -1;
  // The value is overwritten up to the right edge, so it ends as the rightmost inked column. The
  // scan of the number below stops at its first one. In both, -1 means that no ink was found.
  for (double x = 0; x < label->bounds().width(); x += 0.5) {
    if (inked(*label, x)) lastInk = x;
  }
  const auto number = about->telButton();
  double firstInk = -1;
  for (double x = 0; x < number->bounds().width() && firstInk < 0; x += 0.5) {
    if (inked(*number, x)) firstInk = x;
  }
  ASSERT_GE(lastInk, 0);
  ASSERT_GE(firstInk, 0);
  // The two columns were measured in different views, so both are converted to window coordinates
  // before they are subtracted.
  const double gap = (number->convertPointToView({firstInk, 0}, nullptr).x) - label->convertPointToView({lastInk, 0}, nullptr).x;
  // (The letters' own margins leave 3 points without a space.)
  EXPECT_GE(gap, 5) << label->text() << number->titleForState(plat::ui::kControlStateNormal).value_or("");
}

TEST_F(SettingsTest, TheSettingsPageIsDrawnWithItsRows) {
  auto page = open();
  auto picture = drawn(*window_, "settings_page");
  ASSERT_TRUE(picture);
  // The grey strip above the first row, the white row, the dark key text.
  auto& row = *page->noticeCell();
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*picture, row, {row.bounds().width() - 60, 10}), 0xFFFFFF));
  // A negative y reaches above the row's own bounds, to the strip over it.
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*picture, row, {row.bounds().width() - 60, -5}), 0xF2F2F2));
  bool dark = false;
  auto key = row.keyLabel();
  // One line of samples at half the label's height is enough, since it crosses the strokes of the
  // letters.
  for (double x = 0; x < key->bounds().width() && !dark; x += 1) {
    dark = apptest::pixelOfView(*picture, *key, {x, key->bounds().height() / 2}).red < 0.6;
  }
  EXPECT_TRUE(dark);
}

// The clearing overlay's card hides the page behind it (the logout button
// lies under its caption): laid over black and white stripes, the card's
// margin is drawn in one colour.
TEST_F(SettingsTest, TheClearingCardHidesThePageBehindIt) {
  plat::ScopedTestHome home;
  auto page = open();
  const plat::ui::Rect screen = window_->bounds();
  // Black bands of 4 points alternate with 4 points of whatever lies behind. They are added before
  // the clearing starts, so the overlay has to cover them.
  for (double y = 0; y < screen.height(); y += 8) {
    auto stripe = plat::ui::make<plat::ui::View>(plat::ui::Rect(0, y, screen.width(), 4));
    stripe->setBackgroundColor(plat::ui::Color::blackColor());
    window_->addSubview(stripe);
  }
  page->clearCache();
  auto overlay = page->showProgressView();
  ASSERT_TRUE(overlay && overlay->window());
  ASSERT_FALSE(overlay->subviews().empty());
  auto& card = *overlay->subviews().front();
  auto picture = drawn(*window_, "clearing_cache");
  ASSERT_TRUE(picture);
  const plat::ui::Color first = apptest::pixelOfView(*picture, card, {4, 8});
  // Walks down the card's left margin, across many stripes. A white card at 0.9 opacity would
  // differ by 0.1 in each channel between black and white ground, 0.3 in sum, far over the 0.02
  // allowed.
  for (double y = 8; y < card.bounds().height() - 8; y += 1) {
    const plat::ui::Color c = apptest::pixelOfView(*picture, card, {4, y});
    EXPECT_LT(std::abs(c.red - first.red) + std::abs(c.green - first.green) + std::abs(c.blue - first.blue), 0.02)
        << "at " << y << ": " << apptest::describeColour(c) << " against " << apptest::describeColour(first);
  }
  // The overlay is let run out while the test home still exists.
  pass(1.1);
  EXPECT_TRUE(runUntil([&] { return !overlay->window(); }));
}

TEST_F(SettingsTest, EachSettingsRowDrawsItsArrow) {
  auto page = open();
  auto picture = drawn(*window_, "settings_arrows");
  ASSERT_TRUE(picture);
  for (const auto& row : page->dataList()) {
    auto arrow = row->arrowView();
    ASSERT_TRUE(arrow->window());
    bool grey = false;
    // Samples lie at half points, the middle of each one-point cell, and the scan ends at the
    // first pixel darker than the white ground.
    for (double y = 0.5; y < arrow->bounds().height() && !grey; y += 1) {
      for (double x = 0.5; x < arrow->bounds().width() && !grey; x += 1) {
        grey = apptest::pixelOfView(*picture, *arrow, {x, y}).red < 0.9;
      }
    }
    EXPECT_TRUE(grey) << row->keyLabel()->text();
  }
}

}  // namespace settingstest
