// The viewer's room on the manual clock against the local server's live
// services, with the local stream player sending only the events a test
// gives: the free-time start, the waiting tips, the six-second course
// check, the cover against connecting events and buffer reports, the
// overlays built once, the restarts, the end page and the exit question.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "app/chat/ChatNotifications.h"
#include "app/core/DeviceMgr.h"
#include "app/core/TimeUtil.h"
#include "app/live/BQLiveEndViewController.h"
#include "app/live/BQNodeVedioView.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LiveTipsView.h"
#include "app/live/WatchLiveViewController.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/core/AppServerMgr.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/LocalStreamPlayerKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/WorkQueue.h"
#include "testnet/appserver/AppServer.h"
#include "tests/app/live/LiveTestSupport.h"

namespace watchlivetest {

constexpr const char* kStream = "rtmp://live.local/live/300001";

class WatchLiveRoomTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    kit_ = std::make_shared<plat::net::LocalStreamPlayerKit>();
    kit_->setAutomatic(false);
    plat::net::StreamPlayerKit::setShared(kit_);
    root_ = std::make_shared<BaseViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(root_);
    window_->setRootViewController(nav_);
    window_->layoutIfNeeded();
    plat::ui::Toast::resetForTesting();
  }
  void TearDown() override {
    if (room_) room_->clearPage();
    for (const auto& v : window_->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<BQCustomAlertView>(v)) alert->close(false);
    }
    pass(1);
    room_.reset();
    DeviceMgr::sharedInstance().setIsBusy(false);
    plat::net::StreamPlayerKit::setShared(nullptr);
    LiveTest::TearDown();
  }
  // The course as the server sends it: live, priced unless said otherwise.
  static Json::Value course(int64_t status = 1, double unitPrice = 8, double freeMinutes = 5) {
    Json::Value dic(Json::objectValue);
    dic["course_id"] = livetest::kCourse;
    dic["teacher_uid"] = 200001;
    dic["live_status"] = Json::Int64(status);
    dic["course_unit_price"] = unitPrice;
    dic["remain_free_time"] = freeMinutes;
    dic["im_room_id"] = "@TGS#local300001";
    dic["live_url"] = testnet::LiveCourseService::encipherAddress(kStream);
    dic["course_content"] = R"({"image":"local/course/300001.jpg"})";
    return dic;
  }
  // Opens the room as the course entry does, the server answering `dic`.
  void open(const Json::Value& dic = course()) {
    answer("v2/multilive/course/getInfo", 0, dic);
    room_ = WatchLiveViewController::initWithLiveModel(LiveModel::modelWithDictionary(dic));
    room_->play(room_->liveModel()->live_url);
    nav_->pushViewController(room_, false);
    pass(0.2);
  }
  // Opens the room, the server answering the teacher's record (its uid and
  // nickname, and `fields`), and lets the stream play.
  void openWithTeacher(const Json::Value& fields) {
    Json::Value teacher = fields;
    teacher["uid"] = "200001";
    teacher["nickname"] = "Oliver Hayes";
    answer("account/info/getBasic", 0, teacher);
    open();
    pass(2.1);
    playing();
  }
  std::shared_ptr<plat::net::LocalStreamPlayerKit::Player> player() const { return kit_->lastPlayer(); }
  // The player reports pictures, heard 0.1 s later.
  void playing() {
    player()->report(plat::net::kStreamEventPlaying);
    pass(0.15);
  }
  void connecting() {
    player()->report(plat::net::kStreamEventConnecting);
    pass(0.15);
  }
  std::string tipText() const {
    return room_->tipsView() && room_->tipsView()->superview() ? room_->tipsView()->textLabel()->text() : "";
  }
  std::string text(const char* key) const { return LangUtil::langForKey(key, "demvo"); }

  std::shared_ptr<plat::net::LocalStreamPlayerKit> kit_;
  std::shared_ptr<BaseViewController> root_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<WatchLiveViewController> room_;
  int markers_ = 0;
};

