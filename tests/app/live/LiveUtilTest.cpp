// The live-course entry against the loopback application server: a table
// of courses (owner and viewer, states, free time, debts, super-student
// courses, playbacks, deleted courses) and the page or alert each opens;
// the road through the local courses 300001 as its teacher starts it; the
// alerts' answers; the recorded video's address.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/core/DeviceMgr.h"
#include "app/live/AVLivePlayerMp4ViewController.h"
#include "app/live/BQLiveEndViewController.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMgr.h"
#include "app/live/LivePlaybackViewController.h"
#include "app/live/LiveUtil.h"
#include "app/live/MutilLiveViewController.h"
#include "app/live/WatchLiveViewController.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "app/ui/BQCustomAlertView.h"
#include "platform/BuildSettings.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "tests/app/core/AppClientTestSupport.h"
#include "tests/app/live/LiveTestSupport.h"

namespace liveutiltest {

using livetest::kCourse;
using livetest::LiveTest;

// Drives the live-course entry of LiveUtil from a plain screen and boils down whatever it opens to
// a short string such as "push watch" or "alert 100001". In the table-driven cases, enter() sets
// the server's answer for the course, calls the entry, waits for the request and returns what
// outcome() finds. Tests that need the server's own course data, or no request, call the entry
// directly. The navigation stack, the window's alerts, the current toast and the device's busy
// flag carry over between entries, so they must be cleared before the next one.
class LiveUtilTest : public LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    // LiveUtil is one shared instance for the whole test process, and two tests compare
    // requestedCourses() with an exact list, so each test starts from a reset one.
    LiveUtil::sharedInstance().resetForTesting();
    screen_ = std::make_shared<BaseViewController>();
    // screen_ is both the caller handed to the entry and the root of the stack; outcome() relies
    // on this, taking any other top page as something pushed.
    nav_ = plat::ui::NavigationController::withRootViewController(screen_);
    window_->setRootViewController(nav_);
    window_->layoutIfNeeded();
  }
  void TearDown() override {
    // alerts() returns its own list, so an alert that leaves the window while being closed cannot
    // upset this loop.
    for (const auto& alert : alerts()) alert->close(false);
    leaveViewerRoom();
    LiveTest::TearDown();
  }
  // Finds only direct subviews of the window, in subview order; outcome() reports the first of
  // them.
  std::vector<std::shared_ptr<BQCustomAlertView>> alerts() const {
    std::vector<std::shared_ptr<BQCustomAlertView>> found;
    for (const auto& view : window_->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<BQCustomAlertView>(view)) found.push_back(alert);
    }
    return found;
  }
  // What the entry opened: the page pushed on the screen or presented from
  // it (its class), an alert's tag, a toast's text, or nothing.
  std::string outcome() const {
    // The order of the checks is the order of precedence: a pushed page hides a presented one,
    // which hides an alert, which hides a toast. A result left from an earlier entry would
    // therefore mask a later one further down.
    if (nav_->topViewController() != screen_) return "push " + kind(nav_->topViewController());
    // The presentation is looked for on the navigation controller first, then on the screen, so it
    // is found whichever of the two holds it.
    if (auto shown = nav_->presentedViewController() ? nav_->presentedViewController()
                                                     : screen_->presentedViewController()) {
      // A page presented inside a navigation controller is named by its top page, giving "present
      // watch" rather than "present other"; a page presented bare is named itself.
      auto inner = std::dynamic_pointer_cast<plat::ui::NavigationController>(shown);
      return "present " + kind(inner ? inner->topViewController() : shown);
    }
    if (!alerts().empty()) return "alert " + std::to_string(alerts().front()->tag());
    if (plat::ui::Toast::current()) return "toast " + plat::ui::Toast::current()->text();
    return "nothing";
  }
  // The first matching cast wins. A null page fails every cast and gives "none", while a page of a
  // class not listed gives "other".
  static std::string kind(const plat::ui::ViewController::Ptr& page) {
    if (std::dynamic_pointer_cast<MutilLiveViewController>(page)) return "broadcast";
    if (std::dynamic_pointer_cast<WatchLiveViewController>(page)) return "watch";
    if (std::dynamic_pointer_cast<BQLiveEndViewController>(page)) return "end";
    if (std::dynamic_pointer_cast<LivePlaybackViewController>(page)) return "playback";
    if (std::dynamic_pointer_cast<AVLivePlayerMp4ViewController>(page)) return "mp4";
    return page ? "other" : "none";
  }
  // Enters the course answered with `course`, and waits for what it opens
  // (the room-id request included, when one goes out).
  std::string enter(const Json::Value& course, bool isPush) {
    // The answer must be in place before the entry is called, since the call sends the request.
    answer("v2/multilive/course/getInfo", 0, course);
    // Requests add up over a test, so the wait below is for a count above this one; otherwise an
    // earlier case's request would end it at once.
    const size_t before = countOf("v2/multilive/course/getInfo");
    LiveUtil::sharedInstance().onCourseClickWithCourseID(kCourse, screen_.get(), isPush);
    EXPECT_TRUE(runUntil([&] { return countOf("v2/multilive/course/getInfo") > before; }));
    // The result of this wait is dropped on purpose: "nothing" is a valid outcome, as for the
    // owner who comes an hour early, and then the wait simply runs to its limit.
    runUntil([&] { return outcome() != "nothing"; }, 1);
    return outcome();
  }
  // Builds a course answer from a live, priced default, with the given fields laid over it:
  // {"live_status": 0} turns the status from 1 to 0 and keeps the price of 8. Text that does not
  // parse counts as no fields. A live_url among the fields would replace the enciphered one as it
  // stands.
  static Json::Value course(const std::string& fields) {
    Json::Value dic = plat::json::parse(R"({"course_id": "300001", "teacher_uid": 200001, "live_status": 1,
        "course_time": "1801386000000", "course_unit_price": 8})")
                          .value();
    // Answers carry the stream address enciphered.
    dic["live_url"] = testnet::LiveCourseService::encipherAddress("rtmp://local/300001");
    const Json::Value extra = plat::json::parse(fields).value_or(Json::Value(Json::objectValue));
    for (const std::string& key : extra.getMemberNames()) dic[key] = extra[key];
    return dic;
  }
  std::string text(const char* key) const { return LangUtil::langForKey(key, "demvo"); }
  // A viewer's room left open by a case stops its timers and frees the
  // device, as its exit would.
  void leaveViewerRoom() {
    // Gathers the rooms through the navigation stacks, both the pushed pages and those inside a
    // presented navigation controller, so it must run before anything is popped or dismissed.
    std::vector<plat::ui::ViewController::Ptr> screens = nav_->viewControllers();
    if (auto shown = std::dynamic_pointer_cast<plat::ui::NavigationController>(nav_->presentedViewController())) {
      for (const auto& s : shown->viewControllers()) screens.push_back(s);
    }
    for (const auto& s : screens) {
      if (auto watch = std::dynamic_pointer_cast<WatchLiveViewController>(s)) watch->clearPage();
      // A broadcast room marks the device busy too, and runs its camera timer.
      if (auto broadcast = std::dynamic_pointer_cast<MutilLiveViewController>(s)) broadcast->clear();
    }
    // While the device is busy the entry only toasts and sends no request, so a flag left on would
    // make the next enter() wait for a request that never comes.
    DeviceMgr::sharedInstance().setIsBusy(false);
  }

  std::shared_ptr<BaseViewController> screen_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

