// The find-teacher screen's configuration and default content against the
// loopback application server: the red points from the configuration's
// versions, the filter button, which loads keep the user's label and which
// take the server's, the stored configuration, the default-content request
// and its refusals, the cache of the label sections and the live row's
// first three.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/account/LoginMgr.h"
#include "app/core/AppNotifications.h"
#include "app/core/BQTabBarController.h"
#include "app/core/CacheHelper.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshComponent.h"
#include "tests/app/home/FindScreenTestSupport.h"

namespace findconfigtest {

namespace ui = plat::ui;
using findtest::config;
using findtest::content;
using findtest::kConfigApi;
using findtest::kDefaultApi;

// Adds the real tab bar to the find screen's fixture, because the dot on the tab belongs to the
// tab bar and not to the screen.
class FindConfigTest : public findtest::FindScreenTest {
 protected:
  // The tab bar goes first, while the window and the server of the base fixture are still there.
  void TearDown() override {
    tabs_.reset();
    FindScreenTest::TearDown();
  }
  // The application's tab bar in the key window; its second tab is the
  // screen (its view loaded at start-up, not yet shown).
  void showTabBar() {
    tabs_ = std::make_shared<BQTabBarController>();
    window_->setRootViewController(tabs_);
    // Lets the work queued by the start-up run before the second tab's first controller is taken
    // as the screen.
    plat::MainLoop::main().runUntilIdle();
    screen_ = std::dynamic_pointer_cast<FindteacherViewController>(tabs_->getVc(1)->viewControllers().front());
    ASSERT_TRUE(screen_);
  }
  // Writes where the screen keeps its configuration. A test can thus decide what the next load
  // compares its versions with, and which label counts as the user's.
  static void storeConfig(const Json::Value& c) {
    plat::UserDefaults::standardUserDefaults().setObject(c, storedKey(kFindConfigKeyPrefix));
  }
  // The first flag goes with the label version and the point on the filter button, the second with
  // the message version and the dot on the tab.
  static void setFlags(bool top, bool tab) {
    plat::UserDefaults::standardUserDefaults().setBool(top, kFindTopRedPointKey);
    plat::UserDefaults::standardUserDefaults().setBool(tab, kFindTabRedPointKey);
  }
  // The screen adds and removes the bar item itself, so having the button means having an item
  // there, not a visible one.
  bool hasFilterButton() const { return screen_->navigationItem()->rightBarButtonItem() != nullptr; }

