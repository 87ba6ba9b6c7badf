// The home tab screen: the pager and its segments, the floating publish
// button, the teacher's online switch with its banners, the banner tips,
// the teacher call by status, the publish chooser with the camera
// component, and the server-set choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/account/UserUtil.h"
#include "app/core/DeviceMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/BQPublishView.h"
#include "app/feed/BQPublishViewController.h"
#include "app/home/home/HomeCardCell.h"
#include "platform/AppPaths.h"
#include "platform/AudioSession.h"
#include "platform/CameraAccess.h"
#include "platform/WorkQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/SegmentedControl.h"
#include "tests/app/home/HomeScreenTestSupport.h"
#include "tests/app/ui/ViewKitTestSupport.h"
#include "tests/platform/ui/MovieTestFiles.h"

namespace homescreentest {

namespace ui = plat::ui;

// Builds on the fixture of the same name in hometest, which supplies the window, the home screen
// and the server answers. The helpers here read results back from what the screen shows and from
// stored defaults, so the tests need no access to the screen's private state.
class HomeScreenTest : public hometest::HomeScreenTest {
 protected:
  // Expected texts are looked up by key, so the comparisons don't depend on the wording.
  static std::string text(const char* key) { return HomeCardCell::text(key); }
  // The banners the screen shows, in the order they were added.
  std::vector<std::string> banners() const {
    // A banner has no type of its own to look for. It is recognised as a direct subview that is a
    // button, is not the publish button and is exactly kTipHeight high. A button without a title
    // still counts and gives an empty string.
    std::vector<std::string> found;
    for (const auto& v : home_->view()->subviews()) {
      auto* button = dynamic_cast<ui::Button*>(v.get());
      if (!button || button == home_->publishMoreBtn().get()) continue;
      if (button->frame().height() != BQHomeAndHotViewController::kTipHeight) continue;
      found.push_back(button->titleForState(ui::kControlStateNormal).value_or(""));
    }
    return found;
  }
  // Lets `seconds` of manual time pass in steps, running what falls due.
  void pass(double seconds) {
    // Adding 0.5 rounds to the nearest whole step, so a product that lands just below a whole
    // number doesn't lose one: 3.1 gives 31 steps of 100 ms. Small steps also let a call that was
    // scheduled by an earlier one fall due at its own time.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
      clock_->advance(plat::millis(100));
      // Delayed calls now due go through the background queue to the main
      // loop; a marker queued after them has run once they have.
      plat::WorkQueue::global().drain();
      bool marker = false;
      TimeUtil::delayCall(0, [&] { marker = true; });
      // A failed assertion here leaves this helper but not the calling test, which carries on with
      // its next line.
      ASSERT_TRUE(runUntil([&] { return marker; }));
    }
  }
  void cacheUser(const std::string& uid, const std::string& type) {
    auto user = std::make_shared<UserModel>();
    user->uid = uid;
    user->user_type = type;
    // Whole seconds of the current clock, the same one that other code reads through
    // Clock::current(). An entry already held under this uid is replaced.
    user->updateTime = static_cast<int64_t>(plat::Clock::current().unixSeconds());
    UserMgr::sharedInstance().userInfoDic()[uid] = user;
  }
  // Tells whether a notice time is stored for this teacher, as 1 or 0. It is no tally: a second
  // notice to the same uid would still give 1. The times are kept as one object per calling user,
  // under a key that ends in that user's uid.
  size_t noticesTo(const std::string& uid) const {
    const Json::Value times =
        plat::UserDefaults::standardUserDefaults().objectForKey(std::string(kUserCallTeacherTimeKey) + hometest::kUid);
    return times.isObject() && times.isMember(uid) ? 1 : 0;
  }
};

