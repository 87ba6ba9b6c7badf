// The user page: the own page through another user's opener, the segments
// by page kind, the new-fans badges on the header and the tab, the header
// as it collapses, the settings button's one-second guard, a teacher's
// page reloaded when the user became his super student, and the pages
// drawn and touched; the bar buttons after a screen came back, the fan
// read once from the fans list, and the tab's page made signed out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BQTabBarController.h"
#include "app/core/shareView.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/ReportUtil.h"
#include "app/account/EditProfileViewController.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/profile/CustomHeader.h"
#include "app/profile/MyProfileViewController.h"
#include "app/profile/SettingViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SegmentedPageController.h"
#include "platform/ui/TabBarItem.h"
#include "tests/app/profile/ProfileTestSupport.h"

namespace userpagetest {

namespace ui = plat::ui;

// Puts user pages on a navigation stack or in the tab bar and checks them through their views,
// their requests and drawn pictures. What a page shows depends on the flags its opener sets before
// the page is pushed and on the record's user_type, "1" for a student and "2" for a teacher. The
// own record is first taken from UserMgr's cache, which cacheOwn fills, while another user's comes
// from the server and needs a wait for isLoaded. User defaults, notifications and the sharing and
// reporting singletons carry state between the parts, so tests clear or count them before they
// act.
constexpr const char* kStudentUid = "5002";
constexpr const char* kOtherTeacherUid = "5003";

// The first shown button under `view` whose picture (image or background)
// has the name.
ui::Button* buttonWithPicture(ui::View& view, const std::string& name) {
  // Children are searched before the button test on the view that holds them, and a hidden view is
  // skipped with all it contains. The starting view itself is not tested. The pointer returned is
  // owned by the view tree, so it holds only as long as the button stays in it.
  for (const auto& sub : view.subviews()) {
    if (sub->isHidden()) continue;
    if (auto* found = buttonWithPicture(*sub, name)) return found;
    if (auto* b = dynamic_cast<ui::Button*>(sub.get())) {
      // Only the normal state's pictures are compared, so a button is not found by the picture it
      // wears when selected.
      for (const auto& p : {b->imageForState(ui::kControlStateNormal), b->backgroundImageForState(ui::kControlStateNormal)}) {
        if (p && p->name() == name) return b;
      }
    }
  }
  return nullptr;
}

// A missing button and a missing picture both give an empty name, so a comparison fails with a
// readable message instead of a null access.
std::string pictureName(const std::shared_ptr<ui::Button>& b) {
  auto p = b ? b->backgroundImageForState(ui::kControlStateNormal) : nullptr;
  return p ? p->name() : std::string();
}

class UserPageTest : public profiletest::ProfileTest {
 protected:
  void SetUp() override {
    profiletest::ProfileTest::SetUp();
    seed(kStudentUid, "token-5002", R"({"nickname": "Bea", "user_type": "1"})");
    // The online status matters to the drawing test, which expects the call button in its online
    // colour.
    seed(kOtherTeacherUid, "token-5003", R"({"nickname": "Cal", "user_type": "2", "online_status": "1"})");
    fansCount(0);
  }
  // Only the number of new fans varies. The totals stay at 12 and 7, so the header's labels can be
  // checked against fixed numbers. The answer holds until it is replaced, so a test may call this
  // again before the next request.
  void fansCount(int fresh) {
    Json::Value content(Json::objectValue);
    content["fans_new_count"] = fresh;
    content["fans_count"] = 12;
    content["attention_count"] = 7;
    answer("relation/attention/count", 0, content);
  }
  // The own record in the user cache, as a sign-in leaves it.
  std::shared_ptr<UserModel> cacheOwn(const std::string& userType) {
    // The object returned is the very one put in the cache, so a test can watch it for changes
    // that the page makes to the own record.
    auto own = std::make_shared<UserModel>();
    own->uid = accounttest::kUid;
    own->nickname = "Ann";
    own->user_type = userType;
    UserMgr::sharedInstance().userInfoDic()[accounttest::kUid] = own;
    return own;
  }
  // isSelf is set to false even when the uid is the own one, as an opener that does not compare
  // uids would do. The setters come before the push, because the page loads when its view does.
  std::shared_ptr<MyViewController> openOther(const std::string& uid) {
    auto page = std::make_shared<MyViewController>();
    page->setIsSelf(false);
    page->setUid(uid);
    page->setIsNeedSetContentOffset(true);
    pushed(page);
    return page;
  }
  // Opens the page as the "me" tab does. No uid is given, so the page has to find the signed-in
  // user itself.
  std::shared_ptr<MyViewController> openOwnTab() {
    auto page = MyViewController::initWithProfile();
    page->setIsSelf(true);
    page->setIsLoginUser(true);
    page->setIsLoginUserCenter(true);
    pushed(page);
    return page;
  }
  // No bar button, or one without a picture, gives an empty string.
  static std::string rightPicture(const MyViewController& page) {
    auto item = page.navigationItem()->rightBarButtonItem();
    return item && item->image() ? item->image()->name() : std::string();
  }
};

TEST_F(UserPageTest, TheOwnUidThroughAnotherUsersOpenerShowsTheCachedOwnProfile) {
  cacheOwn("2");
  // Requests recorded during the set-up are dropped, so the zero count below speaks of this page
  // alone.
  server_.clearRecordedRequests();
  auto page = openOther(accounttest::kUid);
  // The opener said false; the page itself saw that the uid is the signed-in one and turned the
  // flag. No wait is needed, as nothing has to come from the server.
  ASSERT_TRUE(page->isSelf());
  EXPECT_TRUE(page->isLoaded());
  EXPECT_EQ(countOf("account/info/getBasic"), 0u) << "the own record comes from the cache";
  ASSERT_EQ(page->segments()->viewControllers().size(), 1u);
  EXPECT_EQ(page->segments()->viewControllers()[0], page->profileList());
  EXPECT_EQ(page->profileList()->userModel()->nickname, "Ann");
  EXPECT_TRUE(page->callTeacherButton()->isHidden());
  EXPECT_EQ(rightPicture(*page), "point2") << "the bar chosen at loading stays";
}

TEST_F(UserPageTest, AStudentHasOneSegmentAndATeacherTheFeedThenTheProfile) {
  auto student = openOther(kStudentUid);
  ASSERT_TRUE(runUntil([&] { return student->isLoaded(); }));
  ASSERT_EQ(student->segments()->viewControllers().size(), 1u);
  EXPECT_EQ(student->segments()->viewControllers()[0], student->feedList());
  // With a single segment there is nothing to switch between, so the bar is hidden and also takes
  // no height. A height left over would open a gap above the list.
  EXPECT_EQ(student->segments()->segmentBarHeight(), 0);
  EXPECT_TRUE(student->segments()->segmentView()->isHidden());
  EXPECT_TRUE(student->callTeacherButton()->isHidden());
  EXPECT_EQ(student->title(), "Bea");
  EXPECT_EQ(student->feedList()->uid(), kStudentUid);

  auto teacher = openOther(kOtherTeacherUid);
  ASSERT_TRUE(runUntil([&] { return teacher->isLoaded(); }));
  const auto& pages = teacher->segments()->viewControllers();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], teacher->feedList());
  EXPECT_EQ(pages[1], teacher->profileList());
  EXPECT_EQ(teacher->segments()->segmentBarHeight(), ui::SegmentedPageController::kSegmentBarHeight);
  EXPECT_TRUE(teacher->segments()->isNeedCallView());
  EXPECT_FALSE(teacher->callTeacherButton()->isHidden());
  // The button's top lies 45 points above the bottom of the screen, for example at 622 on a screen
  // 667 points high.
  EXPECT_DOUBLE_EQ(teacher->callTeacherButton()->frame().origin.y, ui::Screen::mainScreen().bounds().height() - 45);
  EXPECT_EQ(teacher->callTeacherButton()->titleForState(ui::kControlStateNormal).value_or(""),
            profiletest::quilm("call_teacher"));
}

