// The viewer's room's minutes and fees on the manual clock against the
// local server: the free-time countdown with and without a debt, the join
// report and the 60 s reports with the codes the room acts on, the debt
// alert and the balance check after getting coins, the quick gift against
// the balance, the share and invite roads one at a time, and the room's
// pictures with a gift banner and with the debt alert over the cover.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "app/account/UserMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/TimeUtil.h"
#include "app/live/BQLiveEndViewController.h"
#include "app/live/BQLiveShareView.h"
#include "app/live/GiftMgr.h"
#include "app/live/GiftModel.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveGiftView.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LiveSystemMsgModel.h"
#include "app/live/WatchLiveViewController.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/BQCustomAlertView.h"
#include "platform/net/LocalStreamPlayerKit.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/WorkQueue.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/live/LiveTestSupport.h"

namespace watchlivefeestest {

// The plain stream address. course() enciphers it, since that is how the room's model receives
// live_url.
constexpr const char* kStream = "rtmp://live.local/live/300001";
// Request paths without the leading "/liveapi/". answer() and countOf() take them in this form,
// while server_.setAnswer() and requestsTo() need the prefix added.
constexpr const char* kReport = "v3/multilive/record/studentReport";
constexpr const char* kBalance = "bank/account/getBalance";

// Every label text inside a view, depth first.
void labelTexts(const plat::ui::View& view, std::vector<std::string>& out) {
  // A view's own text comes before those of its children. Hidden labels are collected too, because
  // visibility is not asked.
  if (auto* label = dynamic_cast<const plat::ui::Label*>(&view)) out.push_back(label->text());
  for (const auto& sub : view.subviews()) labelTexts(*sub, out);
}

// Opens a room on a player that reports when told to, and counts the requests reaching the local
// server. Steps of the manual clock move the room's timers, while the server's answers have to be
// waited for, so tests use both pass() and runUntil().
class WatchLiveFeesTest : public livetest::LiveTest {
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
    GiftMgr::sharedInstance().resetForTesting();
    // Reports are answered with code 0 unless a test sets another code. It is in place before a
    // room opens, since the first report follows the join without further help.
    answer(kReport, 0);
    Json::Value me(Json::objectValue);
    me["uid"] = moneytest::kUid;
    // The nickname is needed later: the arrears line is filled with it, and the gift banner shows
    // it as the sender.
    me["nickname"] = "Mia";
    UserMgr::sharedInstance().addUserWithDic(me);
  }
  void TearDown() override {
    if (room_) room_->clearPage();
    for (const auto& v : window_->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<BQCustomAlertView>(v)) alert->close(false);
      // The share panel is removed and not closed, because closing one that was opened from the
      // debt alert asks for the balance again.
      if (std::dynamic_pointer_cast<BQLiveShareView>(v)) v->removeFromSuperview();
    }
    // Lets delayed work finish while the room and the player kit still exist. The shared
    // singletons are put back after the room is gone.
    pass(1);
    room_.reset();
    GiftMgr::sharedInstance().resetForTesting();
    DeviceMgr::sharedInstance().setIsBusy(false);
    plat::net::StreamPlayerKit::setShared(nullptr);
    LiveTest::TearDown();
  }
  // Free time is given in minutes and the debt in fen: course(2, 500) has 120 seconds to count
  // down and five coins to pay.
  static Json::Value course(double freeMinutes, int64_t unpaid) {
    Json::Value dic(Json::objectValue);
    dic["course_id"] = livetest::kCourse;
    dic["teacher_uid"] = 200001;
    dic["nickname"] = "Dan";
    dic["live_status"] = 1;
    dic["course_unit_price"] = 8;
    dic["remain_free_time"] = freeMinutes;
    dic["unpay_price"] = Json::Int64(unpaid);
    dic["im_room_id"] = "@TGS#local300001";
    dic["live_url"] = testnet::LiveCourseService::encipherAddress(kStream);
    return dic;
  }
  // Opens the room and lets the stream play (the overlays are built).
  void open(const Json::Value& dic) {
    answer("v2/multilive/course/getInfo", 0, dic);
    // Counted before the room exists, so that a later, larger count means this room's own request,
    // even when a test opens several rooms.
    const size_t checks = countOf(kBalance);
    room_ = WatchLiveViewController::initWithLiveModel(LiveModel::modelWithDictionary(dic));
    room_->play(room_->liveModel()->live_url);
    nav_->pushViewController(room_, false);
    pass(0.2);
    kit_->lastPlayer()->report(plat::net::kStreamEventPlaying);
    pass(0.15);
    // The room's own balance read is in before a test sets the cache.
    ASSERT_TRUE(runUntil([&] { return countOf(kBalance) > checks; }));
    // The server has counted the request by now, but its answer may still be on the way. settle()
    // lets it arrive, so that it cannot overwrite a balance the test sets next.
    settle();
  }
  // Past the join report's 2 s: the first minute report has gone.
  void joined() {
    pass(2);
    // A failed ASSERT in a helper leaves the helper and not the test, so the caller goes on and
    // may show further failures that follow from this one.
    ASSERT_TRUE(runUntil([&] { return countOf(kReport) >= 1; }));
    settle();
  }
  // Counts room messages that are the no-coins line for this viewer: the system type, the right
  // kind, addressed to the viewer and with the expected text. One that fails to parse is passed
  // over.
  size_t noMoneyLines() const {
    size_t n = 0;
    for (const auto& [type, text] : room_->roomMessages()) {
      if (type != kLiveMsgSystem) continue;
      const auto line = LiveSystemMsgModel::initWithJsonStr(text);
      if (line && line->msgType == kLiveSysNoStudyTime && line->touid == moneytest::kUid &&
          line->content == LangUtil::langForKey("tesk_no_money_line", "demvo")) {
        ++n;
      }
    }
    return n;
  }
  // Gives an empty list when no alert is showing, so callers can search it without a check of
  // their own.
  std::vector<std::string> alertTexts() const {
    std::vector<std::string> texts;
    if (room_->curShowCustomAlertView()) labelTexts(*room_->curShowCustomAlertView(), texts);
    return texts;
  }
  void useLocalCatalogue() {
    testnet::LocalContent content;
    std::string error;
    ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    for (const testnet::LocalAnswer& a : content.answers()) {
      if (a.path == "/liveapi/v2/multilive/gift/list") server_.setRoute(a.path, a.route);
    }
    // The callback holds a reference to this local, so the wait below has to stay in the same
    // function.
    bool loaded = false;
    GiftMgr::sharedInstance().asyncLoadListSucc([&](const GiftMgr::GiftList&) { loaded = true; });
    ASSERT_TRUE(runUntil([&] { return loaded; }));
  }

  std::shared_ptr<plat::net::LocalStreamPlayerKit> kit_;
  std::shared_ptr<BaseViewController> root_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<WatchLiveViewController> room_;
};

