// The viewer's room's chat room on the manual clock, with the group's
// answers given by the test: the chat joined once the stream plays (none
// for the group's owner), the member changes and the super-student strip,
// the welcome and entry lines, praise sent one per tick, the whiteboard
// status message (an empty background is none), the strip's taps, and
// the fee lines reaching the group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppServerMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/TimeUtil.h"
#include "app/course/BecomeSuperStudent.h"
#include "app/course/CourseExtModel.h"
#include "app/course/SuperStudentModel.h"
#include "app/core/NotificationUtil.h"
#include "app/live/BaseRecord.h"
#include "app/live/GiftMgr.h"
#include "app/live/GiftModel.h"
#include "app/live/LiveAnchorView.h"
#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveGroupMembersViewController.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LiveRecorder.h"
#include "app/live/LiveRoomLink.h"
#include "app/live/LiveSuperStudentListView.h"
#include "app/live/LiveSystemMsgModel.h"
#include "app/live/LiveViewBox.h"
#include "app/live/UserAlertView.h"
#include "app/live/WatchLiveViewController.h"
#include "app/whiteboard/WBBgView.h"
#include "app/whiteboard/WBViewController.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "app/ui/BQCustomAlertView.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "platform/Json.h"
#include "platform/net/LocalStreamPlayerKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/live/LiveTestSupport.h"

namespace watchlivechattest {

// The group id that course() puts in the course's im_room_id, so lookups, joins and the chat's own
// id are all compared with one value.
constexpr const char* kGroup = "@TGS#local300001";

// Answers both calls before they return, so a test needs no wait for the group. Set found and
// owner before the room opens, because the lookup happens while it opens.
class GroupLink : public LiveRoomLink {
 public:
  void getGroupInfo(const std::string& groupId, GroupsSucc ok, Fail fail) override {
    lookups.push_back(groupId);
    // The failing lookup returns here, so ok does not run as well. After this answer the room is
    // expected to try joinGroup, as the "not yet a member" case checks.
    if (!found) {
      fail(10010, "not a member");
      return;
    }
    auto info = std::make_shared<ZELGroupInfo>();
    info->group = groupId;
    info->owner = owner;
    info->memberNum = 9;
    ok({info});
  }
  // Keeps the group and the join message around a bar, so an empty message reads as the group id
  // followed by a bare "|". The answer is a success, and the failure callback is left unnamed
  // because it is not used.
  void joinGroup(const std::string& groupId, const std::string& msg, Succ ok, Fail) override {
    joins.push_back(groupId + "|" + msg);
    if (ok) ok();
  }
  bool found = true;
  std::string owner = "200001";
  std::vector<std::string> lookups;
  std::vector<std::string> joins;
};

// Keeps the room messages the chat hands to the recorder: type and bytes.
class SentRecorder : public LiveRecorder {
 public:
  // Keeps chat records that are long enough to hold the four-byte message type. The whole blob is
  // stored with those bytes still in front, so a test that computes offsets into it has to count
  // them.
  std::shared_ptr<BaseRecord> append(uint64_t type, int64_t, const uint8_t* data, int64_t datalen) override {
    if (type == kLiveRecordChat && data && datalen >= 4) {
      int32_t ct = 0;
      // The bytes come without a promise of alignment, so the type is copied out instead of being
      // read through an int32_t pointer.
      std::memcpy(&ct, data, 4);
      sent.emplace_back(ct, std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(datalen)));
    }
    // Nothing is really recorded, so the caller gets a null record back.
    return nullptr;
  }
  // Counts from the last time sent was cleared. Tests clear it after opening the room, since the
  // viewer's arrival message is already in it by then.
  size_t countOf(int32_t type) const {
    return static_cast<size_t>(std::count_if(sent.begin(), sent.end(), [type](const auto& s) { return s.first == type; }));
  }
  std::vector<std::pair<int32_t, std::string>> sent;
};