TEST_F(LiveUtilTest, EachCourseOpensItsPage) {
  // Read once from the manual clock, so both owner cases share one moment: a course_time equal to
  // nowMs has been reached, while nowMs + 3600000 is still an hour ahead.
  const int64_t nowMs = clock_->unixMillis();
  struct Case {
    const char* name;
    bool owner;
    std::string fields;
    bool isPush;
    std::string expected;
  };
  // Each row names only what differs from the default course, so it shows which rule wins. A debt
  // of 500 gives alert 100001 at the default price of 8, but with course_unit_price 0 or
  // remain_free_time 30 the room opens. The super-student demand comes before both price and free
  // time. The playable recording is presented even though its row asks for a push.
  const std::vector<Case> cases = {
      {"owner, an hour ahead", true, R"({"live_status": 0, "course_time": )" + std::to_string(nowMs + 3600000) + "}",
       true, "nothing"},
      {"owner, time has come", true, R"({"live_status": 0, "course_time": )" + std::to_string(nowMs) + "}", true,
       "push broadcast"},
      {"owner, live, presented", true, R"({"live_status": 1})", false, "present broadcast"},
      {"viewer, not begun", false, R"({"live_status": 0})", true, "toast " + text("tesk_tip_teacher_busy")},
      {"free time beats a debt", false, R"({"remain_free_time": 30, "unpay_price": 500})", true, "push watch"},
      {"a free course with a debt", false, R"({"unpay_price": 500, "course_unit_price": 0})", false,
       "present watch"},
      {"a debt on a priced course", false, R"({"unpay_price": 500})", true, "alert 100001"},
      {"super students only, even free", false,
       R"({"need_buy_superstudent": 1, "course_unit_price": 0, "remain_free_time": 30})", true, "alert 100003"},
      {"ended, not playable", false, R"({"live_status": 2, "playback_url": "v1", "playback_can_play": 0})", false,
       "push end"},
      {"ended, no recording", false, R"({"live_status": 2, "playback_can_play": 1})", true, "push end"},
      {"cancelled", true, R"({"live_status": 3, "playback_url": "v1", "playback_can_play": 1})", true, "push end"},
      {"ended, playable, pushed", false, R"({"live_status": 2, "playback_url": "v1", "playback_can_play": 1})", true,
       "present playback"},
      {"ended, playback for super students", false,
       R"({"live_status": 2, "playback_url": "v1", "playback_can_play": 1, "need_buy_superstudent": 2})", true,
       "alert 100004"},
      {"deleted", false, R"({"is_delete": 1})", false, "toast " + text("tesk_live_timout")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same answer makes an owner or a viewer: the entry tells them apart by who is signed in.
    if (c.owner) signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
    else signInAs(moneytest::kUid, moneytest::kToken);
    // Rooms are cleared while they are still on the stack; once popped, leaveViewerRoom() could no
    // longer find them.
    leaveViewerRoom();
    nav_->popToRootViewControllerAnimated(false);
    if (nav_->presentedViewController()) nav_->dismissViewControllerAnimated(false);
    if (screen_->presentedViewController()) screen_->dismissViewControllerAnimated(false);
    // A page still on its way out would be read by outcome() as this case's result, so the
    // dismissal has to finish first.
    ASSERT_TRUE(runUntil([&] { return !nav_->presentedViewController() && !screen_->presentedViewController(); }));
    for (const auto& alert : alerts()) alert->close(false);
    plat::ui::Toast::resetForTesting();
    // Taken before the entry because the count runs over all cases; only the difference belongs to
    // this one.
    const size_t rooms = countOf("multilive/course/getRoomId");
    EXPECT_EQ(enter(course(c.fields), c.isPush), c.expected);
    const bool broadcast = c.expected.find("broadcast") != std::string::npos;
    // Only a broadcast asks for a room id, and only once; viewers, alerts, toasts and end pages
    // must not.
    EXPECT_EQ(countOf("multilive/course/getRoomId") - rooms, broadcast ? 1u : 0u);
  }
}

TEST_F(LiveUtilTest, TheRoomsGetTheirCourseAndTheBroadcastItsRoom) {
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  ASSERT_EQ(enter(course(R"({"live_status": 1})"), true), "push broadcast");
  auto room = std::dynamic_pointer_cast<MutilLiveViewController>(nav_->topViewController());
  // The room service belongs to this test's fixture, so the first room asked for gets its first
  // id. The page holds it as a number and the course model as text.
  EXPECT_EQ(room->roomId(), testnet::LiveRoomService::kFirstRoomId);
  EXPECT_EQ(room->liveinfo()->live_room_id, std::to_string(testnet::LiveRoomService::kFirstRoomId));
  // Frees the device as well; without that the viewer's entry below would stop at the busy toast.
  leaveViewerRoom();
  nav_->popToRootViewControllerAnimated(false);

  signInAs(moneytest::kUid, moneytest::kToken);
  ASSERT_EQ(enter(course(R"({"remain_free_time": 5})"), true), "push watch");
  auto watch = std::dynamic_pointer_cast<WatchLiveViewController>(nav_->topViewController());
  EXPECT_EQ(watch->liveModel()->course_id, "300001");
  // course() sends the address enciphered, so plain text here shows that it was deciphered on the
  // way to the player.
  EXPECT_EQ(watch->playing(), std::optional<std::string>("rtmp://local/300001"));
  leaveViewerRoom();
  nav_->popToRootViewControllerAnimated(false);

  ASSERT_EQ(enter(course(R"({"live_status": 2})"), false), "push end");
  // The end page, once loaded, shows its own title.
  EXPECT_EQ(nav_->topViewController()->title(), LangUtil::langForKey("livingEndTitle"));
}

TEST_F(LiveUtilTest, ADeletedCourseOpenedPushedClosesItsModalFirst) {
  // The screen is itself presented: the entry with isPush YES closes it.
  auto modal = std::make_shared<BaseViewController>();
  auto modalNav = plat::ui::NavigationController::withRootViewController(modal);
  nav_->presentViewController(modalNav, false);
  ASSERT_TRUE(runUntil([&] { return nav_->presentedViewController() == modalNav; }));
  // This one answer serves both entries below, which differ only in isPush.
  answer("v2/multilive/course/getInfo", 0, course(R"({"is_delete": 1})"));
  LiveUtil::sharedInstance().onCourseClickWithCourseID(kCourse, modal.get(), false);
  ASSERT_TRUE(runUntil([] { return plat::ui::Toast::current() != nullptr; }));
  EXPECT_EQ(nav_->presentedViewController(), modalNav) << "NO keeps the modal";
  // With the first toast still up, the next wait would end at once, before the second entry had
  // its answer.
  plat::ui::Toast::resetForTesting();
  LiveUtil::sharedInstance().onCourseClickWithCourseID(kCourse, modal.get(), true);
  ASSERT_TRUE(runUntil([] { return plat::ui::Toast::current() != nullptr; }));
  EXPECT_EQ(plat::ui::Toast::current()->text(), text("tesk_live_timout"));
  EXPECT_TRUE(runUntil([&] { return nav_->presentedViewController() == nullptr; }));
}

TEST_F(LiveUtilTest, ABusyDeviceToastsAndAskedNothing) {
  DeviceMgr::sharedInstance().setIsBusy(true);
  LiveUtil::sharedInstance().onCourseClickWithCourseID(kCourse, screen_.get(), true);
  // Checked without waiting: the busy test comes before any request, so the toast is already there
  // when the call returns.
  ASSERT_NE(plat::ui::Toast::current(), nullptr);
  EXPECT_EQ(plat::ui::Toast::current()->text(), text("tesk_tip_can_not_look"));
  // Gives a request sent by mistake the time to show up before the count is taken as zero.
  settle();
  EXPECT_EQ(countOf("v2/multilive/course/getInfo"), 0u);
  EXPECT_TRUE(LiveUtil::sharedInstance().requestedCourses().empty());
}

TEST_F(LiveUtilTest, TheLocalCourseOpensForItsViewerOnceItsTeacherStartedIt) {
  // 300001 begins in 2027: its teacher sees nothing yet, a viewer the toast.
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  // Calls the entry directly, because enter() would put a ready-made answer in place of what the
  // local services say about the course.
  LiveUtil::sharedInstance().onCourseClickWithCourseID(kCourse, screen_.get(), true);
  ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/course/getInfo") == 1; }));
  // "Nothing" cannot be waited for, so the test waits for the request and lets the rest settle
  // before looking.
  settle();
  EXPECT_EQ(outcome(), "nothing");
  EXPECT_EQ(countOf("multilive/course/getRoomId"), 0u);
  bool started = false;
  // Starting the course changes it on the server, which is what the viewer's entry then sees. The
  // callback writes to a local variable, so the test waits for it before going on.
  LiveMgr::sharedInstance().startCourseWithCourseID(kCourse, "rtmp://local/live/300001", "", "@TGS#local300001", "",
                                                   std::nullopt, [&](const Json::Value&) { started = true; });
  ASSERT_TRUE(runUntil([&] { return started; }));

  signInAs(moneytest::kUid, moneytest::kToken);
  LiveUtil::sharedInstance().onCourseClickWithCourseID(kCourse, screen_.get(), true);
  ASSERT_TRUE(runUntil([&] { return outcome() != "nothing"; }));
  // The local course is priced and the viewer owes nothing: the room opens.
  EXPECT_EQ(outcome(), "push watch");
  auto watch = std::dynamic_pointer_cast<WatchLiveViewController>(nav_->topViewController());
  // This is the address given to startCourseWithCourseID, so it went through the server and back
  // to the viewer.
  EXPECT_EQ(watch->playing(), std::optional<std::string>("rtmp://local/live/300001"));
  // Both entries are listed, repeats included, even the teacher's, which opened nothing.
  EXPECT_EQ(LiveUtil::sharedInstance().requestedCourses(), (std::vector<std::string>{kCourse, kCourse}));
}

TEST_F(LiveUtilTest, OnlyTheAlertsDoneButtonActs) {
  ASSERT_EQ(enter(course(R"({"unpay_price": 500})"), false), "alert 100001");
  auto alert = alerts().front();
  // any_cast throws if the alert carries some other type, so this checks the type as well as the
  // pointer. The course travels with the alert, ready for when a button is pressed.
  EXPECT_TRUE(std::any_cast<LiveUtil::Course>(alert->userinfo()) != nullptr);
  // Cancel does nothing.
  LiveUtil::sharedInstance().clickedButtonAtIndexView(*alert, kCustomAlertCancelIndex);
  // Gives a page opened by mistake the time to appear before its absence is checked.
  settle();
  EXPECT_EQ(nav_->topViewController(), screen_);
  EXPECT_EQ(nav_->presentedViewController(), nullptr);
  // Done on the unpaid bill opens the recharge screen from the top screen,
  // presented as the entry asked.
  LiveUtil::sharedInstance().clickedButtonAtIndexView(*alert, kCustomAlertDoneIndex);
  ASSERT_TRUE(runUntil([&] { return nav_->presentedViewController() != nullptr; }));
  auto shown = std::dynamic_pointer_cast<plat::ui::NavigationController>(nav_->presentedViewController());
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<InAPPPurchaseViewController>(shown->topViewController()), nullptr);
}