TEST_F(WatchLiveRoomTest, TheRoomPlaysTheDecipheredStreamAndCountsFreeTimeOnlyWhenPriced) {
  struct Case {
    const char* name;
    double unitPrice;
    bool free;
    int32_t seconds;
  };
  for (const Case& c : {Case{"priced", 8, false, 300}, Case{"free", 0, true, 0}}) {
    SCOPED_TRACE(c.name);
    open(course(1, c.unitPrice, 5));
    EXPECT_EQ(room_->isFree(), c.free);
    EXPECT_EQ(room_->remainFreeTime(), c.seconds);
    EXPECT_TRUE(DeviceMgr::sharedInstance().getIsBusy());
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->url(), kStream);
    EXPECT_EQ(room_->videoMinView()->frame(), room_->view()->bounds());
    EXPECT_TRUE(room_->videoMinView()->isLockBound());
    ASSERT_NE(room_->layerImg(), nullptr);
    EXPECT_EQ(room_->view()->subviews().front(), room_->layerImg()) << "the cover lies behind the stream";
    room_->clearPage();
    nav_->popToRootViewControllerAnimated(false);
    DeviceMgr::sharedInstance().setIsBusy(false);
  }
}

TEST_F(WatchLiveRoomTest, WaitingShowsTheLoadingTipThenTheTeacherAwayTip) {
  open();
  pass(1.7);
  EXPECT_EQ(tipText(), "") << "not before 2 s";
  pass(0.2);
  EXPECT_EQ(tipText(), text("tesk_loading"));
  ASSERT_NE(room_->tipsView(), nullptr);
  ASSERT_NE(room_->tipsView()->loading(), nullptr);
  pass(28);
  EXPECT_EQ(tipText(), text("tesk_teacher_leave"));
  // Only one tip at a time.
  int tips = 0;
  for (const auto& v : room_->view()->subviews()) tips += std::dynamic_pointer_cast<LiveTipsView>(v) != nullptr;
  EXPECT_EQ(tips, 1);
}

TEST_F(WatchLiveRoomTest, TheCourseCheckClosesAnEndedCourseWithAToast) {
  open();
  const size_t checks = countOf("v2/multilive/course/getInfo");
  pass(6);
  ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/course/getInfo") == checks + 1; }));
  pass(0.1);
  EXPECT_EQ(nav_->topViewController(), room_) << "still live";
  answer("v2/multilive/course/getInfo", 0, course(2));
  const size_t quits = countOf("v2/multilive/record/quit");
  pass(6);
  ASSERT_TRUE(runUntil([&] { return nav_->topViewController() == root_; }));
  ASSERT_NE(plat::ui::Toast::current(), nullptr);
  EXPECT_EQ(plat::ui::Toast::current()->text(), text("tesk_watch_live_end"));
  EXPECT_FALSE(DeviceMgr::sharedInstance().getIsBusy());
  ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/record/quit") == quits + 1; }));
  EXPECT_FALSE(room_->hasCourseCheck());
}

TEST_F(WatchLiveRoomTest, TheCoverFollowsConnectingAndTwoPositiveBufferReports) {
  open();
  // The first connecting event (at the start) shows no tip.
  EXPECT_GT(room_->conntectingTime(), 0);
  EXPECT_EQ(room_->tipsView(), nullptr);
  playing();
  EXPECT_EQ(room_->overlayBuilds(), 1);
  pass(0.5);
  EXPECT_FALSE(room_->currentLayerImgShown());
  EXPECT_TRUE(room_->layerImg()->isHidden());
  // A later connecting event shows the teacher-away tip and the cover.
  connecting();
  EXPECT_EQ(tipText(), text("tesk_teacher_leave"));
  pass(0.5);
  EXPECT_TRUE(room_->currentLayerImgShown());
  EXPECT_FALSE(room_->layerImg()->isHidden());
  EXPECT_TRUE(room_->videoMinView()->isHidden());
  // The player's own buffer tests report: one positive report keeps the
  // cover, a zero starts the count again.
  kit_->queueBufferLengths({40, 0, 40});
  pass(6);
  EXPECT_TRUE(room_->currentLayerImgShown());
  EXPECT_EQ(room_->hadBufferTiwce(), 1);
  EXPECT_NE(room_->tipsView(), nullptr);
  // The second in a row hides it and the tip.
  kit_->queueBufferLengths({41});
  pass(2);
  EXPECT_EQ(room_->hadBufferTiwce(), 2);
  pass(0.5);
  EXPECT_FALSE(room_->currentLayerImgShown());
  EXPECT_TRUE(room_->layerImg()->isHidden());
  EXPECT_FALSE(room_->videoMinView()->isHidden());
  EXPECT_EQ(room_->tipsView(), nullptr);
}