// Replaces the shared room link, recorder and player kit with its own for the length of a test.
// The link and recorder are plain members handed out by address, so TearDown has to take them back
// before the fixture is destroyed.
class WatchLiveChatTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    LiveRoomLink::setSharedForTesting(&link_);
    LiveRecorder::setSharedInstanceForTesting(&recorder_);
    kit_ = std::make_shared<plat::net::LocalStreamPlayerKit>();
    // With automatic play off, the playing event is sent by hand, so openPlaying decides when the
    // overlays and the chat appear.
    kit_->setAutomatic(false);
    plat::net::StreamPlayerKit::setShared(kit_);
    // Both sensitive-word lists are answered empty, so they hold no word that could touch the
    // texts the tests compare.
    server_.setAnswer("/liveapi/im/sensitiveWord/v2/getList",
                      testnet::Answer::envelope(0, "", plat::json::parse(R"({"cn": [], "en": []})").value()));
    root_ = std::make_shared<BaseViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(root_);
    window_->setRootViewController(nav_);
    window_->layoutIfNeeded();
    // The toast is shared by the whole process, so one left by an earlier test is dropped before
    // this one looks at it.
    plat::ui::Toast::resetForTesting();
  }
  void TearDown() override {
    // The order matters from here on: the room closes its page and is released while the link, the
    // recorder and the kit are still in place, and those are withdrawn afterwards. The second on
    // the clock lets delayed work run while the room still exists. A test that stopped before
    // opening a room has a null room_, hence the check.
    if (room_) room_->clearPage();
    for (const auto& v : window_->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<BQCustomAlertView>(v)) alert->close(false);
    }
    pass(1);
    room_.reset();
    // The busy flag lives in a singleton that outlasts the fixture, so a room left marked as busy
    // would be carried into the next test.
    DeviceMgr::sharedInstance().setIsBusy(false);
    plat::net::StreamPlayerKit::setShared(nullptr);
    LiveRecorder::setSharedInstanceForTesting(nullptr);
    LiveRoomLink::setSharedForTesting(nullptr);
    // A test may end with the user card still open, as the strip's tap test does, so it is
    // cancelled and given a second to go.
    if (auto card = UserAlertView::current()) card->cancle();
    pass(1);
    LiveTest::TearDown();
  }
  // Builds a live course whose teacher, 200001, is also GroupLink's default owner, which makes the
  // viewer an ordinary member unless a test changes the owner. An empty ext leaves the course_ext
  // key out altogether instead of sending an empty text.
  static Json::Value course(const std::string& ext = "", double unitPrice = 800) {
    Json::Value dic(Json::objectValue);
    dic["course_id"] = livetest::kCourse;
    dic["course_title"] = "Small talk that works";
    dic["teacher_uid"] = 200001;
    dic["live_status"] = 1;
    dic["course_unit_price"] = unitPrice;
    dic["remain_free_time"] = 0;
    dic["im_room_id"] = kGroup;
    dic["had_superstudent_qualify"] = 1;
    dic["live_url"] = testnet::LiveCourseService::encipherAddress("rtmp://live.local/live/300001");
    if (!ext.empty()) dic["course_ext"] = ext;
    return dic;
  }
  // Opens the room and lets the stream play: the overlays and chat come.
  void openPlaying(const Json::Value& dic = course()) {
    // The same dictionary answers the server's course request and builds the model, so a refresh
    // while the room opens agrees with what it was opened with.
    answer("v2/multilive/course/getInfo", 0, dic);
    room_ = WatchLiveViewController::initWithLiveModel(LiveModel::modelWithDictionary(dic));
    room_->play(room_->liveModel()->live_url);
    nav_->pushViewController(room_, false);
    pass(0.2);
    // The player is looked up after play and a short step of the clock, so it is this room's
    // player that reports. In a test that opens several rooms, an earlier lookup could name the
    // previous one.
    kit_->lastPlayer()->report(plat::net::kStreamEventPlaying);
    pass(0.15);
  }
  std::string me() const { return moneytest::kUid; }
  // Counts chat rows whose notice contains the text. Rows without a notice are passed over and a
  // missing content reads as empty. An empty part would match each notice row, so pass a real
  // text.
  size_t rowsWith(const std::string& part) const {
    size_t n = 0;
    for (const auto& row : room_->commonChatView()->rows()) {
      const LiveSystemMsgModel* notice = row.notice();
      if (notice && notice->content.value_or("").find(part) != std::string::npos) ++n;
    }
    return n;
  }

  // Declared before room_, and members are destroyed in reverse order, so the link and the
  // recorder outlive the room that may still call them.
  GroupLink link_;
  SentRecorder recorder_;
  std::shared_ptr<plat::net::LocalStreamPlayerKit> kit_;
  std::shared_ptr<BaseViewController> root_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  // Null until openPlaying runs. A second openPlaying in one test replaces it, so the earlier room
  // should have cleared its page by then.
  std::shared_ptr<WatchLiveViewController> room_;
};