// The posts list lies right beneath the header and the segment bar, with
// no band between them: a teacher's under his two segments' bar, a
// student's (one segment, no bar) under the header.
TEST_F(UserPageTest, ThePostsListStartsRightBelowTheHeaderAndTheSegmentBar) {
  for (const char* uid : {kOtherTeacherUid, kStudentUid}) {
    auto page = openOther(uid);
    ASSERT_TRUE(runUntil([&] { return page->isLoaded(); })) << uid;
    pass();
    auto table = page->feedList()->tableView();
    ASSERT_TRUE(table && table->window()) << uid;
    // The table's content origin is converted to window coordinates, so the figure includes the
    // scroll offset and shows where the first row really lies.
    const double contentTop = table->convertPointToView({0, 0}, nullptr).y;
    // A student's bar height is 0, so the same sum gives the header's bottom alone for him.
    EXPECT_DOUBLE_EQ(contentTop, CustomHeader::kHeight + page->segments()->segmentBarHeight()) << uid;
    // Where the bar is shown, its real lower edge is compared as well, since the sum above relies
    // on the height the bar reports.
    if (auto bar = page->segments()->segmentView(); bar && !bar->isHidden()) {
      EXPECT_DOUBLE_EQ(contentTop, bar->convertRectToView(bar->bounds(), nullptr).maxY()) << uid;
    }
  }
}

TEST_F(UserPageTest, NewFansCountsBadgeTheHeaderAndTheTab) {
  struct Case {
    int count;
    bool badge;
    const char* title;
    const char* picture;
  };
  // The cases lie around the changes of look: no badge at 0, one picture for a single digit and
  // another from 10 on, and the title capped as "99+" from 100. 99 is still written out.
  const std::vector<Case> cases = {{0, false, "", ""},       {9, true, "9", "red-dot6"},
                                   {10, true, "10", "red-dot5"}, {99, true, "99", "red-dot5"},
                                   {100, true, "99+", "red-dot5"}, {250, true, "99+", "red-dot5"}};
  cacheOwn("1");
  auto page = openOwnTab();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // The page stores the count under this key. Removing it first means that the wait below cannot
    // be met by the value of the case before.
    plat::UserDefaults::standardUserDefaults().removeObjectForKey("USERCENTER_BADGE_NUMBER");
    fansCount(c.count);
    page->loadNewFansCount();
    // An answer to an earlier case's request may still land after the key
    // was cleared; this case's count is the one to wait for.
    ASSERT_TRUE(runUntil([&] {
      return plat::UserDefaults::standardUserDefaults().stringForKey("USERCENTER_BADGE_NUMBER") ==
             std::optional<std::string>(std::to_string(c.count));
    }));
    EXPECT_EQ(plat::UserDefaults::standardUserDefaults().stringForKey("USERCENTER_BADGE_NUMBER").value_or(""),
              std::to_string(c.count));
    // The tab's badge holds the plain count without the cap: "250" where the header says "99+",
    // and "0" where the header hides its badge.
    EXPECT_EQ(page->tabBarItem()->badgeValue().value_or("none"), std::to_string(c.count));
    auto student = page->header()->studentLatestFansCountBtn();
    auto teacher = page->header()->latestFansCountBtn();
    EXPECT_TRUE(teacher->isHidden()) << "a student's header uses its own badge";
    EXPECT_EQ(!student->isHidden(), c.badge);
    if (c.badge) {
      EXPECT_EQ(student->titleForState(ui::kControlStateNormal).value_or(""), c.title);
      EXPECT_EQ(pictureName(student), c.picture);
    }
    EXPECT_EQ(page->header()->studentFansCountLabel()->text(), "12");
    EXPECT_EQ(page->header()->studentFollowCountLabel()->text(), "7");
  }
}