TEST_F(WatchLiveFeesTest, FreeMinutesRunOutAndOnlyADebtStopsTheRoom) {
  struct Case {
    int64_t unpaid;
    bool debt;
  };
  // The same two free minutes run out twice, once without a debt and once owing 500 fen, so the
  // debt is the one difference between the rounds.
  for (const Case& c : {Case{0, false}, Case{500, true}}) {
    SCOPED_TRACE(c.unpaid);
    open(course(2, c.unpaid));
    joined();
    ASSERT_TRUE(room_->hasFreeTimer());
    EXPECT_TRUE(room_->hasStuTimer());
    // 119 ticks after the first play: one second left.
    pass(117.3);
    // The playing event was followed by 0.15 s in open(), 2 s in joined() and 117.3 s here, 119.45
    // s together. Of 120 seconds 119 have ticked away, and the 0.45 s to spare keeps the check
    // clear of a tick.
    EXPECT_TRUE(room_->hasFreeTimer());
    EXPECT_EQ(room_->remainFreeTime(), 1);
    pass(1);
    // At 120.45 s the last second has gone and the countdown stops itself, with or without a debt.
    EXPECT_FALSE(room_->hasFreeTimer());
    // With a debt the group is told once, the minute reports stop and the alert comes. Without one
    // the room goes on reporting as before.
    EXPECT_EQ(noMoneyLines(), c.debt ? 1u : 0u);
    EXPECT_EQ(room_->hasStuTimer(), !c.debt);
    EXPECT_EQ(room_->curShowCustomAlertView() != nullptr, c.debt);
    if (c.debt) {
      EXPECT_EQ(room_->curShowCustomAlertView()->tag(), kWatchLiveAlertDebt);
      const std::string owed = MoneyUtil::getUnit(500);
      EXPECT_EQ(owed, "5" + LangUtil::langForKey("coins", "varsk")) << "500 fen: five coins, the plural word";
      const auto texts = alertTexts();
      bool carries = false;
      // The amount may stand inside a longer text, so each label is searched for it instead of
      // being compared whole.
      for (const std::string& t : texts) carries = carries || t.find(owed) != std::string::npos;
      EXPECT_TRUE(carries) << owed;
      pass(0.5);
      EXPECT_TRUE(room_->wantShowLayerImg()) << "the cover comes half a second later";
      room_->curShowCustomAlertView()->close(false);
    }
    // Leaves the room completely, so the second case opens with a clean stack and the device not
    // busy.
    room_->clearPage();
    nav_->popToRootViewControllerAnimated(false);
    DeviceMgr::sharedInstance().setIsBusy(false);
    room_.reset();
  }
}