TEST_F(WatchLiveChatTest, TheChatComesOnceTheStreamPlaysButNotForTheGroupsOwner) {
  struct Case {
    const char* name;
    bool found;
    std::string owner;
    bool chat;
    size_t joins;
  };
  // The owner decides whether there is a chat, and found decides whether a join is needed. In the
  // last case the lookup fails, so its empty owner is not read: the room joins once and then has
  // its chat like a member.
  for (const Case& c : {Case{"a member", true, "200001", true, 0}, Case{"the owner", true, moneytest::kUid, false, 0},
                        Case{"not yet a member", false, "", true, 1}}) {
    SCOPED_TRACE(c.name);
    link_.found = c.found;
    link_.owner = c.owner;
    // The records pile up over the three openings, so joins and sent are emptied for each case.
    // lookups is not emptied, which is why its last entry is the one compared.
    link_.joins.clear();
    recorder_.sent.clear();
    openPlaying();
    EXPECT_EQ(link_.lookups.back(), kGroup);
    EXPECT_EQ(room_->commonChatView() != nullptr, c.chat);
    EXPECT_EQ(link_.joins.size(), c.joins);
    if (c.joins) {
      EXPECT_EQ(link_.joins[0], std::string(kGroup) + "|");
    }
    // The arrival message is sent through the chat, so a room without one records none.
    EXPECT_EQ(recorder_.countOf(kLiveMsgViewerArrived), c.chat ? 1u : 0u);
    if (c.chat) {
      EXPECT_EQ(room_->commonChatView()->getIMGroupID(), kGroup);
      EXPECT_EQ(LiveMgr::sharedInstance().im_room_id(), kGroup);
      EXPECT_FALSE(LiveMgr::sharedInstance().im_room_is_gm());
    }
    // Each case leaves its room by hand. Otherwise the next opening would start with the old page
    // on the stack and the device still marked as busy.
    room_->clearPage();
    nav_->popToRootViewControllerAnimated(false);
    DeviceMgr::sharedInstance().setIsBusy(false);
  }
}

TEST_F(WatchLiveChatTest, MemberChangesKeepTheStripAndTheViewerEnteringAsASuperStudentIsWelcomed) {
  openPlaying();
  ASSERT_TRUE(room_->commonChatView());
  ASSERT_TRUE(room_->superList());
  // Drops the arrival message sent while opening, so the size checks below count just what the
  // member changes send.
  recorder_.sent.clear();
  // Another super student: into the strip, no line.
  room_->handleRoomMsg(LiveMsgObj(
      kLiveMsgMemberChange, std::string(R"({"change_type":1,"total_number":4,"uid":"100007","is_superstudent":true})"),
      std::string("100007")));
  // The count is taken from the message's total_number, not worked out by adding one to what the
  // room held.
  EXPECT_EQ(room_->currentGroupMemberNum(), 4);
  // A super student who enters goes to the front of the strip, so the newest uid is the first one.
  EXPECT_EQ(room_->superList()->dataList()->front(), "100007");
  EXPECT_TRUE(recorder_.sent.empty());
  // The viewer as a super student: the become button goes, the entry line
  // goes to everybody and the welcome line shows here.
  ASSERT_TRUE(room_->superList()->btnSuper());
  EXPECT_FALSE(room_->superList()->btnSuper()->isHidden());
  // The uid is spliced between two raw strings, since it comes from the test support's constant.
  const std::string mine =
      R"({"change_type":1,"total_number":5,"uid":")" + me() + R"(","is_superstudent":true})";
  room_->handleRoomMsg(LiveMsgObj(kLiveMsgMemberChange, mine, me()));
  EXPECT_TRUE(room_->superList()->btnSuper()->isHidden());
  EXPECT_EQ(room_->superList()->dataList()->front(), me());
  // One message leaves for the group, the entry line. The welcome line is not among the sent
  // messages and is looked for in the chat's rows instead.
  ASSERT_EQ(recorder_.sent.size(), 1u);
  EXPECT_EQ(recorder_.sent[0].first, kLiveMsgSystem);
  // The recorded bytes are searched as they are, with the type in front of the JSON, so these
  // checks need no parsing and do not depend on where the text starts.
  EXPECT_NE(recorder_.sent[0].second.find("xxx 来听直播课了"), std::string::npos);
  EXPECT_NE(recorder_.sent[0].second.find(R"("msgTextType":5)"), std::string::npos);
  EXPECT_EQ(rowsWith(LangUtil::langForKey("tesk_live_super_free", "demvo")), 1u);
  // A super student leaving; an ordinary member only counts.
  room_->handleRoomMsg(LiveMsgObj(
      kLiveMsgMemberChange, std::string(R"({"change_type":2,"total_number":4,"uid":"100007","is_superstudent":true})"),
      std::string("100007")));
  // The strip held the viewer and then 100007. Change type 2 takes out the uid named in the
  // message and leaves the viewer in place.
  EXPECT_EQ(*room_->superList()->dataList(), std::vector<std::string>{me()});
  room_->handleRoomMsg(LiveMsgObj(kLiveMsgMemberCount, std::string("x"), std::string("200001")));
  // The count message's text "x" is no number, and the room then holds 0 instead of keeping the 4
  // from before.
  EXPECT_EQ(room_->currentGroupMemberNum(), 0);
}