TEST_F(HomeScreenTest, ThePagerSettlesOnTheNearerPage) {
  showHome();
  auto& pager = *home_->scrollView();
  const double width = pager.bounds().width();
  struct Case {
    double pages;
    int index;
  };
  // The expected pages alternate 1, 0, 1, 0, so every case has to change what the case before it
  // left behind.
  for (const Case& c : std::vector<Case>{{0.6, 1}, {0.4, 0}, {1.0, 1}, {0.0, 0}}) {
    SCOPED_TRACE(c.pages);
    pager.setContentOffset(ui::Point{width * c.pages, 0});
    // Setting the offset alone doesn't count as the end of a swipe, so the callback is called by
    // hand. Offset 0.6 of a width settles on page 1, and 0.4 on page 0.
    home_->scrollViewDidEndDecelerating(pager);
    EXPECT_EQ(home_->segmentControl()->selectedSegmentIndex(), c.index);
    // Exactly one of the two lists may answer the scroll-to-top gesture, and it must be the one on
    // the settled page.
    EXPECT_EQ(follow().scrollsToTop(), c.index == 0);
    EXPECT_EQ(hot().scrollsToTop(), c.index == 1);
  }
  // A segment change scrolls the pager to its page.
  home_->segmentControl()->setSelectedSegmentIndex(1);
  // The last case left the pager at offset 0, so an offset of one width proves that this call
  // moved it.
  home_->segmentChanged();
  EXPECT_DOUBLE_EQ(pager.contentOffset().x, width);
}

TEST_F(HomeScreenTest, ThePublishButtonSlidesAwayWhileAListScrollsDown) {
  showHome();
  auto& list = follow();
  // Tall content keeps the offsets 10 to 60 clear of both the top and the bottom edge, where the
  // button follows other rules.
  list.setContentSize(ui::Size{list.bounds().width(), 5000});
  const double y = home_->publishMoreBtnY();
  const auto top = [&] { return home_->publishMoreBtn()->frame().origin.y; };
  EXPECT_DOUBLE_EQ(top(), y);
  list.setContentOffset(ui::Point{0, 10});
  list.setContentOffset(ui::Point{0, 50});
  // Going from 10 to 50 is a downward scroll, which moves the button 100 points down from its
  // resting place.
  EXPECT_DOUBLE_EQ(top(), y + 100);
  list.setContentOffset(ui::Point{0, 40});
  // Direction decides, not distance from the top: 50 to 40 is a step back up and brings the button
  // to rest again.
  EXPECT_DOUBLE_EQ(top(), y);
  list.setContentOffset(ui::Point{0, 60});
  EXPECT_DOUBLE_EQ(top(), y + 100);
  // At the top and at the bottom edge the button stays where it is.
  list.setContentOffset(ui::Point{0, 0});
  // From 60 to 0 is an upward move that would normally bring the button back, but arriving at the
  // top edge leaves it hidden.
  EXPECT_DOUBLE_EQ(top(), y + 100);
  // The offset is still recorded at the edge, so the next scroll is compared with 0 and not with
  // 60.
  EXPECT_DOUBLE_EQ(BQHomeAndHotViewController::lastListOffset(), 0);
  // Content height less visible height is the largest offset, the bottom edge itself.
  list.setContentOffset(ui::Point{0, 5000 - list.bounds().height()});
  EXPECT_DOUBLE_EQ(top(), y + 100);
  // Selecting a page brings it back.
  home_->selectWithIndex(0);
  EXPECT_DOUBLE_EQ(top(), y);
}