TEST_F(WatchLiveFeesTest, ReportsGoEverySixtySecondsAndTheirCodesActOnce) {
  open(course(0, 0));
  EXPECT_FALSE(room_->hasFreeTimer());
  // The join goes out with the 2 s delay that joined() passes, so right after opening there is
  // none.
  EXPECT_EQ(countOf("v2/multilive/record/join"), 0u);
  joined();
  EXPECT_EQ(countOf("v2/multilive/record/join"), 1u);
  EXPECT_EQ(countOf(kReport), 1u);
  const auto first = requestsTo(std::string("/liveapi/") + kReport).back();
  EXPECT_EQ(fieldOf(first, "course_id"), livetest::kCourse);
  // The first report is sent without a section id: the key is absent, not empty.
  EXPECT_EQ(fieldOf(first, "record_section_id"), "<missing>");
  // 306 three times: one no-coins line. 508 twice: one line of its own.
  answer(kReport, 306);
  // i is the total number of reports expected so far. The join's report made it 1, so three
  // answers of 306 bring it to 4. Waiting for each report before the next 60 s step keeps the
  // answers in order.
  for (size_t i = 2; i <= 4; ++i) {
    pass(60);
    ASSERT_TRUE(runUntil([&] { return countOf(kReport) == i; }));
    settle();
  }
  // Three answers of 306, but one line: the room remembers that it has told the group.
  EXPECT_EQ(noMoneyLines(), 1u);
  answer(kReport, 508);
  for (size_t i = 5; i <= 6; ++i) {
    pass(60);
    ASSERT_TRUE(runUntil([&] { return countOf(kReport) == i; }));
    settle();
  }
  ASSERT_EQ(room_->ownLines().size(), 1u);
  // The line is filled with the viewer's nickname from SetUp.
  EXPECT_EQ(room_->ownLines()[0],
            LangUtil::fill(LangUtil::langForKey("tesk_arrears_limit", "demvo"), {"Mia"}));
  // A failed report is silent; the next comes 60 s later.
  server_.setAnswer(std::string("/liveapi/") + kReport, testnet::Answer::text(500, "down"));
  pass(60);
  ASSERT_TRUE(runUntil([&] { return countOf(kReport) == 7; }));
  settle();
  // A server error brings no alert and does not close the room.
  EXPECT_EQ(room_->curShowCustomAlertView(), nullptr);
  EXPECT_EQ(nav_->topViewController(), room_);
  // With 59 s passed there is still no eighth report. The one second added below completes the
  // minute, which shows that the failure did not shift the timer.
  pass(59);
  EXPECT_EQ(countOf(kReport), 7u);
  // 503 twice: the end page once.
  answer(kReport, 503);
  pass(1);
  ASSERT_TRUE(runUntil([&] { return countOf(kReport) == 8; }));
  settle();
  auto page = std::dynamic_pointer_cast<BQLiveEndViewController>(nav_->topViewController());
  ASSERT_NE(page, nullptr);
  // An answer without a code must be ignored. The second 503 then follows at once, without waiting
  // for another report.
  room_->handleReportAnswer(Json::Value(Json::objectValue));
  Json::Value ended(Json::objectValue);
  ended["code"] = 503;
  room_->handleReportAnswer(ended);
  pass(0.5);
  // Three pages: the root, the room and one end page. A second end page would make it four.
  EXPECT_EQ(nav_->viewControllers().size(), 3u);
  EXPECT_FALSE(room_->hasStuTimer());
}