TEST_F(UserPageTest, TheHeaderHidesItsPartsAsItCollapses) {
  auto teacher = openOther(kOtherTeacherUid);
  ASSERT_TRUE(runUntil([&] { return teacher->isLoaded(); }));
  auto header = teacher->header();
  struct Step {
    double h;
    bool nickname, local, job, blocks, call;
  };
  // Each part disappears at its limit, not just below it: the nickname at 200, place and job title
  // at 175, the follow and chat blocks at 120, the call button at 100. The heights one point above
  // show the parts still there.
  for (const Step& s : std::vector<Step>{{201, true, true, true, true, true},
                                         {200, false, true, true, true, true},
                                         {176, false, true, true, true, true},
                                         {175, false, false, false, true, true},
                                         {121, false, false, false, true, true},
                                         {120, false, false, false, false, true},
                                         {101, false, false, false, false, true},
                                         {100, false, false, false, false, false}}) {
    SCOPED_TRACE(s.h);
    // The callback is called directly, so each height is tested exactly and without any scrolling.
    teacher->segmentToInsetChanged(s.h);
    EXPECT_EQ(!header->nicknameLabel()->isHidden(), s.nickname);
    EXPECT_EQ(!header->localBtn()->isHidden(), s.local);
    EXPECT_EQ(!header->jobTitle()->isHidden(), s.job);
    EXPECT_EQ(!header->followView()->isHidden(), s.blocks);
    EXPECT_EQ(!header->fansView()->isHidden(), s.blocks);
    EXPECT_EQ(!header->followBtnView()->isHidden(), s.blocks);
    EXPECT_EQ(!header->chatBtnView()->isHidden(), s.blocks);
    EXPECT_EQ(!header->callTeacherBtn()->isHidden(), s.call);
  }
  // Scrolling the feed list up collapses the header through the same rule.
  auto list = teacher->feedList()->streachScrollView();
  ASSERT_TRUE(list);
  // An offset of -154 leaves 110 points for the header, which is under the limit of 120, so the
  // blocks must be hidden.
  list->setContentOffset({0, -44 - 110});
  EXPECT_DOUBLE_EQ(teacher->segments()->segmentToInset(), 110);
  EXPECT_TRUE(header->followView()->isHidden());
}

TEST_F(UserPageTest, SettingsTappedTwiceWithinASecondPushesOnePage) {
  cacheOwn("1");
  auto page = openOwnTab();
  // Counts through the whole stack, as a look at the top page alone would not reveal a second
  // settings page beneath it.
  auto countSettings = [&] {
    size_t n = 0;
    for (const auto& s : nav_->viewControllers()) n += std::dynamic_pointer_cast<SettingViewController>(s) ? 1 : 0;
    return n;
  };
  page->goSetting();
  clock_->advanceSeconds(0.5);
  page->goSetting();
  EXPECT_EQ(countSettings(), 1u);
  EXPECT_EQ(nav_->topViewController()->title(), profiletest::quilm("setting"));
  nav_->popToViewController(page, false);
  // 0.5 and 0.6 seconds make 1.1 since the first tap, just past the guard. The due timers are then
  // run, so that a timer that ends the guard has fired before the next tap.
  clock_->advanceSeconds(0.6);
  plat::MainLoop::main().runDueTimers();
  // Another button is used here, which shows that the guard has been lifted for editing as well as
  // for the settings.
  page->goEditing();
  auto editor = std::dynamic_pointer_cast<EditProfileViewController>(nav_->topViewController());
  ASSERT_TRUE(editor) << "a second later the buttons answer again";
  EXPECT_TRUE(editor->isEdit());
  EXPECT_TRUE(editor->isSelf());
}

TEST_F(UserPageTest, BecomingATeachersSuperStudentReloadsHisPageAndOpensTheProfile) {
  auto teacher = openOther(kOtherTeacherUid);
  ASSERT_TRUE(runUntil([&] { return teacher->isLoaded(); }));
  EXPECT_EQ(teacher->segments()->selectedIndex(), 0u);
  // Loading the page has already fetched the record, so the checks compare with this number and
  // not with zero.
  const size_t before = countOf("account/info/getBasic");
  Json::Value info(Json::objectValue);
  // The notice reaches every open page, and each must compare the teacher's uid with its own. The
  // foreign uid goes first, while the count is still untouched.
  info["teacher_uid"] = "9999";
  plat::NotificationCenter::defaultCenter().postNotificationName("20008", {}, info);
  settle();
  EXPECT_EQ(countOf("account/info/getBasic"), before) << "another teacher's notice";
  info["teacher_uid"] = kOtherTeacherUid;
  plat::NotificationCenter::defaultCenter().postNotificationName("20008", {}, info);
  ASSERT_TRUE(runUntil([&] { return countOf("account/info/getBasic") == before + 1; }));
  // The notice only sets this mark and fetches the record. The profile segment is selected at the
  // next appearance, which also clears the mark, so later appearances leave the user's choice
  // alone.
  EXPECT_TRUE(teacher->isNeedChangeSegmentControl());
  teacher->viewWillAppear(false);
  EXPECT_EQ(teacher->segments()->selectedIndex(), 1u);
  EXPECT_FALSE(teacher->isNeedChangeSegmentControl());
}