TEST_F(LiveUtilTest, ThePlaybackAddressUsesTheFirstItem) {
  const std::string base = plat::BuildSettings::shared().string("live.playbackVideoBase");
  // With an empty base the expected addresses below would be bare paths, so the test stops here
  // instead.
  ASSERT_FALSE(base.empty());
  struct Case {
    std::optional<std::string> given;
    std::optional<std::string> expected;
  };
  // The item is the text before the first comma: "v1,v2" gives the base plus "/v1.f0.mp4", and a
  // single "v9" is used whole. No value in gives no value out, not an address.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt},
      {std::string("v1,v2"), base + "/v1.f0.mp4"},
      {std::string("v9"), base + "/v9.f0.mp4"},
      {std::string(""), base + "/.f0.mp4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LiveUtil::getLivePlayBackUrl(c.given), c.expected) << c.given.value_or("<nil>");
  }
  // The recorded-video entry presents the player with that address, set to
  // play by itself. The viewer's player asks for its section records, whose
  // answer sets the flag anew: it is held until the player is looked at.
  apptest::HeldAnswer sections(server_, "/liveapi/" + std::string(kLiveSectionRecordListApi),
                               testnet::Answer::envelope(0, "", Json::Value(Json::arrayValue)));
  auto model = LiveModel::initWithDic(course(R"({"live_status": 2})"));
  // Two items again, so the address checked below shows that this entry also picks the first.
  model->playback_url = "r1,r2";
  LiveUtil::sharedInstance().checkWatchBackPlayAlert(model, screen_.get(), true);
  ASSERT_TRUE(runUntil([&] { return nav_->presentedViewController() != nullptr; }));
  auto player = std::dynamic_pointer_cast<AVLivePlayerMp4ViewController>(nav_->presentedViewController());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->mediaURL(), base + "/r1.f0.mp4");
  EXPECT_TRUE(player->bAutoPlay());
}