TEST_F(WatchLiveChatTest, TenPraisesGoOnePerTickAndACrowdedBoxDrawsNoneButSendingGoesOn) {
  openPlaying();
  ASSERT_TRUE(room_->commonChatView());
  recorder_.sent.clear();
  // Fills the box with tiny views up to 28, the number at which the room draws no more praise. The
  // fillers are kept in a vector so that one can be taken out again later.
  auto box = room_->viewBox();
  std::vector<std::shared_ptr<plat::ui::View>> fillers;
  while (box->subviews().size() < 28) {
    fillers.push_back(std::make_shared<plat::ui::View>(plat::ui::Rect(0, 0, 1, 1)));
    box->addSubview(fillers.back());
  }
  for (int i = 0; i < 10; ++i) {
    // A tap is two calls with a counter each: sendPraise feeds the messages to the group and
    // showPraiseAnima feeds the drawings. That is why sending can go on while drawing stands
    // still.
    room_->sendPraise();
    room_->showPraiseAnima();
  }
  EXPECT_EQ(room_->clickNum(), 10);
  EXPECT_EQ(room_->pariseNum(), 10);
  // One message leaves at each 0.2 s tick. After the third tick three are recorded and seven still
  // wait, and the tenth tick, at 2 s, sends the last.
  for (size_t tick = 1; tick <= 10; ++tick) {
    pass(0.2);
    EXPECT_EQ(recorder_.countOf(kLiveMsgPraise), tick);
  }
  EXPECT_EQ(room_->pariseNum(), 10) << "28 views: no animation";
  EXPECT_EQ(box->subviews().size(), 28u);
  // Five more ticks with nothing waiting must send nothing, so the count stays at ten.
  pass(1);
  EXPECT_EQ(recorder_.countOf(kLiveMsgPraise), 10u);
  // Taking out one filler leaves 27 views, so the next tick may draw again. One waiting drawing is
  // used up, and the count goes from 10 to 9.
  fillers.back()->removeFromSuperview();
  pass(0.21);
  EXPECT_EQ(room_->pariseNum(), 9);
}

TEST_F(WatchLiveChatTest, AClosedWhiteboardStatusClosesTheBoardWhateverTheCourseSays) {
  openPlaying(course(R"({"wb_status":1,"wb_bg_url":""})"));
  // The board opens from the course's own wb_status here, and the room needs about a second on the
  // clock to get there.
  pass(1.1);
  ASSERT_TRUE(room_->isInSk());
  ASSERT_TRUE(room_->wbVc());
  room_->handleRoomMsg(LiveMsgObj(kLiveMsgWhiteboardStatus, std::string(R"({"isInSK":0})"), std::string("200001")));
  // The flag changes as soon as the message is handled, while the view is hidden at the end of a
  // fade. The two are therefore checked at different moments.
  EXPECT_FALSE(room_->isInSk());
  // The fade starts when the short delayed call reaches the main loop, which
  // on a loaded machine can be after a whole step of the clock.
  for (int i = 0; i < 10 && !room_->wbVc()->view()->isHidden(); ++i) pass(0.25);
  EXPECT_TRUE(room_->wbVc()->view()->isHidden());
  // And one that says open opens it again.
  room_->handleRoomMsg(LiveMsgObj(kLiveMsgWhiteboardStatus, std::string(R"({"isInSK":1})"), std::string("200001")));
  EXPECT_TRUE(room_->isInSk());
  // Opening needs no step of the clock: the view is visible as soon as the message has been
  // handled.
  EXPECT_FALSE(room_->wbVc()->view()->isHidden());
}