TEST_F(UserPageTest, APageThatCannotLoadShowsTheNetworkPanelAndRetries) {
  // The failing answer is set before the page is opened, so that its very first load fails.
  answer("account/info/getBasic", 500);
  auto page = openOther(kStudentUid);
  ASSERT_TRUE(runUntil([&] { return !page->netErrView()->isHidden(); }));
  EXPECT_FALSE(page->isLoaded());
  EXPECT_EQ(page->netErrorLabel()->text(), profiletest::quilm("userpage_net_error"));
  std::string error;
  // Installing the service again puts its own answer in place of the 500, so the retry can
  // succeed.
  ASSERT_TRUE(service_.install(&error)) << error;
  ASSERT_TRUE(finger_->tapView(*page->netErrorBtn()));
  ASSERT_TRUE(runUntil([&] { return page->isLoaded(); }));
  EXPECT_TRUE(page->netErrView()->isHidden());
  EXPECT_EQ(page->title(), "Bea");
}

// Whether the view shows in its window: it and every view around it shown.
bool showsInWindow(const ui::View& view) {
  // A view outside any window is not shown, whatever its own flags say.
  if (!view.window()) return false;
  // Walks up to the outermost view, because a view's own isHidden stays false when only its parent
  // is hidden. An alpha of 0 counts as hidden. Being covered by another view or lying off the
  // screen is not looked at.
  for (const ui::View* v = &view; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() <= 0) return false;
  }
  return true;
}

// Before another user's record comes (here it cannot be loaded), his
// header shows neither a student's row nor a teacher's own controls; once
// a teacher's record is in, the header's rows lie below the navigation bar
// and apart from one another; a student's own page has no verified-teacher
// button.
TEST_F(UserPageTest, TheHeaderWaitsForTheRecordAndItsRowsStandApart) {
  // The record fills every row of the header, so that all of them have content when their places
  // are compared.
  seed("5004", "token-5004",
       R"({"nickname": "Dee", "user_type": "2", "online_status": "1", "gender": "1", "nation": "CN",
           "job_title": "Senior teacher", "evaluate_star": "4.5", "had_superstudent_qualify": 1,
           "attention_count": "3", "fans_count": "9"})");
  // With the load refused, the page stays in the state before any record has come, and the header
  // can be examined there without racing the answer.
  answer("account/info/getBasic", 500);
  auto page = openOther("5004");
  ASSERT_TRUE(runUntil([&] { return !page->netErrView()->isHidden(); }));
  auto h = page->header();
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           h->studentFollowView(), h->studentFansView(), h->studentChatBtn(), h->studentFollowBtn(),
           h->becomeVIPTeacherBtn(), h->callTeacherBtn(), h->crownView(), h->jobTitle(), h->followView(),
           h->fansView()}) {
    EXPECT_FALSE(showsInWindow(*v)) << v->className() << " " << ui::toString(v->frame());
  }
  std::string error;
  ASSERT_TRUE(service_.install(&error)) << error;
  ASSERT_TRUE(finger_->tapView(*page->netErrorBtn()));
  ASSERT_TRUE(runUntil([&] { return page->isLoaded(); }));
  // The rows get their final places only once the page has been laid out with the record, so
  // pass() comes before any frame is read.
  pass();
  const std::vector<std::pair<const char*, std::shared_ptr<ui::View>>> rows = {
      {"ring", h->avatarCoverView()}, {"nickname", h->nicknameLabel()}, {"id", h->idLabel()},
      {"place", h->localBtn()},       {"job title", h->jobTitle()},     {"stars", h->starView()},
      {"call", h->callTeacherBtn()},  {"following", h->followView()},   {"fans", h->fansView()}};
  for (const auto& [name, v] : rows) {
    ASSERT_TRUE(showsInWindow(*v)) << name;
  }
  EXPECT_FALSE(showsInWindow(*h->studentFollowView()));
  EXPECT_FALSE(showsInWindow(*h->becomeVIPTeacherBtn()));
  // The rows sit in different parent views, so their frames can be compared only in window
  // coordinates.
  const auto frame = [](const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); };
  EXPECT_GE(frame(*h->avatarCoverView()).y(), 64) << "the title lies over the bar, the avatar below it";
  // Compares each pair once: 9 rows give 36 pairs. An overlap thinner than half a point in either
  // direction is let through, so rows that merely touch do not fail.
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = i + 1; j < rows.size(); ++j) {
      const ui::Rect both = frame(*rows[i].second).intersection(frame(*rows[j].second));
      EXPECT_TRUE(both.width() < 0.5 || both.height() < 0.5) << rows[i].first << " and " << rows[j].first;
    }
  }
  // The following block is one of the lowest rows and must end inside the header, or the list
  // below would cover it.
  EXPECT_LE(frame(*h->followView()).maxY(), CustomHeader::kHeight);

  // The own page is opened last, on top of the teacher's. It shows the student's row that the
  // teacher's page had to hide.
  cacheOwn("1");
  auto own = openOwnTab();
  pass();
  EXPECT_FALSE(showsInWindow(*own->header()->becomeVIPTeacherBtn())) << "a student's own page";
  EXPECT_TRUE(showsInWindow(*own->header()->studentFollowView()));
}