TEST_F(LiveUtilTest, APraiseRisesShrinksAndIsRemoved) {
  auto box = std::make_shared<plat::ui::View>(plat::ui::Rect(0, 0, 300, 400));
  window_->addSubview(box);
  LiveUtil::showPraiseWithViewBox(*box, {100, 300});
  ASSERT_EQ(box->subviews().size(), 1u);
  // Keeps a reference of its own, so the final position and alpha can still be read after the box
  // has let the view go.
  auto praise = box->subviews().front();
  EXPECT_EQ(praise->bounds().size.width, 40);
  clock_->advanceSeconds(3.1);
  // Moving the clock on only makes the removal due; the loop has to run before the box is empty.
  ASSERT_TRUE(runUntil([&] { return box->subviews().empty(); }));
  // The view was started at y 300 and ends 180 points higher, at 120.
  EXPECT_DOUBLE_EQ(praise->center().y, 120);
  EXPECT_DOUBLE_EQ(praise->alpha(), 0.1);
  std::vector<int64_t> signs;
  // getJJ gives its argument with either sign. With even chances, 64 draws all of one sign would
  // come up about once in 2^63 runs, so the two counts below can ask for both signs.
  for (int i = 0; i < 64; ++i) signs.push_back(LiveUtil::getJJ(7));
  for (int64_t s : signs) EXPECT_TRUE(s == 7 || s == -7);
  EXPECT_NE(std::count(signs.begin(), signs.end(), 7), 0);
  EXPECT_NE(std::count(signs.begin(), signs.end(), -7), 0);
  box->removeFromSuperview();
}

}  // namespace liveutiltest