TEST_F(WatchLiveChatTest, AWhiteboardStatusWithAnEmptyBackgroundOpensTheBoardWithNone) {
  openPlaying();
  pass(1.1);
  // The board's pictures the room asked the resource server for since
  // now, by path as sent.
  const size_t seen = server_.recordedRequests().size();
  // Reads the server's record afresh at each call and starts at seen, so pictures fetched while
  // the room opened do not count. The record is copied first, so the loop works on one fixed list
  // even if more requests arrive.
  auto backgrounds = [&] {
    std::vector<std::string> paths;
    const auto all = server_.recordedRequests();
    for (size_t i = seen; i < all.size(); ++i) {
      if (all[i].path.find("user/image/") != std::string::npos) paths.push_back(all[i].path);
    }
    return paths;
  };
  // A copy of the text taken before the message, to show afterwards that an empty background did
  // not rewrite the course.
  const std::string ext = room_->liveModel()->course_ext;
  room_->handleRoomMsg(LiveMsgObj(kLiveMsgWhiteboardStatus, std::string(R"({"isInSK":1,"bgUrl":""})"),
                                  std::string("200001")));
  // Gives a wrong fetch time to show up. Without this step the empty list below would prove
  // little.
  pass(0.3);
  EXPECT_TRUE(room_->isInSk());
  ASSERT_TRUE(room_->wbVc());
  EXPECT_TRUE(backgrounds().empty()) << "the bare picture folder is not fetched";
  ASSERT_TRUE(room_->wbVc()->bgView());
  // The expected value is no url at all, which is not the same as an empty one: an optional
  // holding "" would fail here.
  EXPECT_EQ(room_->wbVc()->bgView()->getCurImageUrl(), std::nullopt) << "the board keeps its plain surface";
  EXPECT_EQ(room_->liveModel()->course_ext, ext) << "no background kept for the course";
  // A path is a background: fetched from the picture folder and kept.
  room_->handleRoomMsg(LiveMsgObj(kLiveMsgWhiteboardStatus, std::string(R"({"isInSK":1,"bgUrl":"wb/2.png"})"),
                                  std::string("200001")));
  ASSERT_TRUE(runUntil([&] { return !backgrounds().empty(); }));
  const std::string res = AppServerMgr::sharedInstance().getResUrl();
  // Takes the path part of the resource address: it skips past the double slash, finds the next
  // slash and keeps the rest. A path part of "/res/" gives "/res/user/image/wb/2.png". The address
  // must end in a slash for the parts to join up.
  const std::string picture = res.substr(res.find('/', res.find("//") + 2)) + "user/image/wb/2.png";
  for (const std::string& path : backgrounds()) EXPECT_EQ(path, picture);
  // The board and the course both keep the short path as the message gave it. The picture folder
  // is put in front for the fetch alone.
  EXPECT_EQ(room_->wbVc()->bgView()->getCurImageUrl(), std::optional<std::string>("wb/2.png"));
  const auto kept = CourseExtModel::fromJsonText(room_->liveModel()->course_ext);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->wb_bg_url, "wb/2.png");
}

TEST_F(WatchLiveChatTest, TheStripsOwnUidOpensNoCardAnotherOneDoes) {
  openPlaying();
  room_->itemClick(me());
  // The current card is shared by the process, so null here means the tap on the viewer's own uid
  // opened none.
  EXPECT_EQ(UserAlertView::current(), nullptr);
  room_->itemClick("100007");
  auto card = UserAlertView::current();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->uid(), "100007");
  // 100007 is not the course's teacher, 200001, so the card must not be marked as the owner's.
  EXPECT_FALSE(card->isLiveOwner());
}