TEST_F(UserPageTest, AnotherTeachersPageIsDrawnAndItsButtonsAct) {
  answer("relation/attention/add", 0);
  auto teacher = openOther(kOtherTeacherUid);
  ASSERT_TRUE(runUntil([&] { return teacher->isLoaded(); }));
  pass();
  auto picture = drawn(*window_, "userpage_other_teacher");
  ASSERT_TRUE(picture);
  // The header shows through the bar (no painted bar ground over it): the
  // blurred header just inside the bar matches it just below the bar.
  ASSERT_TRUE(teacher->getNavBackgroudView());
  // The bar's ground stays in the view tree but is fully transparent, so the header below it can
  // be seen.
  EXPECT_EQ(teacher->getNavBackgroudView()->alpha(), 0);
  // Pixels are points times the picture's scale: at scale 2 the point (8, 58) is pixel (16, 116).
  // The bar ends at 64, so 58 lies inside it and 70 below.
  const double s = picture->scale();
  const plat::ui::Color inBar = picture->pixelAt(static_cast<int>(8 * s), static_cast<int>(58 * s));
  const plat::ui::Color below = picture->pixelAt(static_cast<int>(8 * s), static_cast<int>(70 * s));
  EXPECT_LT(std::abs(inBar.red - below.red) + std::abs(inBar.green - below.green) + std::abs(inBar.blue - below.blue), 0.1)
      << apptest::describeColour(inBar) << " in the bar, " << apptest::describeColour(below) << " below it";
  // The bottom call button is drawn in its online orange (beside its
  // centred title).
  const plat::ui::View& call = *teacher->callTeacherButton();
  // 10 points from the left edge is clear of the centred title, so the sample is the button's
  // ground and not a letter.
  const plat::ui::Point beside{10, call.bounds().height() / 2};
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*picture, call, beside), 0xF2AD2D))
      << apptest::describeColour(apptest::pixelOfView(*picture, call, beside));

  // The profile segment's tap shows the profile list.
  auto bar = teacher->segments()->segmentView();
  ASSERT_FALSE(bar->isHidden());
  const ui::Rect f = bar->convertRectToView(bar->bounds(), nullptr);
  // Three quarters of the width is the middle of the second of two equal segments.
  finger_->tap({f.origin.x + f.size.width * 3 / 4, f.origin.y + f.size.height / 2});
  pass();
  EXPECT_EQ(teacher->segments()->selectedIndex(), 1u);
  EXPECT_TRUE(teacher->isClickSegement() || !teacher->profileList()->view()->isHidden());
  EXPECT_TRUE(teacher->profileList()->view()->window());

  // The follow button follows him.
  ASSERT_TRUE(finger_->tapView(*teacher->header()->followBtnView()));
  ASSERT_TRUE(runUntil([&] { return countOf("relation/attention/add") == 1; }));
  // The request is counted before the answer has changed the record, so the new status has a wait
  // of its own. The button's picture is looked at only after that.
  ASSERT_TRUE(runUntil([&] { return teacher->userModel()->notice_status == 1; }));
  EXPECT_EQ(teacher->header()->followBtnView()->imageForState(ui::kControlStateNormal)->name(), "cancel-attention");
}

TEST_F(UserPageTest, TheOwnTabIsDrawnAndItsSettingsButtonOpensTheSettings) {
  cacheOwn("1");
  // The count is set before the page is opened, so the page's own first request already brings the
  // 3 new fans.
  fansCount(3);
  auto page = openOwnTab();
  ASSERT_TRUE(runUntil([&] { return !page->header()->studentLatestFansCountBtn()->isHidden(); }));
  pass();
  auto picture = drawn(*window_, "userpage_own_tab");
  ASSERT_TRUE(picture);
  // The red new-fans badge is drawn on the header.
  auto badge = page->header()->studentLatestFansCountBtn();
  // The sample lies 3 points in from the badge's left edge, at half its height, to stay beside the
  // digit. The wider tolerance of 0.15 allows for blending at the small badge's rim.
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*picture, *badge, {3, badge->bounds().height() / 2}), 0xEB2D39, 0.15))
      << apptest::describeColour(apptest::pixelOfView(*picture, *badge, {3, badge->bounds().height() / 2}));
  // The bar button has no accessor here, so it is found by its picture and tapped like any other
  // view.
  ui::Button* settings = buttonWithPicture(*window_, "set_up");
  ASSERT_TRUE(settings);
  ASSERT_TRUE(finger_->tapView(*settings));
  pass();
  EXPECT_TRUE(std::dynamic_pointer_cast<SettingViewController>(nav_->topViewController()));
}