TEST_F(WatchLiveFeesTest, CodeFiveOhSevenLeavesTheRoomWithoutAnAlert) {
  open(course(0, 0));
  // Set before joined(), so the very first report already gets 507.
  answer(kReport, 507);
  const size_t quits = countOf("v2/multilive/record/quit");
  joined();
  pass(1);
  EXPECT_EQ(nav_->topViewController(), root_);
  EXPECT_EQ(room_->curShowCustomAlertView(), nullptr);
  // The count is compared with the one taken before, so leaving the room must tell the server
  // exactly once.
  ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/record/quit") == quits + 1; }));
}

TEST_F(WatchLiveFeesTest, BackWithTheDebtPaidTheRoomReportsAndPlaysElseTheAlertReturns) {
  open(course(0, 500));
  joined();
  room_->alertSufficientFunds();
  pass(0.5);
  ASSERT_NE(room_->curShowCustomAlertView(), nullptr);
  // Pausing the picture here lets the paid case show that the room itself starts it again.
  room_->videoMinView()->pasue();
  // Getting coins: the share panel, and the room marked as going to pay.
  room_->clickedButtonAtIndexView(*room_->curShowCustomAlertView(), kCustomAlertDoneIndex);
  // This mark is what makes the next viewDidAppear check the balance. Appearing without it asks
  // nothing, as the end of the test shows.
  EXPECT_TRUE(room_->isGoingPay());
  ASSERT_NE(room_->liveShareView(), nullptr);
  EXPECT_NE(room_->liveShareView()->superview(), nullptr);
  // Back with a debt left (the ledger's own): the alert again.
  struct Case {
    const char* name;
    std::function<void()> serve;
    bool settled;
  };
  Json::Value owing(Json::objectValue);
  owing["available_money"] = 0;
  // 300 is not the 500 the course was opened with, so the model's debt at the end can be traced to
  // this answer.
  owing["unpay_money"] = 300;
  Json::Value paid(Json::objectValue);
  paid["available_money"] = 1000;
  paid["unpay_money"] = 0;
  // The paid case comes last, because it ends the debt that the other two rely on. A failed check
  // is treated like a debt: the alert and the cover return.
  const std::vector<Case> cases = {
      {"still owing", [&] { answer(kBalance, 0, owing); }, false},
      {"a failed check", [&] { answer(kBalance, 9, Json::Value()); }, false},
      {"paid", [&] { answer(kBalance, 0, paid); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (room_->curShowCustomAlertView()) room_->curShowCustomAlertView()->close(false);
    room_->clickedButtonAtIndexView(*room_->curShowCustomAlertView(), kCustomAlertDoneIndex);
    c.serve();
    // Both counts are taken just before the room appears again, so the waits below see requests
    // caused by this return alone.
    const size_t reports = countOf(kReport);
    const size_t checks = countOf(kBalance);
    room_->viewDidAppear(false);
    // The mark is cleared as soon as the room appears, before the balance is answered, so one
    // return makes one check. The next round has to press the button again to set it.
    EXPECT_FALSE(room_->isGoingPay());
    ASSERT_TRUE(runUntil([&] { return countOf(kBalance) == checks + 1; }));
    settle();
    pass(0.5);
    if (c.settled) {
      EXPECT_FALSE(room_->wantShowLayerImg());
      EXPECT_TRUE(room_->hasStuTimer());
      // No minute passes on the clock here, so this report is sent because the debt was settled
      // and not by the 60 s timer.
      ASSERT_TRUE(runUntil([&] { return countOf(kReport) == reports + 1; })) << "a report at once";
      EXPECT_FALSE(room_->videoMinView()->isPause());
    } else {
      EXPECT_TRUE(room_->isShowAlert());
      // The cover is wished for half a second after the alert, hence the 0.5 s step before these
      // checks.
      EXPECT_TRUE(room_->wantShowLayerImg());
      ASSERT_NE(room_->curShowCustomAlertView(), nullptr);
      EXPECT_EQ(room_->curShowCustomAlertView()->tag(), kWatchLiveAlertDebt);
    }
  }
  EXPECT_EQ(room_->liveModel()->unpay_price, 300) << "the debt the first check answered";
  // Appearing again without going to pay checks nothing.
  const size_t checks = countOf(kBalance);
  room_->viewDidAppear(false);
  settle();
  EXPECT_EQ(countOf(kBalance), checks);
}

TEST_F(WatchLiveFeesTest, TheQuickGiftIsSentWhenTheBalanceCoversItsPriceElseTheAlert) {
  open(course(0, 0));
  // No catalogue: nothing at all.
  room_->menuBlockMoney();
  settle();
  // Without a catalogue there is no first gift to take, so the tap sends nothing and brings no
  // alert either.
  EXPECT_EQ(countOf("v2/multilive/gift/present"), 0u);
  EXPECT_EQ(room_->curShowCustomAlertView(), nullptr);
  useLocalCatalogue();
  const GiftModel& first = *GiftMgr::sharedInstance().getGiftList()->front();
  const int64_t price = first.gift_price;
  // One fen short: the not-enough alert, nothing sent.
  MoneyMgr::sharedInstance().setAvailable_money(static_cast<double>(price - 1));
  // The cached balance is one fen under the price, so the room refuses by itself and the server
  // sees no gift.
  room_->menuBlockMoney();
  settle();
  EXPECT_EQ(countOf("v2/multilive/gift/present"), 0u);
  ASSERT_NE(room_->curShowCustomAlertView(), nullptr);
  EXPECT_EQ(room_->curShowCustomAlertView()->tag(), kWatchLiveAlertNotEnough);
  room_->clickedButtonAtIndexView(*room_->curShowCustomAlertView(), kCustomAlertDoneIndex);
  EXPECT_NE(room_->liveShareView(), nullptr) << "its done button offers coins";
  // Unlike the debt alert, this one opens the share panel without marking the room as going to
  // pay, so coming back will not check the balance.
  EXPECT_FALSE(room_->isGoingPay());
  // Exactly the price: sent once, the ledger and the cache follow.
  MoneyMgr::sharedInstance().setAvailable_money(static_cast<double>(price));
  room_->menuBlockMoney();
  // The gift message is added after the server has accepted the gift, so waiting for it covers the
  // whole way there and back.
  ASSERT_TRUE(runUntil([&] { return !room_->roomMessages().empty(); }));
  settle();
  EXPECT_EQ(countOf("v2/multilive/gift/present"), 1u);
  EXPECT_EQ(money_.ledger().balance(moneytest::kUid).available, moneytest::kOpeningFen - price);
  // The cache had been set to exactly the price, so subtracting locally would leave 0. The opening
  // sum less the price shows that the value came from the ledger.
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().available_money(), moneytest::kOpeningFen - price);
  ASSERT_EQ(room_->roomMessages().size(), 1u);
  EXPECT_EQ(room_->roomMessages()[0].first, kLiveMsgGift);
  const auto sent = GiftModel::initWithDic(plat::json::parse(room_->roomMessages()[0].second).value_or(Json::Value()));
  EXPECT_EQ(sent->gift_id, first.gift_id);
  // The message carries the gift's price in gift_numbber, the same field a reward uses for its
  // amount.
  EXPECT_EQ(sent->gift_numbber, price);
}

TEST_F(WatchLiveFeesTest, AShareOrInviteInFlightRefusesMoreTapsAndClosingChecksOnlyWhenGoingToPay) {
  open(course(0, 0));
  room_->readyShare();
  ASSERT_NE(room_->liveShareView(), nullptr);
  // The first tap starts the share. The second tap and the invite come while it is in flight and
  // are refused: one share request is counted, and the invite's own request is not made.
  room_->menuBlockShare();
  room_->menuBlockShare();
  room_->invite();
  EXPECT_TRUE(room_->isShareLoad());
  // The mark has to clear by itself once the answer is in, or the room would refuse later shares
  // for good.
  ASSERT_TRUE(runUntil([&] { return !room_->isShareLoad(); }));
  settle();
  EXPECT_EQ(countOf("/base/share/createStaticLive"), 1u);
  EXPECT_EQ(countOf("activity/oauth2/getOauth2"), 0u);
  EXPECT_TRUE(room_->isShare());
  // The panel's close: no balance check unless the debt alert sent it.
  const size_t checks = countOf(kBalance);
  room_->liveShareView()->close();
  pass(0.5);
  settle();
  // This panel was opened by readyShare and not from the debt alert, so closing it leaves the
  // balance count unchanged.
  EXPECT_EQ(countOf(kBalance), checks);
  room_->alertSufficientFunds();
  // Opened this way, the panel belongs to going to pay, and closing it must ask for the balance
  // exactly once.
  room_->clickedButtonAtIndexView(*room_->curShowCustomAlertView(), kCustomAlertDoneIndex);
  room_->liveShareView()->close();
  pass(0.5);
  ASSERT_TRUE(runUntil([&] { return countOf(kBalance) == checks + 1; }));
}

TEST_F(WatchLiveFeesTest, PicturesOfTheRoomWithAGiftBannerAndWithTheDebtAlertOverTheCover) {
  open(course(0, 0));
  useLocalCatalogue();
  // The room's chat panel, as the chat room gives it: the gift the room
  // sends comes back to it as the group's gift message.
  LiveCommonChatObj info;
  info.group_id = "@TGS#local300001";
  info.owner_id = "200001";
  info.tmp_id = livetest::kCourse;
  // This fixture installs no room link, so the chat is built here and handed to the room instead
  // of coming with the stream.
  auto chat = LiveCommonChatView::create(window_->bounds(),
                                         room_->view().get(), info);
  chat->setShowType(3);
  room_->view()->addSubview(chat);
  room_->setCommonChatView(chat);
  MoneyMgr::sharedInstance().setAvailable_money(moneytest::kOpeningFen);
  room_->menuBlockMoney();
  ASSERT_TRUE(runUntil([&] { return !room_->roomMessages().empty(); }));
  settle();
  EXPECT_EQ(countOf("v2/multilive/gift/present"), 1u);
  const int64_t price = GiftMgr::sharedInstance().getGiftList()->front()->gift_price;
  EXPECT_EQ(money_.ledger().balance(moneytest::kUid).available, moneytest::kOpeningFen - price);
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().available_money(), moneytest::kOpeningFen - price);
  // Passes the message on with the viewer as its sender, which is the uid the banner is then
  // looked up by.
  chat->addMsgObj(LiveMsgObj(kLiveMsgGift, room_->roomMessages().back().second, std::string(moneytest::kUid)),
                  moneytest::kUid);
  pass(1);
  LiveGiftView* banner = nullptr;
  // The chat has two banner places, and the gift may take either one. The pointer refers into the
  // chat, which lives to the end of the test.
  for (int i = 0; i < 2; ++i) {
    if (chat->giftView(i).getCurShowUid() == std::optional<std::string>(moneytest::kUid)) banner = &chat->giftView(i);
  }
  ASSERT_NE(banner, nullptr);
  // The banner counts gifts, so it shows 1 even though the message's number field holds the price.
  EXPECT_EQ(banner->showingNum(), 1);
  // Frames must be settled before the drawing, because the pixel checks below work from the views'
  // positions.
  window_->layoutIfNeeded();
  const auto picture = apptest::drawn(*window_, "live_room_gift_banner");
  ASSERT_TRUE(picture);
  plat::ui::View* content = banner->giftBox().viewWithTag(LiveGiftView::kContentTag);
  ASSERT_NE(content, nullptr);
  plat::ui::View* count = banner->giftBox().viewWithTag(LiveGiftView::kNumberTag);
  ASSERT_NE(count, nullptr);
  // Looks at points half a unit apart and stops at the first one near the wanted colour. Text
  // covers little of its label, so a single match is enough. The tolerance allows for the softened
  // edges of the letters.
  auto findColour = [&](plat::ui::View& view, uint32_t rgb, double tolerance) {
    for (double x = 0; x < view.bounds().width(); x += 0.5) {
      for (double y = 0; y < view.bounds().height(); y += 0.5) {
        if (apptest::nearColour(apptest::pixelOfView(*picture, view, {x, y}), rgb, tolerance)) return true;
      }
    }
    return false;
  };
  bool named = false;
  for (const auto& v : content->subviews()) {
    auto* label = dynamic_cast<plat::ui::Label*>(v.get());
    if (label && label->text() == "Mia") named = findColour(*label, 0xF2AD2E, 0.12);
  }
  EXPECT_TRUE(named) << "the sender's name in its orange";
  // The number is the second child of the count view, so a change in the order of those children
  // breaks this check and the next one.
  EXPECT_EQ(dynamic_cast<plat::ui::Label*>(count->subviews()[1].get())->text(), "1");
  EXPECT_TRUE(findColour(*count->subviews()[1], 0xE9116D, 0.1)) << "the count in pink";

  // A debt: the cover over the picture and the debt alert.
  room_->liveModel()->unpay_price = 500;
  // The debt is written into the model first, so the alert is raised for a room that really owes
  // something.
  room_->alertSufficientFunds();
  pass(1);
  // The cover is wished for 0.5 s later and shown by the room's 0.2 s cover
  // machine at its next tick after the wish, which a one-second step of the
  // clock may have run before the wish reached the main loop.
  for (int i = 0; i < 10 && !room_->currentLayerImgShown(); ++i) pass(0.2);
  ASSERT_NE(room_->curShowCustomAlertView(), nullptr);
  EXPECT_EQ(room_->curShowCustomAlertView()->tag(), kWatchLiveAlertDebt);
  EXPECT_TRUE(room_->currentLayerImgShown());
  ASSERT_NE(room_->layerImg(), nullptr);
  const auto debt = apptest::drawn(*window_, "live_room_debt_alert");
  ASSERT_TRUE(debt);
  // The alert's card is white; the cover shows beside it, not the black
  // room behind the stream.
  const auto card = apptest::centreOfView(*debt, room_->curShowCustomAlertView()->bgView());
  EXPECT_TRUE(apptest::nearColour(card, 0xFFFFFF, 0.05)) << apptest::describeColour(card);
  // An almost opaque cover shows that its fade has finished, so the colour read beside the card is
  // the cover's own.
  EXPECT_GT(room_->layerImg()->alpha(), 0.9);
  // A point near the left edge of the room, outside the alert's card. Grey has nearly equal red
  // and green, while the green stream would show green well above red.
  const auto beside = apptest::pixelOfView(*debt, *room_->view(), {20, 150});
  EXPECT_LT(std::abs(beside.green - beside.red), 0.06) << "the grey cover, not the green stream: "
                                                       << apptest::describeColour(beside);
}

}  // namespace watchlivefeestest