TEST_F(WatchLiveChatTest, TheFeeLinesReachTheGroupOnceTheChatIsThere) {
  openPlaying();
  ASSERT_TRUE(room_->commonChatView());
  recorder_.sent.clear();
  // From here to the end of the test this value hides the fixture's answer() method.
  Json::Value answer(Json::objectValue);
  answer["code"] = kLiveCodeNotEnoughCoins;
  // The answer is handed straight to the room, so no report has to pass through the server and no
  // clock has to run.
  room_->handleReportAnswer(answer);
  ASSERT_EQ(recorder_.sent.size(), 1u);
  EXPECT_EQ(recorder_.sent[0].first, kLiveMsgSystem);
  EXPECT_NE(recorder_.sent[0].second.find(LangUtil::langForKey("tesk_no_money_line", "demvo")), std::string::npos);
  // The arrears line shows to the viewer alone.
  answer["code"] = kLiveCodeArrearsNear;
  room_->handleReportAnswer(answer);
  // Still the one message from before: the arrears line went into the room's own lines and not to
  // the recorder.
  EXPECT_EQ(recorder_.sent.size(), 1u);
  ASSERT_EQ(room_->ownLines().size(), 1u);
  const std::string line = room_->ownLines()[0];
  bool shown = false;
  for (const auto& row : room_->commonChatView()->rows()) {
    const LiveSystemMsgModel* notice = row.notice();
    // The content may be absent. An absent one compares unequal to the line, so such a row is
    // simply not a match.
    if (notice && notice->content == line) shown = true;
  }
  EXPECT_TRUE(shown);
}