TEST_F(UserPageTest, TheBarButtonsAnswerAgainAfterAListWasOpenedAndClosed) {
  cacheOwn("1");
  auto page = openOwnTab();
  // Three ways of leaving the page are tried on the same page object, so a button left disabled by
  // one of them would also show up in the next round.
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    if (which == 0) page->goEditing();
    if (which == 1) page->customHeadFollowList();
    if (which == 2) page->customHeadFansList();
    // Two seconds cover both the push animation and the one-second guard on the buttons.
    pass(2);
    ASSERT_NE(nav_->topViewController(), page);
    nav_->popViewControllerAnimated(true);
    pass(2);
    ASSERT_EQ(nav_->topViewController(), page);
    // Both buttons are checked, since the guard that starts with one tap blocks the other as well.
    EXPECT_TRUE(page->navigationItem()->leftBarButtonItem()->isEnabled());
    EXPECT_TRUE(page->navigationItem()->rightBarButtonItem()->isEnabled());
  }
}
TEST_F(UserPageTest, TheMeTabsButtonsAnswerAgainAfterAScreenWasOpenedAndClosed) {
  cacheOwn("1");
  auto tabs = std::make_shared<BQTabBarController>();
  window_->setRootViewController(tabs);
  pass();
  // This is the page object the tab bar made itself; the check below that it tops the fourth tab's
  // stack confirms it.
  auto page = tabs->user();
  ASSERT_TRUE(page);
  ASSERT_TRUE(finger_->tapView(*buttonWithPicture(*window_, "center_v2")));
  pass();
  auto nav = tabs->getVc(3);
  ASSERT_EQ(nav->topViewController(), page);
  // Checked before anything is opened too, so that a button disabled from the start is not blamed
  // on the return.
  EXPECT_TRUE(page->navigationItem()->leftBarButtonItem()->isEnabled());
  page->goEditing();
  // The wait outlasts the push and the guard, and the second one below does the same for the pop.
  pass(2);
  nav->popViewControllerAnimated(true);
  pass(2);
  ASSERT_EQ(nav->topViewController(), page);
  EXPECT_TRUE(page->navigationItem()->leftBarButtonItem()->isEnabled());
  EXPECT_TRUE(page->navigationItem()->rightBarButtonItem()->isEnabled());
}
TEST_F(UserPageTest, APageOpenedFromTheFansListReadsTheFanOnceAfterItLoaded) {
  answer("relation/attention/readFans", 0);
  auto own = cacheOwn("2");
  // The own record begins with 3 new fans, so one fan read must leave 2.
  own->latestFansCount = 3;
  Json::Value fans(Json::arrayValue);
  // Two unread fans are listed, so the test can tell marking the opened one from marking the whole
  // list.
  for (const char* uid : {kStudentUid, "5009"}) {
    Json::Value fan(Json::objectValue);
    fan["uid"] = uid;
    fan["read_status"] = 0;
    fans.append(fan);
  }
  auto page = std::make_shared<MyViewController>();
  page->setIsSelf(false);
  page->setUid(kStudentUid);
  page->setFansList(fans);
  page->setIsNeedRead(true);
  pushed(page);
  // Waits for the request and for the lowered count together, because the count changes only after
  // the request has been recorded.
  ASSERT_TRUE(runUntil([&] { return countOf("relation/attention/readFans") == 1 && own->latestFansCount == 2; }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/relation/attention/readFans").back(), "fans_id"), kStudentUid);
  EXPECT_EQ(page->fansList()[0]["read_status"].asInt(), 1);
  EXPECT_EQ(page->fansList()[1]["read_status"].asInt(), 0) << "only the opened fan";
  // A reload (the retry) reads nothing again.
  page->netErrorRefreash();
  ASSERT_TRUE(runUntil([&] { return countOf("account/info/getBasic") >= 2 && page->isLoaded(); }));
  settle();
  EXPECT_EQ(countOf("relation/attention/readFans"), 1u);

  // A fan already read, or a page opened elsewhere, reads nothing.
  auto plain = std::make_shared<MyViewController>();
  plain->setIsSelf(false);
  plain->setUid(kOtherTeacherUid);
  plain->setFansList(fans);
  // This page gets the same list but no order to read, and its uid is not in the list. The count
  // of requests and the own record must both stay as they were.
  plain->setIsNeedRead(false);
  pushed(plain);
  ASSERT_TRUE(runUntil([&] { return plain->isLoaded(); }));
  settle();
  EXPECT_EQ(countOf("relation/attention/readFans"), 1u);
  EXPECT_EQ(own->latestFansCount, 2);
}

TEST_F(UserPageTest, TheTabsPageMadeSignedOutShowsNothingAndFillsAtSignInAndEmptiesAtSignOut) {
  // The fixture signs in during the set-up, so the signed-out state has to be made here, before
  // the page exists.
  LoginMgr::sharedInstance().logout();
  ASSERT_FALSE(LoginMgr::sharedInstance().isLogin());
  server_.clearRecordedRequests();
  auto page = openOwnTab();
  EXPECT_FALSE(page->isLoaded());
  EXPECT_FALSE(page->presentedViewController()) << "the launch shows the sign-in screen itself";
  EXPECT_FALSE(nav_->presentedViewController());
  settle();
  EXPECT_EQ(countOf("relation/attention/count"), 0u);

  // Both the sign-in and the cached record are in place before the notice is posted, since the
  // page fills itself from them when it hears it.
  signInAs(accounttest::kUid, accounttest::kToken);
  cacheOwn("1");
  fansCount(4);
  plat::NotificationCenter::defaultCenter().postNotificationName("10001", {}, Json::Value());
  // Exactly one count request is expected: a page that answered the notice twice would pass 1 and
  // fail the wait.
  ASSERT_TRUE(runUntil([&] { return countOf("relation/attention/count") == 1 && page->userModel()->latestFansCount == 4; }));
  EXPECT_EQ(page->userModel()->nickname, "Ann");
  EXPECT_EQ(page->profileList()->userModel()->nickname, "Ann");
  EXPECT_EQ(page->tabBarItem()->badgeValue().value_or(""), "4");

  // The page stays alive in its tab after a sign-out, so it must drop the uid and the record
  // itself, or the next user would see the last one's name.
  plat::NotificationCenter::defaultCenter().postNotificationName("10002", {}, Json::Value());
  settle();
  EXPECT_TRUE(page->uid().empty());
  EXPECT_TRUE(page->userModel()->nickname.empty()) << "the record is emptied";
}
TEST_F(UserPageTest, TheListsArePlacedOnceAtTheFirstAppearanceByPageKindAndOpener) {
  struct Case {
    const char* what;
    std::string uid;  // empty: the own uid
    int64_t viewType;
    bool teacherOwn;
    double feed, profile;  // NAN: not placed
  };
  // NaN stands for a list that is not placed. It cannot be tested with ==, since NaN is unequal
  // even to itself, which is why the checks below use isnan.
  const double none = std::nan("");
  answer("v2/dynamic/list", 0, Json::Value(Json::arrayValue));
  // The view type 3 of the home feed changes the place of a teacher's lists, from -363.8 to -170,
  // but not of a student's, which stays at -320.8. A teacher's own page from there has yet another
  // place, -126.
  const std::vector<Case> cases = {
      {"a student's page", kStudentUid, 0, false, -320.8, none},
      {"a student's page from the home feed", kStudentUid, 3, false, -320.8, none},
      {"another teacher's page", kOtherTeacherUid, 0, false, -363.8, -363.8},
      {"another teacher's page from the home feed", kOtherTeacherUid, 3, false, -170, -170},
      {"the own student page", "", 0, false, none, -320.8},
      {"a teacher's own page from the home feed", "", 3, true, none, -126},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cacheOwn(c.teacherOwn ? "2" : "1");
    auto page = std::make_shared<MyViewController>();
    page->setIsSelf(c.uid.empty());
    page->setUid(c.uid.empty() ? std::string(accounttest::kUid) : c.uid);
    page->setMyViewType(c.viewType);
    page->setIsNeedSetContentOffset(true);
    // The record and the feed's first page are in before the page appears.
    const size_t pages = countOf("v2/dynamic/list");
    // Asking for the view loads it without making the page appear. The data can thus be in first,
    // and the push below is the page's first appearance.
    page->view();
    // Only other users' pages wait for a feed request; an empty uid, the own page, is ready once
    // its record is loaded.
    ASSERT_TRUE(runUntil([&] { return page->isLoaded() && (c.uid.empty() || countOf("v2/dynamic/list") > pages); }));
    settle();
    pushed(page);
    // Works for the feed and the profile list alike. A missing list or scroll view gives NaN, and
    // EXPECT_NEAR fails on that, so a list that was never made cannot pass.
    auto offset = [](const auto& list) {
      auto* scroll = list ? list->streachScrollView() : nullptr;
      return scroll ? scroll->contentOffset().y : std::nan("");
    };
    // (Within a point: the feed list settles on its inset's top once its
    // first page is in.)
    if (!std::isnan(c.feed)) {
      EXPECT_NEAR(offset(page->feedList()), c.feed, 1.0);
    }
    if (!std::isnan(c.profile)) {
      EXPECT_NEAR(offset(page->profileList()), c.profile, 1.0);
    }
    EXPECT_EQ(page->segments()->isNeedCallView(), c.uid == kOtherTeacherUid);
    EXPECT_TRUE(page->canChangeCallView()) << "the lists slide the button again once the page stands";
    // Once: a later appearance leaves the lists where the user put them.
    ui::ScrollView* list = c.uid.empty() ? page->profileList()->streachScrollView()
                                         : page->feedList()->streachScrollView();
    ASSERT_TRUE(list);
    {
      // -200 differs from all the places in the table, so a second placing would be seen at once.
      list->setContentOffset({0, -200});
      page->viewDidAppear(false);
      EXPECT_DOUBLE_EQ(list->contentOffset().y, -200);
    }
  }
}

TEST_F(UserPageTest, ATeachersOwnHeaderCollapsesAndItsNoticesFetchTheRecordAgain) {
  fansCount(5);
  auto own = cacheOwn("2");
  auto page = openOwnTab();
  // The badge check below needs the count of 5, so the test waits until it has reached the own
  // record.
  ASSERT_TRUE(runUntil([&] { return own->latestFansCount == 5; }));
  auto header = page->header();
  struct Step {
    double h;
    bool job, blocks;
  };
  // A teacher's own header follows the same limits as another teacher's: the job title goes at 175
  // and the blocks at 120. His verified-teacher button and his badge go together with the blocks.
  for (const Step& s : std::vector<Step>{{176, true, true}, {175, false, true}, {121, false, true}, {120, false, false}}) {
    SCOPED_TRACE(s.h);
    page->segmentToInsetChanged(s.h);
    EXPECT_EQ(!header->jobTitle()->isHidden(), s.job);
    EXPECT_EQ(!header->followView()->isHidden(), s.blocks);
    EXPECT_EQ(!header->fansView()->isHidden(), s.blocks);
    EXPECT_EQ(!header->becomeVIPTeacherBtn()->isHidden(), s.blocks);
    EXPECT_EQ(!header->latestFansCountBtn()->isHidden(), s.blocks) << "the teacher's badge of 5 new fans";
    EXPECT_TRUE(header->studentLatestFansCountBtn()->isHidden());
  }

  // Each notice of a changed teacher state fetches the own record again.
  size_t fetched = countOf("account/info/getBasic");
  // The names are matched as plain strings, so their spelling here, "Faild" included, has to be
  // the one the page listens for.
  for (const char* name : {"BQNotificationBecomeTeacher", "LANGUAGE_UPDATE", "BQNotificationBecomeTeacherCancel",
                           "BQNotificationBecomeTeacherReBecome", "kBQNotificationBecomeVipTeacher",
                           "kBQNotificationBecomeVipTeacherFaild", "kBQNotificationSuperStudentOpen",
                           "kBQNotificationVIPIdentifyRemove", "kBQNotificationVIPIdentifyRecover",
                           "kBQNotificationUpdateGrade", "kBQNotificationUserinfoUpdate"}) {
    SCOPED_TRACE(name);
    plat::NotificationCenter::defaultCenter().postNotificationName(name, {}, Json::Value());
    // One notice must cause exactly one fetch. A second one would push the count past the number
    // expected in the next round, or at the last check below.
    ASSERT_TRUE(runUntil([&] { return countOf("account/info/getBasic") == fetched + 1; }));
    EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/info/getBasic").back(), "target_uid"), accounttest::kUid);
    ++fetched;
  }
  // A refused application marks the kept record.
  plat::NotificationCenter::defaultCenter().postNotificationName("BQNotificationBecomeTeacherFaild", {}, Json::Value());
  // The status is set on the page's record and on the cached one without asking the server, which
  // the unchanged number of fetches at the end confirms.
  EXPECT_EQ(page->userModel()->verify_status, "2");
  EXPECT_EQ(UserMgr::sharedInstance().userInfoDic()[accounttest::kUid]->verify_status, "2");
  settle();
  EXPECT_EQ(countOf("account/info/getBasic"), fetched);
}

// The first action sheet under the view.
BQActionSheet* sheetUnder(ui::View& view) {
  // Each subview is tested before its own children, so an outer sheet wins over a nested one. The
  // pointer belongs to the view tree and must not be used after the sheet has closed.
  for (const auto& sub : view.subviews()) {
    if (auto* sheet = dynamic_cast<BQActionSheet*>(sub.get())) return sheet;
    if (auto* found = sheetUnder(*sub)) return found;
  }
  return nullptr;
}

// The sheet's rows, in their order.
std::vector<ui::Button*> sheetRows(BQActionSheet& sheet) {
  std::vector<ui::Button*> rows;
  // Only buttons directly on the panel are taken, so a row's index counts buttons and ignores
  // labels or lines between them.
  for (const auto& v : sheet.panel().subviews()) {
    if (auto* b = dynamic_cast<ui::Button*>(v.get())) rows.push_back(b);
  }
  return rows;
}

TEST_F(UserPageTest, TheMoreButtonSharesAnotherTeachersPageOrReportsHim) {
  // The server answers with a relative path; the page has to put the resource address in front, as
  // the check of the url below expects.
  answer("base/share/createStaticUser", 0, Json::Value("share/user/5003.html"));
  // The sharing object is a singleton that outlives the test, so it is emptied before use and
  // again at the end. Otherwise an old url would end the wait below at once.
  shareView::sharedInstance()->resetForTesting();
  auto teacher = openOther(kOtherTeacherUid);
  ASSERT_TRUE(runUntil([&] { return teacher->isLoaded(); }));
  pass();
  // Opens the sheet afresh for each choice and taps the row with this index: 0 shares the page, 1
  // reports the user. An ASSERT in a lambda leaves only the lambda, so after a failure here the
  // test itself goes on.
  auto choose = [&](size_t row) {
    ui::Button* more = buttonWithPicture(*window_, "point2");
    ASSERT_TRUE(more);
    ASSERT_TRUE(finger_->tapView(*more));
    pass();
    BQActionSheet* sheet = sheetUnder(*window_);
    ASSERT_TRUE(sheet);
    auto rows = sheetRows(*sheet);
    ASSERT_GT(rows.size(), row);
    ASSERT_TRUE(finger_->tapView(*rows[row]));
    pass();
  };
  choose(0);
  ASSERT_TRUE(runUntil([&] { return !shareView::sharedInstance()->url().empty(); }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/base/share/createStaticUser").back(), "uid"), kOtherTeacherUid);
  EXPECT_EQ(shareView::sharedInstance()->url(), AppServerMgr::sharedInstance().getResUrl() + "share/user/5003.html");
  EXPECT_EQ(shareView::sharedInstance()->title(), "Cal");
  EXPECT_NE(shareView::sharedInstance()->text().find("Cal"), std::string::npos) << shareView::sharedInstance()->text();
  // The sharing panel is closed before the next choice, so that it does not lie over the more
  // button when the finger taps it.
  shareView::sharedInstance()->close();
  pass();

  choose(1);
  // This refers to the singleton's own complaint and does not copy it, so everything is read
  // before the reset below.
  const Json::Value& complaint = *ReportUtil::sharedInstance().thedic();
  EXPECT_EQ(complaint["type"].asString(), "2");
  EXPECT_EQ(complaint["target_id"].asString(), kOtherTeacherUid);
  EXPECT_EQ(complaint["owner_uid"].asString(), kOtherTeacherUid);
  EXPECT_TRUE(ReportUtil::sharedInstance().isteacher());
  // The reasons offered depend on whom the report is about: for a teacher the list is the one that
  // reasons(true) gives.
  EXPECT_EQ(ReportUtil::sharedInstance().commentlist(), ReportUtil::reasons(true)) << "the teacher's reasons";
  ReportUtil::sharedInstance().resetForTesting();
  shareView::sharedInstance()->resetForTesting();
}

}  // namespace userpagetest