TEST_F(HomeScreenTest, TheSwitchShowsForATeacherAndReportsTheChosenState) {
  struct Case {
    const char* type;
    bool shown;
  };
  showHome();
  // The notification below makes both lists reload, so their requests need answers ready
  // beforehand.
  answer("mainpage/hot/getList", 0, Json::Value(Json::arrayValue));
  answer("v3/mainpage/getMyLatestDynamic", 0, Json::Value(Json::objectValue));
  answer("v3/mainpage/show", 0, Json::Value(Json::arrayValue));
  for (const Case& c : std::vector<Case>{{"1", false}, {"2", true}}) {
    // The record must be in the cache before the notification goes out, as the switch takes the
    // user's type from it.
    cacheUser(hometest::kUid, c.type);
    NotificationUtil::postNotification("10001");
    EXPECT_EQ(!home_->onLineBtn()->isHidden(), c.shown) << c.type;
    EXPECT_FALSE(home_->onLineBtn()->isSelected());
    // Both reloads must end before the next case starts, or they would overlap with the ones it
    // sets off.
    ASSERT_TRUE(runUntil([] {
      return !HomeMgr::sharedInstance().isHomeDataBusy() && !HomeMgr::sharedInstance().isHomeHotBusy();
    }));
  }
  auto& button = *home_->onLineBtn();
  answer("base/report/active", 0, Json::Value(Json::objectValue));
  home_->line();
  // The switch flips at once, before the server answers, and stays disabled until the report is
  // done so that a second tap can't overlap it.
  EXPECT_TRUE(button.isSelected());
  EXPECT_FALSE(button.isEnabled());
  ASSERT_TRUE(runUntil([&] { return button.isEnabled(); }));
  // Selected means not available: it reports 9, the status that gives callers the offline tip, and
  // the banner is the "off" text. Switching back reports 1, the status that leads to a lesson.
  EXPECT_EQ(fieldOf(lastTo("base/report/active"), "online_status"), "9");
  EXPECT_EQ(banners(), std::vector<std::string>{text("onetooneOff")});
  pass(3.1);
  EXPECT_TRUE(banners().empty());
  home_->line();
  ASSERT_TRUE(runUntil([&] { return button.isEnabled(); }));
  EXPECT_FALSE(button.isSelected());
  EXPECT_EQ(fieldOf(lastTo("base/report/active"), "online_status"), "1");
  EXPECT_EQ(banners(), std::vector<std::string>{text("onetooneOn")});
  pass(3.1);

  // A failed report: a toast, the switch enabled in its toggled state.
  server_.setAnswer("/liveapi/base/report/active", testnet::Answer::text(500, "down"));
  home_->line();
  ASSERT_TRUE(runUntil([&] { return button.isEnabled(); }));
  // The failure doesn't roll the selection back. The switch was off before this tap and stays on
  // after it.
  EXPECT_TRUE(button.isSelected());
  ASSERT_TRUE(ui::Toast::current());
  EXPECT_TRUE(banners().empty());
}

TEST_F(HomeScreenTest, TheSwitchComesBackWhenNobodyIsSignedInToReport) {
  showHome();
  // Shown by hand, since no teacher record is cached in this test.
  home_->onLineBtn()->setHidden(false);
  LoginMgr::sharedInstance().logout();
  plat::MainLoop::main().runUntilIdle();
  home_->line();
  ASSERT_TRUE(runUntil([&] { return home_->onLineBtn()->isEnabled(); }));
  // No report leaves without a signed-in user, yet the switch must be enabled again on that path
  // too, or it would stay dead.
  EXPECT_EQ(countOf("base/report/active"), 0u);
}

TEST_F(HomeScreenTest, EachBannerLeavesAfterItsOwnTwoSeconds) {
  showHome();
  home_->showTip("first");
  pass(1);
  home_->showTip("second");
  EXPECT_EQ(banners(), (std::vector<std::string>{"first", "second"}));
  // The second banner is 2.2 s old at this point. A timer shared by both would take them away
  // together.
  pass(2.2);  // 3.2 s: the first slid out at 3 s
  EXPECT_EQ(banners(), std::vector<std::string>{"second"});
  pass(1);  // 4.2 s: the second at 4 s
  EXPECT_TRUE(banners().empty());
}

TEST_F(HomeScreenTest, ABusyDeviceCallsNoTeacher) {
  showHome();
  DeviceMgr::sharedInstance().setIsBusy(true);
  home_->callTeacher(teacher("200001"));
  EXPECT_EQ(banners(), std::vector<std::string>{text("您当前在忙碌状态，不能呼叫老师")});
  // The busy check comes before the call is marked as running, so a refused call doesn't block a
  // later one.
  EXPECT_FALSE(BQHomeAndHotViewController::isCallingTeacher());
  // Gives a request sent by mistake time to arrive, so that the count of 0 means something.
  settle();
  EXPECT_EQ(countOf("account/info/getOnlineStatusForSinglelive"), 0u);
  // The device state is shared by the whole process and would make later tests refuse their calls.
  DeviceMgr::sharedInstance().setIsBusy(false);
}