// The become-a-super-student card over the room, and what each of its
// replies does; the purchase notice for this teacher adds the viewer too.
TEST_F(WatchLiveChatTest, TheSuperStudentCardShowsForTheFirstProductAndEachReplyHasItsRoad) {
  openPlaying();
  ASSERT_TRUE(room_->commonChatView());
  ASSERT_TRUE(room_->superList());
  // Finds the card as the first child of one of the window's own children, since the card sits
  // inside a view laid over the room. It returns the first card found, so an old one must be
  // dropped before a new one is looked for.
  auto card = [&]() -> std::shared_ptr<BecomeSuperStudent> {
    for (const auto& v : window_->subviews()) {
      if (!v->subviews().empty()) {
        if (auto c = std::dynamic_pointer_cast<BecomeSuperStudent>(v->subviews().front())) return c;
      }
    }
    return nullptr;
  };
  // Walks over a copy of the list, because removing a view changes the window's own list during
  // the loop.
  auto dropCards = [&] {
    for (const auto& v : std::vector<std::shared_ptr<plat::ui::View>>(window_->subviews())) {
      if (!v->subviews().empty() && std::dynamic_pointer_cast<BecomeSuperStudent>(v->subviews().front())) {
        v->removeFromSuperview();
      }
    }
  };
  // No product: a toast and no card.
  room_->showBecomeSuperStudentPage({});
  EXPECT_EQ(card(), nullptr);
  ASSERT_NE(plat::ui::Toast::current(), nullptr);
  EXPECT_EQ(plat::ui::Toast::current()->text(), LangUtil::langForKey("fail_to_load_super_product", "quilm"));
  Json::Value dic(Json::objectValue);
  dic["product_id"] = 41;
  // 19999 fen shows as 199 coins: dividing by 100 drops the remaining 99 fen instead of rounding
  // up to 200.
  dic["money_amount"] = 19999;
  // The second product is empty, so a card built from it could not show product 41 with 199 coins.
  const std::vector<std::shared_ptr<ProductModel>> products = {
      std::make_shared<ProductModel>(ProductModel::fromDic(dic)),
      std::make_shared<ProductModel>(ProductModel::fromDic(Json::Value(Json::objectValue)))};

  struct Case {
    const char* name;
    std::string reply;
    bool line;           // the became-a-super-student line goes to the group
    bool purchase;       // the recharge screen comes
    std::string own;     // a private line of this text
    std::string toast;   // or this toast
  };
  // Code 0 counts as bought when the reply also has a content object. Without one it falls to the
  // unknown-code toast, just as code 7 does.
  const std::vector<Case> cases = {
      {"bought", R"({"code":0,"content":{}})", true, false, "", ""},
      {"bought without content", R"({"code":0})", false, false, "", "UnKnown code:0"},
      {"short of coins", R"({"code":306})", false, true, "", ""},
      {"teacher not activated", R"({"code":801})", false, false,
       LangUtil::langForKey("this_teacher_is_not_activate", "quilm"), ""},
      {"no need", R"({"code":802})", false, false, "", LangUtil::langForKey("vip_student_no_need_to_buy", "quilm")},
      {"other", R"({"code":7})", false, false, "", "UnKnown code:7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each reply starts without the previous card, toast and messages, so an old one cannot
    // satisfy a check. Private lines cannot be emptied from here, so their number is noted and
    // compared.
    dropCards();
    plat::ui::Toast::resetForTesting();
    recorder_.sent.clear();
    const size_t ownBefore = room_->ownLines().size();
    room_->showBecomeSuperStudentPage(products);
    auto shown = card();
    ASSERT_NE(shown, nullptr);
    pass(0.3);
    EXPECT_DOUBLE_EQ(shown->alpha(), 1.0) << "shown over the room";
    EXPECT_EQ(shown->product_id(), 41);
    EXPECT_EQ(shown->coins(), 199);
    EXPECT_EQ(shown->teacher_uid(), "200001");
    ASSERT_TRUE(shown->option());
    // Calls the card's callback with the reply, in place of a purchase made on the server.
    shown->option()(plat::json::parse(c.reply).value());
    EXPECT_EQ(recorder_.countOf(kLiveMsgSystem), c.line ? 1u : 0u);
    if (c.line) {
      EXPECT_NE(recorder_.sent[0].second.find(R"("msgTextType":6)"), std::string::npos);
      EXPECT_EQ(room_->superList()->dataList()->front(), me());
      EXPECT_TRUE(room_->superList()->btnSuper()->isHidden());
    }
    EXPECT_EQ(std::dynamic_pointer_cast<InAPPPurchaseViewController>(nav_->topViewController()) != nullptr,
              c.purchase);
    // Takes the recharge screen away again, so the next case starts with the room on top.
    if (c.purchase) nav_->popViewControllerAnimated(false);
    if (c.own.empty()) {
      EXPECT_EQ(room_->ownLines().size(), ownBefore);
    } else {
      ASSERT_EQ(room_->ownLines().size(), ownBefore + 1);
      EXPECT_EQ(room_->ownLines().back(), c.own);
    }
    if (!c.toast.empty()) {
      ASSERT_NE(plat::ui::Toast::current(), nullptr);
      EXPECT_EQ(plat::ui::Toast::current()->text(), c.toast);
    }
  }
  dropCards();

  // Bought elsewhere: the notice for this course's teacher adds the viewer,
  // one for another teacher does nothing.
  room_->superList()->removeUser(me());
  // The "bought" case left the viewer in the strip with the button hidden. Both are undone by
  // hand, or the notice's effect could not be told from what was already there.
  room_->superList()->btnSuper()->setHidden(false);
  Json::Value other(Json::objectValue);
  other["teacher_uid"] = "200002";
  NotificationUtil::postNotification("20008", {}, other);
  // The notice is matched by the teacher's uid: 200002 leaves the button showing, while 200001,
  // the teacher of this course, hides it and puts the viewer in front.
  EXPECT_FALSE(room_->superList()->btnSuper()->isHidden());
  Json::Value mine(Json::objectValue);
  mine["teacher_uid"] = "200001";
  NotificationUtil::postNotification("20008", {}, mine);
  EXPECT_TRUE(room_->superList()->btnSuper()->isHidden());
  EXPECT_EQ(room_->superList()->dataList()->front(), me());
  // Following the teacher tells the group in the same way, as its own kind.
  recorder_.sent.clear();
  room_->onNotice();
  ASSERT_EQ(recorder_.countOf(kLiveMsgSystem), 1u);
  // The line's JSON as sent: no key for the texts it leaves unset.
  const std::string& blob = recorder_.sent[0].second;
  // The text starts after the first zero byte past the type. The search begins at offset 4 because
  // the four bytes of a small number contain zeros themselves.
  const size_t textAt = blob.find('\0', 4) + 1;
  ASSERT_LT(textAt, blob.size());
  // The blob's last byte is left out of the comparison. The match is exact, so an extra key, or
  // the name filled with anything but an empty text, would fail.
  EXPECT_EQ(blob.substr(textAt, blob.size() - textAt - 1),
            R"({"content":")" + LangUtil::fill(LangUtil::langForKey("tesk_im_msg_sys_notice_teacher", "demvo"), {""}) +
                R"(","fromuid":")" + me() + R"(","msgTextType":2,"msgType":2})");
}