TEST_F(WatchLiveRoomTest, ASecondPlayingEventBuildsNothing) {
  open();
  pass(2.1);
  ASSERT_NE(room_->tipsView(), nullptr);
  playing();
  // From here the stream flows: the buffer grows at every reading.
  std::vector<int64_t> growing;
  for (int64_t length = 1; length <= 60; ++length) growing.push_back(length * 100);
  kit_->queueBufferLengths(growing);
  EXPECT_EQ(room_->tipsView(), nullptr) << "the first picture takes the loading tip away";
  EXPECT_FALSE(room_->isFirstPlay());
  EXPECT_FALSE(room_->hasCourseCheck());
  ASSERT_NE(room_->anchorView(), nullptr);
  ASSERT_NE(room_->btnLookNumber(), nullptr);
  const auto anchor = room_->anchorView();
  const size_t joins = countOf("v2/multilive/record/join");
  pass(2.1);
  ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/record/join") == joins + 1; }));
  playing();
  pass(2.1);
  settle();
  EXPECT_EQ(room_->overlayBuilds(), 1);
  EXPECT_EQ(room_->anchorView(), anchor);
  EXPECT_EQ(countOf("v2/multilive/record/join"), joins + 1) << "no second join report";
  // No teacher-away tip comes once pictures played.
  pass(30);
  EXPECT_EQ(tipText(), "");
}

// The teacher's card at the top left: hidden until it has loaded the
// teacher's record, then shown while the whiteboard is closed.
TEST_F(WatchLiveRoomTest, TheTeachersCardShowsOnceItHasLoadedTheTeacher) {
  Json::Value teacher(Json::objectValue);
  teacher["user_type"] = "2";
  openWithTeacher(teacher);
  const auto anchor = room_->anchorView();
  ASSERT_NE(anchor, nullptr);
  ASSERT_TRUE(runUntil([&] { return !anchor->isHidden(); })) << "the card shows its teacher";
  EXPECT_FALSE(room_->isInSk());
  ASSERT_TRUE(anchor->labLive());
  EXPECT_EQ(anchor->labLive()->text(), "Oliver Hayes");
}

// The card's avatar: the teacher's picture when the record names one; a
// record without one asks for nothing and keeps the placeholder.
TEST_F(WatchLiveRoomTest, TheTeachersCardAsksForAnAvatarOnlyWhenTheTeacherHasOne) {
  struct Case {
    const char* avatar;
    const char* asked;
  };
  for (const Case& c : {Case{"", nullptr}, Case{"local/avatar/200001.jpg", "/live-res/user/image/local/avatar/200001.jpg"}}) {
    SCOPED_TRACE(c.avatar);
    server_.clearRecordedRequests();
    Json::Value teacher(Json::objectValue);
    teacher["avatar"] = c.avatar;
    openWithTeacher(teacher);
    const auto anchor = room_->anchorView();
    ASSERT_NE(anchor, nullptr);
    ASSERT_TRUE(runUntil([&] { return anchor->mUser() != nullptr; }));
    // A picture the image kit fetches after the card's: once it is
    // answered, so is whatever the card asked for before it.
    bool markerDone = false;
    plat::net::ImageLoader::sharedInstance().loadImage(
        AppServerMgr::sharedInstance().getResUrl() + "user/image/after-the-card-" + std::to_string(markers_++) + ".png",
        plat::net::kImageLoadNoOptions, {}, [&](const plat::net::ImageResult&) { markerDone = true; });
    ASSERT_TRUE(runUntil([&] { return markerDone; }));
    if (c.asked) EXPECT_TRUE(runUntil([&] { return !requestsTo(c.asked).empty(); }));
    ASSERT_TRUE(anchor->imgAvatar()->image());
    if (!c.asked) EXPECT_EQ(anchor->imgAvatar()->image()->name(), "head");
    // Nothing asks for the picture folder itself.
    EXPECT_TRUE(requestsTo("/live-res/user/image/").empty());
    room_->clearPage();
    nav_->popToRootViewControllerAnimated(false);
    room_.reset();
  }
}