TEST_F(HomeScreenTest, ATeachersStatusDecidesTheCall) {
  struct Case {
    const char* status;
    const char* tip;  // nullptr: none
    bool notice;
    bool lesson;
  };
  // The user allowed the camera and the microphone before.
  plat::CameraAccess::shared().setAuthorizationStatus(plat::CameraAuthorization::Authorized);
  plat::AudioSession::sharedInstance().answerRecordPermission(true);
  showHome();
  const std::vector<Case> cases = {{"5", "tip_teacher_busy", true, false},
                                   {"9", "tip_teacher_offline", true, false},
                                   {"1", nullptr, false, true},
                                   {"7", nullptr, false, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // A new uid per case, 200100 to 200103, because notices are stored by teacher: with one uid,
    // the notice of the first case would still be found in the last two.
    const std::string uid = plat::text::format("%d", 200100 + n++);
    Json::Value content(Json::objectValue);
    content["online_status"] = c.status;
    answerWith("account/info/getOnlineStatusForSinglelive", 0, "", content, 200);
    home_->callTeacher(teacher(uid));
    // The mark is set before callTeacher returns, which is what makes the repeated call below a
    // no-op.
    EXPECT_TRUE(BQHomeAndHotViewController::isCallingTeacher());
    // A second call while the query runs does nothing.
    home_->callTeacher(teacher(uid));
    ASSERT_TRUE(runUntil([] { return !BQHomeAndHotViewController::isCallingTeacher(); }));
    settle();
    EXPECT_EQ(fieldOf(lastTo("account/info/getOnlineStatusForSinglelive"), "target_uid"), uid);
    EXPECT_EQ(banners(), c.tip ? std::vector<std::string>{text(c.tip)} : std::vector<std::string>{});
    EXPECT_EQ(noticesTo(uid), c.notice ? 1u : 0u);
    EXPECT_EQ(AVPairUtil::sharedInstance().calls(), c.lesson ? std::vector<std::string>{uid} : std::vector<std::string>{});
    AVPairUtil::sharedInstance().resetForTesting();
    // Lets the banner leave, or the next case would find two.
    pass(3.1);
  }
  // Four queries for eight calls, which proves that the repeated ones sent nothing.
  EXPECT_EQ(countOf("account/info/getOnlineStatusForSinglelive"), cases.size());
}

// The calling mark is static and blocks further calls while set, so it has to be cleared on the
// refused and the failed path as well as after an answer.
TEST_F(HomeScreenTest, ACallEndsAlsoWhenTheStatusQueryReachesNoBlock) {
  showHome();
  // A refused query calls neither block.
  answer("account/info/getOnlineStatusForSinglelive", 1, Json::Value());
  home_->callTeacher(teacher("200001"));
  ASSERT_TRUE(runUntil([] { return !BQHomeAndHotViewController::isCallingTeacher(); }));
  // A failed one is reported, nothing shown.
  server_.setAnswer("/liveapi/account/info/getOnlineStatusForSinglelive", testnet::Answer::text(500, "down"));
  // Counted before the call, so that the two new reports can be told from earlier ones and the
  // search below can start at the first of them.
  const size_t reports = countOf("base/bug/gather");
  home_->callTeacher(teacher("200001"));
  // The HTTP layer reports the failed status and the screen its own failure;
  // the two posts may reach the server in either order.
  ASSERT_TRUE(runUntil([&] { return countOf("base/bug/gather") == reports + 2; }));
  EXPECT_FALSE(BQHomeAndHotViewController::isCallingTeacher());
  const auto gathered = requestsTo("/liveapi/base/bug/gather");
  std::string report;
  for (size_t i = reports; i < gathered.size(); ++i) {
    // Either of the two new reports may be the screen's own, so it is picked by its message and
    // not by its position.
    const std::string text = fieldOf(gathered[i], "text");
    if (text.find("获取老师在线状态失败： 失败提示： ") != std::string::npos) report = text;
  }
  EXPECT_NE(report.find("获取老师在线状态失败： 失败提示： "), std::string::npos) << report;
  EXPECT_NE(report.find("BQHomeAndHotViewController"), std::string::npos) << report;
  EXPECT_TRUE(banners().empty());
}

TEST_F(HomeScreenTest, TheLiveChoicePresentsThePublishScreenAndAsksForASpeedTest) {
  showHome();
  int speedTests = 0;
  NotificationUtil::registerNotification(this, [&](const plat::Notification&) { ++speedTests; }, "CHECK_NET_SPEED");
  home_->actionBtn();
  ASSERT_TRUE(home_->publishView() && home_->publishView()->isShowing());
  EXPECT_TRUE(home_->publishView()->isTeacher());
  EXPECT_EQ(home_->publishView()->btn(), home_->publishMoreBtn());
  home_->publishView()->choose(kPublishChoiceLive);
  // The chosen screen is presented from the main loop, not within choose().
  plat::MainLoop::main().runUntilIdle();
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(home_->presentedViewController());
  ASSERT_TRUE(nav);
  auto publish = std::dynamic_pointer_cast<BQPublishViewController>(nav->topViewController());
  ASSERT_TRUE(publish);
  EXPECT_EQ(publish->publishType(), 1);
  // The publish screen is handed the follow list and that list's own model, not copies of them.
  EXPECT_EQ(publish->home_tableView(), home_->followList());
  EXPECT_EQ(publish->model(), follow().model());
  EXPECT_EQ(speedTests, 1);
  // The block refers to a local counter, so it must be unregistered before the test returns.
  NotificationUtil::removeObserver(this);
}

TEST_F(HomeScreenTest, TheMomentsChoiceOpensTheCameraWhoseResultIsPushedForPublishing) {
  showHome();
  home_->actionBtn();
  home_->publishView()->choose(kPublishChoiceMoments);
  plat::MainLoop::main().runUntilIdle();
  auto camera = std::dynamic_pointer_cast<ui::CameraCaptureController>(home_->presentedViewController());
  ASSERT_TRUE(camera);
  // The cast gives the address of the delegate base within the screen, which can differ from the
  // address of the screen itself.
  EXPECT_EQ(camera->delegate(), static_cast<ui::CameraCaptureControllerDelegate*>(home_.get()));

  // A picture, reduced to 750 points wide.
  ASSERT_TRUE(camera->takePicture(viewkittest::noisePicture(1500, 1000)));
  auto picture = std::dynamic_pointer_cast<BQPublishViewController>(camera->topViewController());
  ASSERT_TRUE(picture && picture->image());
  EXPECT_EQ(picture->publishType(), 3);
  // Width times scale is the width in pixels, so the check holds at any scale. The source is 1500
  // wide and is halved.
  EXPECT_DOUBLE_EQ(picture->image()->size().width * picture->image()->scale(), 750);
  EXPECT_EQ(picture->home_tableView(), home_->followList());

  // A video: its first frame and its bytes.
  camera->popToRootViewControllerAnimated(false);
  const std::string path = plat::AppPaths::temporary() + "/clip.mp4";
  ASSERT_TRUE(movietest::writeMovie(path, 5, 10, 64, 48));
  ASSERT_TRUE(camera->recordVideo(path));
  auto video = std::dynamic_pointer_cast<BQPublishViewController>(camera->topViewController());
  ASSERT_TRUE(video);
  EXPECT_EQ(video->publishType(), 3);
  EXPECT_EQ(video->videoPath(), path);
  // The screen holds the whole file in memory, so the sizes must match to the byte.
  EXPECT_EQ(video->videoData().size(), std::filesystem::file_size(path));
  ASSERT_TRUE(video->image());
  EXPECT_DOUBLE_EQ(video->image()->size().width * video->image()->scale(), 64);
  // A file that is no movie gives no picture.
  EXPECT_FALSE(BQHomeAndHotViewController::getImage(plat::AppPaths::temporary() + "/missing.mp4"));
}

TEST_F(HomeScreenTest, TheServerChoiceIsOfferedOnlyToASignedInUser) {
  showHome();
  EXPECT_TRUE(home_->checkAndSelectServer());
  auto sheet = std::dynamic_pointer_cast<ui::AlertController>(home_->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), std::string("选择服务器"));
  // One action for each server type and one more besides.
  EXPECT_EQ(sheet->actions().size(), AppServerMgr::sharedInstance().getServerTypes().size() + 1);
  // The sheet is taken down before signing out, so the second request starts with nothing
  // presented.
  home_->dismissViewControllerAnimated(false);
  plat::MainLoop::main().runUntilIdle();
  LoginMgr::sharedInstance().logout();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_FALSE(home_->checkAndSelectServer());
}

}  // namespace homescreentest