TEST_F(WatchLiveChatTest, AGiftGoesToTheGroupAsTheFirstCatalogueGiftWithTheAmountGiven) {
  // The gift manager is shared, so a catalogue loaded by another test would spoil the check
  // without one. It is reset again at the end for the same reason.
  GiftMgr::sharedInstance().resetForTesting();
  openPlaying();
  ASSERT_TRUE(room_->commonChatView());
  recorder_.sent.clear();
  // No catalogue yet: nothing to send.
  room_->giveSucc(500);
  EXPECT_EQ(recorder_.countOf(kLiveMsgGift), 0u);
  testnet::LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
  // Takes just the gift list's route from the local content and leaves the server's other answers
  // as the fixture set them.
  for (const testnet::LocalAnswer& a : content.answers()) {
    if (a.path == "/liveapi/v2/multilive/gift/list") server_.setRoute(a.path, a.route);
  }
  bool loaded = false;
  GiftMgr::sharedInstance().asyncLoadListSucc([&](const GiftMgr::GiftList&) { loaded = true; });
  ASSERT_TRUE(runUntil([&] { return loaded; }));
  ASSERT_TRUE(GiftMgr::sharedInstance().getGiftList() && !GiftMgr::sharedInstance().getGiftList()->empty());
  // Refers to a gift held by the manager's list, so the manager must not be reset or loaded again
  // until the last use of it.
  const GiftModel& first = *GiftMgr::sharedInstance().getGiftList()->front();
  // A reward of 2500 fen: the chat sends the first gift carrying that amount.
  room_->giveSucc(2500);
  ASSERT_EQ(recorder_.countOf(kLiveMsgGift), 1u);
  const std::string& bytes = recorder_.sent.back().second;
  const size_t brace = bytes.find('{');
  ASSERT_NE(brace, std::string::npos);
  const auto sent = GiftModel::initWithDic(plat::json::parse(bytes.substr(brace)).value_or(Json::Value()));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->gift_id, first.gift_id);
  // gift_numbber carries the amount in fen, 2500 here, and not a number of gifts.
  EXPECT_EQ(sent->gift_numbber, 2500);
  ASSERT_FALSE(room_->roomMessages().empty());
  EXPECT_EQ(room_->roomMessages().back().first, kLiveMsgGift);
  GiftMgr::sharedInstance().resetForTesting();
}

TEST_F(WatchLiveChatTest, TheBadgeAndTheViewerCountOpenTheMemberListWithTheGroupsCount) {
  // The room asks the server for the count as its chat comes; that answer
  // is in before the group's count changes.
  answer(kLiveOnlineStudentCountApi, 0, Json::Value(3));
  openPlaying(course(R"({"wb_status":1,"wb_bg_url":""})"));
  // Waits for the server's 3 before setting 7. If the answer came later it would put the count
  // back to 3.
  ASSERT_TRUE(runUntil([&] { return room_->currentGroupMemberNum() == 3; }));
  room_->updateGroupMemberNum(7);
  ASSERT_TRUE(room_->anchorView());
  ASSERT_TRUE(room_->btnLookNumber());
  // The two openers are of different types, so both are handled through their common base. The
  // room owns them, and plain pointers are enough for the loop.
  for (plat::ui::Control* opener : {static_cast<plat::ui::Control*>(room_->anchorView().get()),
                                    static_cast<plat::ui::Control*>(room_->btnLookNumber().get())}) {
    opener->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
    pass(1);
    auto list = std::dynamic_pointer_cast<LiveGroupMembersViewController>(nav_->topViewController());
    ASSERT_TRUE(list) << "the member list over the room";
    EXPECT_EQ(list->memberCount(), 7);
    ASSERT_TRUE(list->view() && list->viewersLabel());
    EXPECT_NE(list->viewersLabel()->text().find('7'), std::string::npos) << list->viewersLabel()->text();
    nav_->popViewControllerAnimated(false);
    pass(0.5);
    // The room must be on top again, or the second opener would be tapped from under the first
    // member list.
    ASSERT_EQ(nav_->topViewController(), room_);
  }
}

}  // namespace watchlivechattest