TEST_F(WatchLiveRoomTest, RestartsRunOneAtATimeAndAFailureLetsTheNextOneGo) {
  open();
  playing();
  const size_t asked = countOf("v2/multilive/course/getInfo");
  room_->_restart();
  room_->_restart();
  EXPECT_TRUE(room_->isRestarting());
  ASSERT_TRUE(runUntil([&] { return !room_->isRestarting(); }));
  EXPECT_EQ(countOf("v2/multilive/course/getInfo"), asked + 1);
  // Live: the player view is replaced 0.2 s later on the fresh address.
  const size_t players = kit_->players().size();
  pass(0.25);
  EXPECT_EQ(kit_->players().size(), players + 1);
  // Not started, ended: toasts, the player left alone.
  struct Case {
    int64_t status;
    const char* key;
  };
  for (const Case& c : {Case{0, "tesk_live_not_start"}, Case{2, "tesk_live_end"}}) {
    answer("v2/multilive/course/getInfo", 0, course(c.status));
    plat::ui::Toast::resetForTesting();
    const size_t before = kit_->players().size();
    room_->_restart();
    ASSERT_TRUE(runUntil([&] { return !room_->isRestarting(); }));
    pass(0.3);
    ASSERT_NE(plat::ui::Toast::current(), nullptr);
    EXPECT_EQ(plat::ui::Toast::current()->text(), text(c.key));
    EXPECT_EQ(kit_->players().size(), before);
  }
  // A failed request toasts and clears the flag, so a later restart goes.
  server_.setAnswer("/liveapi/v2/multilive/course/getInfo", testnet::Answer::text(500, "down"));
  plat::ui::Toast::resetForTesting();
  room_->_restart();
  ASSERT_TRUE(runUntil([&] { return plat::ui::Toast::current() != nullptr; }));
  EXPECT_EQ(plat::ui::Toast::current()->text(), text("tesk_network_exception"));
  EXPECT_FALSE(room_->isRestarting());
  // Room message 5 while the player view exists changes nothing.
  const auto video = room_->videoMinView();
  room_->handleRoomMsg(LiveMsgObj(kLiveMsgVideoRestart, std::nullopt, std::nullopt));
  EXPECT_EQ(room_->videoMinView(), video);
}

TEST_F(WatchLiveRoomTest, TheCourseEndPushesTheEndPageWhoseCloseQuitsOnce) {
  open();
  playing();
  // Room message 9 as it arrives in the course's chat-room group.
  auto msg = std::make_shared<ZELMessage>();
  auto elem = std::make_shared<ZELTextElem>();
  elem->text = LiveMsgObj(kLiveMsgCourseEnd, std::string("end"), std::string("200001")).getJsonStr();
  msg->addElem(elem);
  room_->handleRoomMsg(*LiveMsgObj::initWithJsonStr(*elem->text));
  auto page = std::dynamic_pointer_cast<BQLiveEndViewController>(nav_->topViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->liveinfo(), room_->liveModel());
  EXPECT_EQ(room_->videoMinView(), nullptr);
  EXPECT_FALSE(DeviceMgr::sharedInstance().getIsBusy());
  const size_t quits = countOf("v2/multilive/record/quit");
  page->left();
  page->left();
  pass(1);
  ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/record/quit") == quits + 1; }));
  settle();
  EXPECT_EQ(countOf("v2/multilive/record/quit"), quits + 1);
  EXPECT_EQ(nav_->topViewController(), root_);
}

TEST_F(WatchLiveRoomTest, TheExitButtonAsksAndDoneLeaves) {
  open();
  ASSERT_TRUE(room_->btnExit());
  EXPECT_EQ(room_->btnExit()->currentImage()->name(), "Exit2");
  EXPECT_EQ(room_->btnExit()->frame().y(), 30);
  EXPECT_EQ(room_->btnExit()->frame().maxX(), room_->view()->bounds().width() - 10);
  room_->alertExit();
  auto first = room_->curShowCustomAlertView();
  room_->alertExit();
  ASSERT_NE(room_->curShowCustomAlertView(), nullptr);
  EXPECT_NE(room_->curShowCustomAlertView(), first) << "one alert at a time";
  EXPECT_EQ(room_->curShowCustomAlertView()->tag(), kWatchLiveAlertExit);
  // Cancel stays.
  room_->clickedButtonAtIndexView(*room_->curShowCustomAlertView(), kCustomAlertCancelIndex);
  pass(0.5);
  EXPECT_EQ(nav_->topViewController(), room_);
  const size_t quits = countOf("v2/multilive/record/quit");
  room_->clickedButtonAtIndexView(*room_->curShowCustomAlertView(), kCustomAlertDoneIndex);
  pass(1);
  EXPECT_EQ(nav_->topViewController(), root_);
  EXPECT_FALSE(room_->btnExit()->isEnabled());
  ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/record/quit") == quits + 1; }));
}

}  // namespace watchlivetest