  std::shared_ptr<BQTabBarController> tabs_;
};

TEST_F(FindConfigTest, AFirstRunTurnsThePointsOnFromStartUpAndStoresTheConfiguration) {
  struct Case {
    int labelVersion;
    int messageVersion;
    int filter;
    bool top;
    bool tab;
    bool red;
  };
  // With nothing stored, a version above 0 turns its point on. The case 2/0/0 sets the top flag
  // but has no filter button, so its red point stays hidden: the point needs both the flag and
  // filter 1.
  for (const Case& c : {Case{1, 1, 1, true, true, true}, Case{2, 0, 0, true, false, false},
                        Case{0, 5, 1, false, true, false}, Case{0, 0, 1, false, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.labelVersion << "/" << c.messageVersion << "/" << c.filter);
    // The case before has stored its configuration. Without this removal only the first case would
    // be a first run.
    plat::UserDefaults::standardUserDefaults().removeObjectForKey(storedKey(kFindConfigKeyPrefix));
    setFlags(false, false);
    // Requests add up over the cases, so each one waits for one more than it found.
    const size_t before = countOf(kConfigApi);
    answer(kConfigApi, 0, config(c.labelVersion, c.messageVersion, c.filter, "11"));
    answer(kDefaultApi, 0, content(0, 0, 0));
    showTabBar();
    waitForConfigs(before + 1);
    EXPECT_EQ(flag(kFindTopRedPointKey), c.top);
    EXPECT_EQ(flag(kFindTabRedPointKey), c.tab);
    EXPECT_EQ(!screen_->red()->isHidden(), c.red);
    EXPECT_EQ(!tabs_->pointimageview()->isHidden(), c.tab) << "the tab's dot";
    EXPECT_EQ(hasFilterButton(), c.filter == 1);
    EXPECT_EQ(storedConfig(), config(c.labelVersion, c.messageVersion, c.filter, "11"));
    EXPECT_EQ(screen_->datadic(), storedConfig());
    // Lets go of the tab bar, the screen and the window's hold on them, then runs the loop, so
    // that the old screen does not answer the next case's requests and notifications along with
    // the new one.
    tabs_.reset();
    screen_.reset();
    window_->setRootViewController(nullptr);
    plat::MainLoop::main().runUntilIdle();
  }
}

TEST_F(FindConfigTest, TheStoredVersionsTurnOnlyTheChangedPointOn) {
  struct Case {
    int labelVersion;
    int messageVersion;
    bool top;
    bool tab;
  };
  storeConfig(config(3, 4, 1, "11"));
  setFlags(false, false);
  answer(kConfigApi, 0, config(3, 4, 1, "11"));
  answer(kDefaultApi, 0, content(0, 0, 0));
  showFind();
  waitForConfigs(1);
  // Each load stores what it got, so a case is compared with the one before it. 3/4 equals the
  // stored versions and changes nothing, 5/4 raises the label version, and 5/9 then differs from
  // 5/4 in the message version only.
  for (const Case& c : {Case{3, 4, false, false}, Case{5, 4, true, false}, Case{5, 9, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.labelVersion << "/" << c.messageVersion);
    // A load turns flags on but does not turn them off, so they are cleared to show what this load
    // alone did.
    setFlags(false, false);
    answer(kConfigApi, 0, config(c.labelVersion, c.messageVersion, 1, "11"));
    const size_t before = countOf(kConfigApi);
    pullToRefresh();
    waitForConfigs(before + 1);
    EXPECT_EQ(flag(kFindTopRedPointKey), c.top);
    EXPECT_EQ(flag(kFindTabRedPointKey), c.tab);
    EXPECT_EQ(!screen_->red()->isHidden(), c.top);
  }
}

TEST_F(FindConfigTest, WithoutTheFilterButtonThereIsNoPointWhateverTheFlagSays) {
  // The stored versions equal the ones served, so the loads leave the flags alone and the top flag
  // stays as set on the next line.
  storeConfig(config(1, 1, 1, "11"));
  setFlags(true, false);
  answer(kConfigApi, 0, config(1, 1, 1, "11"));
  answer(kDefaultApi, 0, content(0, 0, 0));
  showFind();
  waitForConfigs(1);
  ASSERT_TRUE(hasFilterButton());
  EXPECT_FALSE(screen_->red()->isHidden());

  // Only the filter value changes, to 2. The button is there for the value 1 and not for just any
  // value other than 0.
  answer(kConfigApi, 0, config(1, 1, 2, "11"));
  pullToRefresh();
  waitForConfigs(2);
  EXPECT_FALSE(hasFilterButton());
  EXPECT_TRUE(screen_->red()->isHidden()) << "the point goes with its button";
  EXPECT_TRUE(flag(kFindTopRedPointKey)) << "the flag itself stays";
  // Appearing again keeps it away.
  screen_->viewWillAppear(false);
  // Appearing sets the point from the flag, which is still on, so the missing button must be
  // looked at here as well.
  EXPECT_TRUE(screen_->red()->isHidden());
}

TEST_F(FindConfigTest, APullOrALanguageChangeKeepsTheUsersLabelAndTheOtherLoadsTakeTheServers) {
  answer(kConfigApi, 0, config(1, 1, 1, "11"));
  answer(kDefaultApi, 0, content(1, 1, 0));
  showFind();
  waitForConfigs(1);
  waitForDefaults(1);
  EXPECT_EQ(sentField(kDefaultApi, "label_id"), "11") << "start-up: the server's label";
  EXPECT_EQ(sentField(kDefaultApi, "page_size"), "15");

  // A trigger with the label that must be stored and asked for after it. The server always says
  // "11" and the user's own choice is "21".
  struct Case {
    const char* name;
    std::function<void()> trigger;
    const char* label;
  };
  const std::vector<Case> cases = {
      {"pull to refresh", [&] { pullToRefresh(); }, "21"},
      {"language change", [] { LangUtil::setUserlanguage("zh-Hans"); }, "21"},
      {"sign-in", [] { NotificationUtil::postNotification(kNotificationUserInfoLoaded); }, "11"},
      {"region change", [] { NotificationUtil::postNotification(kNotificationRegionUpdated); }, "11"},
      {"lesson left", [] { NotificationUtil::postNotification(kNotificationExitAVPairRoom); }, "11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Put back before each trigger, because a load that takes the server's label overwrites the
    // stored one with "11" and the next case would have nothing to keep.
    Json::Value chosen = storedConfig();
    chosen["default_label_id"] = "21";
    storeConfig(chosen);
    // Both counts are read before the trigger, so the waits below can only be met by requests it
    // caused.
    const size_t configs = countOf(kConfigApi);
    const size_t defaults = countOf(kDefaultApi);
    c.trigger();
    waitForConfigs(configs + 1);
    waitForDefaults(defaults + 1);
    EXPECT_EQ(storedConfig()["default_label_id"].asString(), c.label);
    EXPECT_EQ(sentField(kDefaultApi, "label_id"), c.label);
  }
  // The language case left "zh-Hans" set, so this also shows that the title was renewed and is not
  // the one from start-up.
  EXPECT_EQ(screen_->title(), LangUtil::langForKey("Find", kFindTextsTable));
}

// The tab's view loads at start-up, when nobody is signed in yet: its first
// load asks for no content, and the sign-in that follows, before the tab
// is first shown, loads it; the end of a lesson is heard only from the
// first appearance.
TEST_F(FindConfigTest, ASignInBeforeTheFirstAppearanceLoadsTheContent) {
  // Kept so that the same member can be signed in again further down.
  const Json::Value signedIn = plat::UserDefaults::standardUserDefaults().objectForKey(kLoginMemberInfoKey);
  plat::UserDefaults::standardUserDefaults().removeObjectForKey(kLoginMemberInfoKey);
  answer(kConfigApi, 0, config(1, 1, 1, "11"));
  answer(kDefaultApi, 0, content(2, 1, 0));
  // Loads the view without showing the screen, as the tab bar does at start-up.
  showFind(false);
  // The configuration is asked for even when signed out. Only the content needs a member.
  waitForConfigs(1);
  settle();
  EXPECT_EQ(countOf(kDefaultApi), 0u) << "signed out at start-up";
  EXPECT_TRUE(screen_->arraysection().empty());
  // The record goes back before the notification, because the load it starts checks the sign-in
  // again.
  plat::UserDefaults::standardUserDefaults().setObject(signedIn, kLoginMemberInfoKey);
  ASSERT_TRUE(LoginMgr::sharedInstance().isLogin());
  NotificationUtil::postNotification(kNotificationUserInfoLoaded);
  waitForConfigs(2);
  waitForDefaults(1);
  EXPECT_EQ(sentField(kDefaultApi, "label_id"), "11");
  ASSERT_TRUE(runUntil([&] { return screen_->arraysection().size() == 2; }));
  // The screen has still not appeared, so it must not react. The counts below stay at those of the
  // start and the sign-in.
  NotificationUtil::postNotification(kNotificationExitAVPairRoom);
  settle();
  EXPECT_EQ(countOf(kConfigApi), 2u);
  EXPECT_EQ(countOf(kDefaultApi), 1u);
}

TEST_F(FindConfigTest, ARefusedOrFailedConfigurationEndsThePullAndAsksForNoContent) {
  answer(kConfigApi, 0, config(1, 1, 1, "11"));
  answer(kDefaultApi, 0, content(1, 1, 0));
  showFind();
  waitForConfigs(1);
  waitForDefaults(1);
  // Two ways to fail: an answer that arrives but carries an error code, and a plain server error
  // without an envelope. Both must take the same path.
  for (const testnet::Answer& refusal :
       {testnet::Answer::envelope(7, "not now", Json::Value()), testnet::Answer::text(500, "down")}) {
    SCOPED_TRACE(refusal.status);
    server_.setAnswer("/liveapi/v3/discovery/getConfig", refusal);
    const size_t before = countOf(kConfigApi);
    pullToRefresh();
    // Makes sure the pull has begun, or the wait for its end below would be met at once and prove
    // nothing.
    ASSERT_TRUE(screen_->header()->isRefreshing());
    waitForConfigs(before + 1);
    ASSERT_TRUE(runUntil([&] { return !screen_->header()->isRefreshing(); }));
    // The one request is from start-up: a failed configuration stops the load before the content.
    EXPECT_EQ(countOf(kDefaultApi), 1u);
    EXPECT_EQ(storedConfig(), config(1, 1, 1, "11")) << "the stored configuration stays";
  }
}

TEST_F(FindConfigTest, NoContentIsAskedForWhileSignedOut) {
  plat::UserDefaults::standardUserDefaults().removeObjectForKey(kLoginMemberInfoKey);
  ASSERT_FALSE(LoginMgr::sharedInstance().isLogin());
  answer(kConfigApi, 0, config(1, 1, 1, "11"));
  showFind();
  waitForConfigs(1);
  settle();
  EXPECT_EQ(countOf(kDefaultApi), 0u);
}

TEST_F(FindConfigTest, ARefusedContentShowsItsMessageAndKeepsTheLists) {
  showLoaded(content(2, 1, 1));
  ASSERT_EQ(screen_->arraysection().size(), 2u);
  // The path has two slashes because the name of this call begins with one and is put behind
  // "/liveapi/". With a single slash the refusal would not be found.
  server_.setAnswer("/liveapi//v3/discovery/loadDefault", testnet::Answer::envelope(4, "Try again later", Json::Value()));
  pullToRefresh();
  waitForConfigs(2);
  waitForDefaults(2);
  EXPECT_EQ(toastText(), "Try again later");
  // A refused content must end the pull too, since the configuration before it succeeded and
  // leaves the header turning.
  EXPECT_FALSE(screen_->header()->isRefreshing());
  EXPECT_EQ(screen_->arraysection().size(), 2u);
  EXPECT_EQ(screen_->arraybest().size(), 1u);
}

TEST_F(FindConfigTest, OnlyTheLabelSectionsAreCachedAndTheyShowAtTheNextStart) {
  // In order: two label sections of three teachers, two courses, one advert, two live classes and
  // one 1v1 teacher. Each list gets something, so a list that wrongly reached the cache would
  // show.
  Json::Value full = content(2, 3, 2, 1, 2, 1);
  showLoaded(full);
  EXPECT_EQ(screen_->adlist().size(), 1u);
  EXPECT_EQ(screen_->arraybest().size(), 2u);
  EXPECT_EQ(screen_->arrayliving().size(), 2u);
  EXPECT_EQ(screen_->array1V1().size(), 1u);
  const auto cached = CacheHelper::sharedInstance().readCacheFileWithUrl(kFindSectionsCacheName);
  ASSERT_TRUE(cached);
  // Unreadable text becomes a null value, which the next check then reports as not being an array.
  const Json::Value sections = plat::json::parse(*cached).value_or(Json::Value());
  ASSERT_TRUE(sections.isArray());
  ASSERT_EQ(sections.size(), 2u);
  Json::Value expected = full["labelTeacherList"];
  // The screen adds this field to each section before it stores them, so the served list must get
  // it too before the compare. The key is spelt as the screen spells it.
  for (Json::Value& s : expected) s["finsh"] = "no";
  EXPECT_EQ(sections, expected);

  // The next start: the configuration is refused, so only the cache shows.
  screen_.reset();
  // Both the screen and its navigation are released, so what shows next can come from the file
  // only and not from lists still in memory.
  nav_.reset();
  window_->setRootViewController(nullptr);
  answer(kConfigApi, 3, Json::Value());
  showFind();
  EXPECT_EQ(screen_->arraysection(), expected) << "read before any answer";
  EXPECT_TRUE(screen_->arraybest().empty());
  EXPECT_TRUE(screen_->adlist().empty());
  // Just the two label sections. With no courses in the cache there is no third one.
  EXPECT_EQ(screen_->sectionCount(), 2u);
  EXPECT_FALSE(screen_->adview());
  // Waits for the second configuration request before counting, so that a content request after
  // the refusal would have had its cause.
  waitForConfigs(2);
  EXPECT_EQ(countOf(kDefaultApi), 1u);
}

TEST_F(FindConfigTest, AnUnreadableCacheStartsWithoutSections) {
  // Text that is no JSON, JSON that is no array, and an array with nothing in it. Each must end as
  // an empty list.
  for (const char* text : {"not json", "{\"a\": 1}", "[]"}) {
    SCOPED_TRACE(text);
    const std::string file = CacheHelper::sharedInstance().getCacheDataFilePath(kFindSectionsCacheName);
    // The folder is the file's path up to its last slash. It is made first, because no earlier
    // load has written a cache in this test.
    ASSERT_TRUE(plat::FileManager::createDirectory(file.substr(0, file.rfind('/')), true));
    ASSERT_TRUE(CacheHelper::sharedInstance().writeCacheWithData(text, kFindSectionsCacheName));
    // The configuration is refused, so no content can arrive and hide what the cache gave.
    answer(kConfigApi, 3, Json::Value());
    showFind(false);
    EXPECT_TRUE(screen_->arraysection().empty());
    EXPECT_EQ(screen_->sectionCount(), 0u);
    EXPECT_EQ(screen_->scrollview()->contentSize(), (ui::Size{0, 0}));
  }
}

TEST_F(FindConfigTest, FiveLiveClassesShowThreeAvatarsAndTheListHandsBackMore) {
  // The fifth number is the count of live classes; all other lists are empty, so the live row is
  // on its own.
  showLoaded(content(0, 0, 0, 0, 5, 0));
  ASSERT_EQ(screen_->arrayliving().size(), 3u);
  // Index 2 is "live2.png", so it is the first three that are kept, in the server's order.
  EXPECT_EQ(screen_->arrayliving()[2]->image, "live2.png");
  // Counts the avatars by class, leaving out the image view with tag 20, which belongs to the row
  // itself.
  const auto rings = [&] {
    size_t n = 0;
    for (const auto& v : screen_->theview()->subviews()) {
      if (dynamic_cast<ui::ImageView*>(v.get()) && v->tag() != 20) ++n;
    }
    return n;
  };
  EXPECT_EQ(rings(), 3u);

  // The live-class list, when left, hands its items back.
  screen_->btnlive(*screen_->entolive());
  pass();
  auto list = std::dynamic_pointer_cast<BQDynamicListViewController>(nav_->topViewController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->type(), 1);
  EXPECT_EQ(list->label_id(), "11");
  // The find screen sets this function when it opens the list. An ASSERT, because calling an empty
  // std::function throws.
  ASSERT_TRUE(list->update());
  BQDynamicListViewController::Items five;
  // Blank models are enough, since only their number matters here.
  for (int i = 0; i < 5; ++i) five.push_back(std::make_shared<BQDynamicModel>());
  // Called directly, in place of leaving the list. The limit of three holds for the server's
  // content only, so all five get an avatar.
  list->update()(five);
  EXPECT_EQ(rings(), 5u) << "all the items handed back";
  // The last subview is drawn on top and gets touches first. Avatars added after the button would
  // cover it, so it must be last again after they are rebuilt.
  EXPECT_EQ(screen_->theview()->subviews().back().get(), static_cast<ui::View*>(screen_->entolive().get())) << "the row's button stays on top";
}

}  // namespace findconfigtest
