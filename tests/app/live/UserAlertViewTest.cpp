// The user card with the IM kit signed in against the loopback IM access
// point and the local application server: the buttons of each kind of card
// (a table), the place and the uncached user, the row's actions and the
// follow, the silence in the room's chat group (success, the already-
// silenced code, another failure, a cancelled dialog, a silence kept across
// a restart), closing by touch, and a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/IMMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/live/LiveGroupMembersViewController.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/UserAlertView.h"
#include "app/ui/BQCustomAlertView.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace useralertviewtest {

using chatsignedintest::kPeer;
using chatsignedintest::kPeerTinyId;
using chatsignedintest::kTinyId;
// One id serves the room id given to LiveMgr, the server's group record and IMMgr's record of
// silenced members, so a silence sent from the card can be looked up on both sides.
constexpr const char* kGroup = "@TGS#live300001";
constexpr const char* kTable = "tobrek";
// The request name under which setGroupError plants a failure; the silence from the card is what
// runs into it.
constexpr const char* kModifyMember = "group_open_svc.modify_group_member_info";

// Expected titles are looked up by key, so a reworded table entry does not break these tests.
std::string text(const char* key) { return LangUtil::langForKey(key, kTable); }

// Fixture for a card over a plain coloured room. The singletons it touches outlive a test, so they
// are reset both before and after each one.
class UserAlertViewTest : public chatsignedintest::ChatSignedInTest {
 protected:
  void SetUp() override {
    ChatSignedInTest::SetUp();
    plat::ui::Toast::resetForTesting();
    UserMgr::sharedInstance().resetForTesting();
    LiveMgr::sharedInstance().resetForTesting();
    // Set after the reset above, so that the reset cannot undo it.
    LiveMgr::sharedInstance().setIm_room_id(kGroup);
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    room_ = std::make_shared<plat::ui::View>(window_->bounds());
    // The picture test computes its dimmed backdrop colour from these three bytes; change them
    // together.
    room_->setBackgroundColor(plat::ui::Color::fromBytes(30, 60, 90));
    window_->addSubview(room_);
  }
  void TearDown() override {
    // The card is reachable through a global, so one left open by a test is closed here. The
    // second that follows lets the closing run while the window still exists.
    if (auto card = UserAlertView::current()) card->cancle();
    Advance(1);
    room_.reset();
    window_.reset();
    LiveMgr::sharedInstance().resetForTesting();
    UserMgr::sharedInstance().resetForTesting();
    plat::ui::Toast::resetForTesting();
    ChatSignedInTest::TearDown();
  }
  // Puts a user into UserMgr's cache. The extra text must be a valid JSON object, as the parse
  // result is taken unchecked. The uid argument replaces any uid in it, while the nickname is
  // filled in when missing.
  void cache(const std::string& uid, const std::string& extra = "{}") {
    Json::Value dic = plat::json::parse(extra).value();
    dic["uid"] = uid;
    if (!dic.isMember("nickname")) dic["nickname"] = "Leo";
    UserMgr::sharedInstance().addUserWithDic(dic);
  }
  // Opens a card whose three callbacks write a word each into heard_, then moves the clock a
  // second so that later checks and touches meet a card that has finished opening. The owner flag
  // chooses between the teacher's and the student's row of buttons.
  std::shared_ptr<UserAlertView> open(const std::string& uid, bool owner) {
    auto card = UserAlertView::init();
    card->setPrivateClick([this] { heard_.push_back("chat"); });
    card->setShowIndex([this] { heard_.push_back("index"); });
    card->setAttentionClick([this] { heard_.push_back("follow"); });
    card->show(uid, owner);
    Advance(1);
    return card;
  }
  // The room's chat group, owned by the signed-in user, with the peer.
  void roomGroup() {
    testnet::GroupRecord group;
    group.type = "ChatRoom";
    group.owner = kTinyId;
    // Members are listed by tiny id, not by the uid the card is opened with. The silences are read
    // back under the same tiny id.
    group.members.push_back({kTinyId, 400, 1, "", 0, {}});
    group.members.push_back({kPeerTinyId, 200, 2, "", 0, {}});
    server.setGroup(kGroup, group);
  }
  // Looks through the window's direct subviews and returns the first dialog, or null when there is
  // none. A dialog nested deeper would not be found.
  std::shared_ptr<BQCustomAlertView> alertOnWindow() const {
    for (const auto& v : window_->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<BQCustomAlertView>(v)) return alert;
    }
    return nullptr;
  }
  // Calls the dialog's handler directly instead of touching a button: index 0 confirms the
  // silence, index 1 cancels it. The dialog is then closed by hand. A failed ASSERT here leaves
  // this helper but not the calling test.
  void answerSilenceDialog(int64_t index) {
    auto alert = alertOnWindow();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(alert->btnClick());
    alert->btnClick()(index);
    alert->close(false);
  }

  // The callbacks in the order they ran. Tests compare the whole list, so an extra or repeated
  // callback fails as well as a missing one.
  std::vector<std::string> heard_;
  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<plat::ui::View> room_;
};

// One row of the table of cards: the first five fields set up the situation, the rest say what the
// card must show.
struct CardCase {
  const char* name;
  bool owner;
  // Becomes notice_status of the cached user; 1 means already followed.
  int notice;
  bool gm;
  bool silencedBefore;
  // Tags and enabled flags run in parallel, in the order of the buttons in the row.
  std::vector<int> tags;
  std::vector<bool> enabled;
  const char* firstTitle;
  const char* silenceTitle;  // nullptr: no silence button
};

// Adds a parameter to the fixture above, so the table shares its set-up while the plain tests stay
// unparameterised.
class UserAlertCardTest : public UserAlertViewTest, public ::testing::WithParamInterface<CardCase> {};

TEST_P(UserAlertCardTest, TheCardShowsTheButtonsOfItsKind) {
  const CardCase& c = GetParam();
  // The number is spliced into JSON text: a notice of 1 gives {"notice_status": 1}.
  cache(kPeer, R"({"notice_status": )" + std::to_string(c.notice) + "}");
  LiveMgr::sharedInstance().setIm_room_is_gm(c.gm);
  if (c.silencedBefore) {
    // The member comes first and the group second, the same pair that isHaveMemberId is asked for
    // later.
    IMMgr::sharedInstance().addMemberId(kPeer, kGroup);
    // A new start: the record is read again from the stored defaults.
    IMMgr::resetForTesting();
  }
  auto card = open(kPeer, c.owner);
  std::vector<int> tags;
  std::vector<bool> enabled;
  for (const auto& b : card->rowButtons()) {
    tags.push_back(static_cast<int>(b->tag()));
    enabled.push_back(b->isEnabled());
  }
  EXPECT_EQ(tags, c.tags);
  EXPECT_EQ(enabled, c.enabled);
  // A missing title becomes an empty string, so it shows up as a failed comparison instead of a
  // bad access.
  EXPECT_EQ(card->rowButtons().front()->titleForState(plat::ui::kControlStateNormal).value_or(""),
            text(c.firstTitle));
  ASSERT_NE(card->reportButton(), nullptr);
  // Cards without a silence button end the test here, because the checks below dereference it.
  if (!c.silenceTitle) {
    EXPECT_EQ(card->silenceButton(), nullptr);
    return;
  }
  ASSERT_NE(card->silenceButton(), nullptr);
  EXPECT_EQ(card->silenceButton()->titleForState(plat::ui::kControlStateNormal).value_or(""), text(c.silenceTitle));
  // A silenced button is still there with its new title but takes no touches. This is a different
  // flag from isEnabled, which the row buttons are checked for.
  EXPECT_EQ(card->silenceButton()->isUserInteractionEnabled(), !c.silencedBefore);
}

// The rows change one condition at a time: owner picks the 2001 to 2003 or the 1001 to 1002
// buttons, a notice of 1 disables the first button and retitles it, gm adds the silence button,
// and an earlier silence changes that button's title. The name ends up in the test's name, so it
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UserAlertCardTest,
    ::testing::Values(
        CardCase{"TeacherFollowedInTheViewersRoom", true, 1, false, false, {2001, 2002, 2003}, {false, true, true},
                 "followed", nullptr},
        CardCase{"TeacherNotFollowed", true, 0, false, false, {2001, 2002, 2003}, {true, true, true}, "following",
                 nullptr},
        CardCase{"StudentInTheViewersRoom", false, 0, false, false, {1001, 1002}, {true, true}, "ontChat", nullptr},
        CardCase{"StudentInTheTeachersRoom", false, 0, true, false, {1001, 1002}, {true, true}, "ontChat",
                 "silence"},
        CardCase{"TeacherCardInTheTeachersRoom", true, 0, true, false, {2001, 2002, 2003}, {true, true, true},
                 "following", "silence"},
        CardCase{"SilencedBeforeARestart", false, 0, true, true, {1001, 1002}, {true, true}, "ontChat",
                 "silenced"}),
    [](const ::testing::TestParamInfo<CardCase>& info) { return std::string(info.param.name); });

TEST_F(UserAlertViewTest, AnUncachedUserShowsThePlaceholderPlace) {
  LiveMgr::sharedInstance().setIm_room_is_gm(false);
  // This uid was never cached and UserMgr was reset in SetUp, so the card has no model to fill
  // itself from.
  auto card = open("9999", true);
  EXPECT_EQ(card->userModel(), nullptr);
  EXPECT_EQ(card->nameLabel()->text(), "");
  EXPECT_TRUE(card->genderImage()->isHidden());
  EXPECT_EQ(card->placeLabel()->text(), text("local_city") + ":" + text("notNow"));
  EXPECT_TRUE(card->rowButtons().front()->isEnabled()) << "the follow of an unknown teacher";
  // A known user with a gender and no place.
  card->cancle();
  Advance(1);
  // There is no vip_status here, hence no badge below; the picture test sets it to 1 and expects
  // one.
  cache(kPeer, R"({"gender": "1", "nickname": "Leo"})");
  auto known = open(kPeer, false);
  EXPECT_EQ(known->nameLabel()->text(), "Leo");
  EXPECT_FALSE(known->genderImage()->isHidden());
  EXPECT_EQ(known->placeLabel()->text(), text("local_city") + ":" + text("notNow"));
  EXPECT_EQ(known->vipBadge(), nullptr);
}

// Both buttons are pressed on a student's card. The callback must have run by the time the press
// returns, whereas the card and its backdrop are given a second to leave the window.
TEST_F(UserAlertViewTest, ChatAndHomeCloseFirstAndRunOnlyTheirCallback) {
  cache(kPeer);
  for (int tag : {UserAlertView::kTagChat, UserAlertView::kTagIndex}) {
    heard_.clear();
    auto card = open(kPeer, false);
    // If no button carried the tag, nothing would be pressed and the comparison below would fail
    // on an empty list.
    for (const auto& b : card->rowButtons()) {
      if (b->tag() == tag) b->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
    }
    EXPECT_EQ(heard_, std::vector<std::string>{tag == UserAlertView::kTagChat ? "chat" : "index"});
    Advance(1);
    EXPECT_EQ(card->superview(), nullptr);
    // The backdrop is checked by itself because the card leaving its parent says nothing about
    // this view.
    EXPECT_EQ(card->mBackgroundView()->superview(), nullptr);
  }
  // Without callbacks the buttons only close the card.
  auto bare = UserAlertView::init();
  // Made without open(), which would set all three callbacks.
  bare->show(kPeer, false);
  Advance(1);
  bare->rowButtons()[0]->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  Advance(1);
  EXPECT_EQ(bare->superview(), nullptr);
}

TEST_F(UserAlertViewTest, TheFollowClosesAtOnceAndMarksTheCachedProfileWithoutANotification) {
  cache(kPeer);
  // The planted answer must be in place before the press that sends the request.
  answer("relation/attention/add", 0, Json::Value());
  std::vector<std::string> posted;
  // The address of the list doubles as the observer's key, which is what removes it again further
  // down.
  NotificationUtil::registerNotification(
      &posted, [&](const plat::Notification& n) { posted.push_back(n.name); }, "ATTENTIONCHANCE");
  auto card = open(kPeer, true);
  card->rowButtons()[0]->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_EQ(heard_, std::vector<std::string>{"follow"}) << "the callback runs before the answer";
  ASSERT_TRUE(PumpUntil([] { return plat::ui::Toast::current() != nullptr; }));
  EXPECT_EQ(plat::ui::Toast::current()->text(), text("followSuccess"));
  EXPECT_EQ(UserMgr::sharedInstance().getUserInfoById(kPeer)->notice_status, 1);
  ASSERT_EQ(requestsTo("relation/attention/add").size(), 1u);
  EXPECT_EQ(requestsTo("relation/attention/add")[0].field("target_uid").value_or(""), kPeer);
  Advance(1);
  EXPECT_EQ(card->superview(), nullptr);
  // Looked at after the extra second, so a notification sent late would be caught too.
  EXPECT_TRUE(posted.empty());
  // The handler holds a reference to a local list, so it must not outlive this test.
  NotificationUtil::removeObserver(&posted);

  // A refusal shows the server's text and leaves the profile as it was.
  cache("7002");
  // Replaces the success planted above. A second user is needed because the first is now marked as
  // followed, and the table shows that such a card's follow button is disabled.
  answer("relation/attention/add", 1, Json::Value(), "no such user");
  // Without this the toast of the first follow could satisfy the wait below before the refusal
  // arrives.
  plat::ui::Toast::resetForTesting();
  auto other = open("7002", true);
  other->rowButtons()[0]->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  ASSERT_TRUE(PumpUntil([] { return plat::ui::Toast::current() != nullptr; }));
  EXPECT_EQ(plat::ui::Toast::current()->text(), "no such user");
  EXPECT_EQ(UserMgr::sharedInstance().getUserInfoById("7002")->notice_status, 0);
}

// Follows a silence through all the places it must reach: the server's group, the notification,
// the button and IMMgr's record. The dialog is cancelled once first, on the same card, to show
// that the button can be used again afterwards.
TEST_F(UserAlertViewTest, SilencingTheMemberHoldsAtTheAccessPoint) {
  signInOrFail();
  roomGroup();
  cache(kPeer);
  LiveMgr::sharedInstance().setIm_room_is_gm(true);
  std::vector<std::string> posted;
  NotificationUtil::registerNotification(
      &posted,
      [&](const plat::Notification& n) {
        // The notification must carry the uid as a string; a payload that does not yield one is
        // recorded as "?" and fails the comparison.
        const auto uid = n.object.as<std::string>();
        posted.push_back(n.name + " " + (uid ? *uid : "?"));
      },
      kUserAlertSilencedNotification);
  auto card = open(kPeer, false);

  // Cancelling the dialog sends nothing.
  card->silenceButton()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  answerSilenceDialog(1);
  // Gives a request sent by mistake time to reach the server; otherwise the empty check below
  // could pass too early.
  Settle();
  EXPECT_TRUE(server.group(kGroup)->silences.empty());
  EXPECT_TRUE(posted.empty());

  card->silenceButton()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  answerSilenceDialog(0);
  ASSERT_TRUE(PumpUntil([&] { return !posted.empty(); }));
  EXPECT_EQ(posted, std::vector<std::string>{std::string("BQNotificationSilenced ") + kPeer});
  const auto group = server.group(kGroup);
  ASSERT_TRUE(group);
  // The server knows the member by tiny id, while the notification above named the uid.
  ASSERT_EQ(group->silences.count(kPeerTinyId), 1u);
  EXPECT_GT(group->silences.at(kPeerTinyId), 0u);
  EXPECT_EQ(card->silenceButton()->titleForState(plat::ui::kControlStateNormal).value_or(""), text("silenced"));
  EXPECT_FALSE(card->silenceButton()->isUserInteractionEnabled());
  // This is the record that the restart row of the table reads back.
  EXPECT_TRUE(IMMgr::sharedInstance().isHaveMemberId(kPeer, kGroup));
  EXPECT_EQ(card->superview() != nullptr, true) << "the silence leaves the card open";
  NotificationUtil::removeObserver(&posted);
}

// The failure that is shown must come first. Once the 10004 case has recorded the peer as
// silenced, a new card would open with an untouchable button, and the checks for an empty list and
// a missing record could not hold.
TEST_F(UserAlertViewTest, AlreadySilencedEndsAsASuccessAndOtherFailuresAreShown) {
  signInOrFail();
  roomGroup();
  cache(kPeer);
  LiveMgr::sharedInstance().setIm_room_is_gm(true);
  std::vector<std::string> posted;
  NotificationUtil::registerNotification(
      &posted, [&](const plat::Notification& n) { posted.push_back(n.name); }, kUserAlertSilencedNotification);

  server.setGroupError(kModifyMember, 10007, "no right");
  auto other = open(kPeer, false);
  other->silenceButton()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  answerSilenceDialog(0);
  ASSERT_TRUE(PumpUntil([] { return plat::ui::Toast::current() != nullptr; }));
  // The text is built from both parts of the planted error: code 10007 and "no right" give
  // "faild:10007,no right".
  EXPECT_EQ(plat::ui::Toast::current()->text(), "faild:10007,no right");
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(other->silenceButton()->titleForState(plat::ui::kControlStateNormal).value_or(""), text("silence"));
  EXPECT_FALSE(IMMgr::sharedInstance().isHaveMemberId(kPeer, kGroup));
  other->cancle();
  Advance(1);


  server.setGroupError(kModifyMember, 10004, "already");
  auto card = open(kPeer, false);
  card->silenceButton()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  answerSilenceDialog(0);
  // Waits for the notification and not for a toast, since the toast of the earlier failure may
  // still be up.
  ASSERT_TRUE(PumpUntil([&] { return !posted.empty(); }));
  EXPECT_EQ(card->silenceButton()->titleForState(plat::ui::kControlStateNormal).value_or(""), text("silenced"));
  EXPECT_TRUE(IMMgr::sharedInstance().isHaveMemberId(kPeer, kGroup));
  NotificationUtil::removeObserver(&posted);
}

// Uses real touches on the window, so it also covers which view receives a tap; sending a control
// event straight to a button would skip that.
TEST_F(UserAlertViewTest, ATouchOnTheBackdropOrThePanelClosesButNotOnAButton) {
  cache(kPeer);
  LiveMgr::sharedInstance().setIm_room_is_gm(true);
  plat::ui::TouchInjector finger(*window_);
  auto card = open(kPeer, false);
  // The silence button opens its dialog and keeps the card.
  const plat::ui::Rect silence =
      card->silenceButton()->convertRectToView(card->silenceButton()->bounds(), window_.get());
  finger.tap({silence.midX(), silence.midY()});
  Advance(1);
  EXPECT_NE(card->superview(), nullptr);
  // A dialog left on the window could take the next tap in place of the panel.
  if (auto alert = alertOnWindow()) alert->close(false);
  // The panel's grey part, away from the buttons.
  const plat::ui::Rect grey = card->greyPart()->convertRectToView(card->greyPart()->bounds(), window_.get());
  // The offset is counted from the grey part's corner, so the point moves with the panel.
  finger.tap({grey.minX() + 10, grey.minY() + 45});
  Advance(1);
  EXPECT_EQ(card->superview(), nullptr);

  auto second = open(kPeer, false);
  // A point in the window's corner, outside the panel, so the backdrop gets the touch.
  finger.tap({5, 5});
  Advance(1);
  EXPECT_EQ(second->superview(), nullptr);
  EXPECT_EQ(UserAlertView::current(), nullptr);
}

TEST_F(UserAlertViewTest, PictureOfTheTeachersCard) {
  cache(kPeer, R"({"nickname": "Daniel", "gender": "1", "user_type": "2", "vip_status": 1})");
  LiveMgr::sharedInstance().setIm_room_is_gm(true);
  auto card = open(kPeer, true);
  ASSERT_NE(card->vipBadge(), nullptr);
  auto image = plat::ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(image);
  // Writing the picture to disk is optional; the checks use the image in memory and do not need
  // the variable.
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    plat::ui::writeSnapshot(*window_, std::string(dir) + "/live_user_card.png", 1);
  }
  // Turns colour parts from 0 to 1 into bytes. Adding 0.5 rounds to the nearest: a part stored as
  // 17.99 of 255 gives 18, where plain truncation would give 17. With black at 0.4 the room keeps
  // 0.6 of its colour, so 30, 60, 90 become 18, 36, 54.
  auto rgb = [&](double x, double y) {
    const plat::ui::Color c = image->pixelAt(static_cast<int>(x), static_cast<int>(y));
    return std::vector<int>{static_cast<int>(c.red * 255 + 0.5), static_cast<int>(c.green * 255 + 0.5),
                            static_cast<int>(c.blue * 255 + 0.5)};
  };
  // The room dimmed by the backdrop (black at 0.4 over 30, 60, 90).
  EXPECT_EQ(rgb(5, 5), (std::vector<int>{18, 36, 54}));
  const plat::ui::Rect grey = card->greyPart()->convertRectToView(card->greyPart()->bounds(), window_.get());
  EXPECT_EQ(rgb(grey.minX() + 8, grey.minY() + 40), (std::vector<int>{0xf2, 0xf2, 0xf2}));
  // The thin orange line above the grey part.
  EXPECT_EQ(rgb(grey.minX() + 60, grey.minY() - 2), (std::vector<int>{0xF2, 0xAD, 0x23}));
  // The button row is white.
  const auto& first = card->rowButtons().front();
  const plat::ui::Rect row = first->convertRectToView(first->bounds(), window_.get());
  // Taken near the button's lower left corner to stay clear of its title.
  EXPECT_EQ(rgb(row.minX() + 3, row.maxY() - 3), (std::vector<int>{255, 255, 255}));
}

// ---- The list, the card and the silence on the screen ----

// The first button in the tree whose title is `title`.
plat::ui::Button* buttonTitled(plat::ui::View& root, const std::string& title) {
  // The root itself is tested before its children, so a matching parent wins over a match inside
  // it.
  if (auto* b = dynamic_cast<plat::ui::Button*>(&root)) {
    if (b->titleForState(plat::ui::kControlStateNormal).value_or("") == title) return b;
  }
  // Depth first, in subview order. The result is a plain pointer into the tree and is valid only
  // while the tree keeps that button.
  for (const auto& v : root.subviews()) {
    if (auto* found = buttonTitled(*v, title)) return found;
  }
  return nullptr;
}

// The whole path by touch: the list is loaded from the server, a row opens the card, the card
// opens the dialog, and the dialog's ok silences the member.
TEST_F(UserAlertViewTest, TheManagersListOpensACardWhoseSilenceHoldsAtTheAccessPoint) {
  signInOrFail();
  roomGroup();
  cache(kPeer, R"({"nickname": "Leo", "gender": "1"})");
  cache("5002", R"({"nickname": "Ana"})");
  LiveMgr::sharedInstance().setIm_room_is_gm(true);
  Json::Value page(Json::arrayValue);
  // The peer is listed first, so the row tapped below, row 0, must open the peer's card.
  for (const auto& [uid, time] : std::vector<std::pair<std::string, int>>{{kPeer, 30}, {"5002", 20}}) {
    Json::Value e(Json::objectValue);
    e["uid"] = uid;
    e["create_time"] = time;
    page.append(e);
  }
  // Planted before the screen exists, because the screen asks for the list once it is loaded.
  answer("v2/multilive/course/onlineStudentList", 0, page);
  auto course = std::make_shared<LiveModel>();
  course->course_id = "300001";
  course->teacher_uid = 200001;
  // The list screen alone on the window, as pushed over the room.
  room_->removeFromSuperview();
  auto screen = LiveGroupMembersViewController::initWithLiveModel(course, 2);
  auto nav = plat::ui::NavigationController::withRootViewController(screen);
  window_->setRootViewController(nav);
  ASSERT_NE(screen->view(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return screen->datalist().size() == 2; }));
  Advance(1);
  // Brings the layout up to date before the picture is taken and the row's rectangle is read for
  // the tap.
  window_->layoutIfNeeded();
  // Taken before the card opens, to compare the same point with and without the backdrop.
  auto list = plat::ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(list);

  plat::ui::TouchInjector finger(*window_);
  const plat::ui::Rect row =
      screen->mTableView()->convertRectToView(screen->mTableView()->rectForRowAtIndexPath({0, 0}), window_.get());
  finger.tap({row.midX(), row.midY()});
  Advance(1);
  // The list made this card itself, so the test picks it up through the global; open() and its
  // callbacks are not involved.
  auto card = UserAlertView::current();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->uid(), kPeer);
  ASSERT_NE(card->silenceButton(), nullptr) << "the room's manager silences";
  auto withCard = plat::ui::snapshotImage(*window_, 1);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    plat::ui::writeSnapshot(*window_, std::string(dir) + "/live_members_silence_card.png", 1);
  }
  auto rgb = [](const plat::ui::Image& image, double x, double y) {
    const plat::ui::Color c = image.pixelAt(static_cast<int>(x), static_cast<int>(y));
    return std::vector<int>{static_cast<int>(c.red * 255 + 0.5), static_cast<int>(c.green * 255 + 0.5),
                            static_cast<int>(c.blue * 255 + 0.5)};
  };
  // The white header over the list, dimmed once the card is up.
  const plat::ui::Rect ring = screen->ring()->convertRectToView(screen->ring()->bounds(), window_.get());
  EXPECT_EQ(rgb(*list, 10, ring.midY()), (std::vector<int>{255, 255, 255}));
  // White under black at 0.4 keeps 0.6 of 255, which is 153.
  EXPECT_EQ(rgb(*withCard, 10, ring.midY()), (std::vector<int>{153, 153, 153}));
  const plat::ui::Rect grey = card->greyPart()->convertRectToView(card->greyPart()->bounds(), window_.get());
  EXPECT_EQ(rgb(*withCard, grey.minX() + 8, grey.minY() + 40), (std::vector<int>{0xf2, 0xf2, 0xf2}));

  // Silence, then the dialog's ok, by touch.
  const plat::ui::Rect silence =
      card->silenceButton()->convertRectToView(card->silenceButton()->bounds(), window_.get());
  finger.tap({silence.midX(), silence.midY()});
  Advance(1);
  auto alert = alertOnWindow();
  ASSERT_NE(alert, nullptr);
  // Found by its title so that it can be tapped, which also proves that the dialog's own button is
  // wired to the silence.
  plat::ui::Button* ok = buttonTitled(*alert, text("ok"));
  ASSERT_NE(ok, nullptr);
  const plat::ui::Rect okRect = ok->convertRectToView(ok->bounds(), window_.get());
  finger.tap({okRect.midX(), okRect.midY()});
  // Two waits are needed: the server records the silence first, and the card changes its button
  // only after the answer has come back.
  ASSERT_TRUE(PumpUntil([&] {
    const auto group = server.group(kGroup);
    return group && group->silences.count(kPeerTinyId) == 1;
  }));
  EXPECT_GT(server.group(kGroup)->silences.at(kPeerTinyId), 0u);
  ASSERT_TRUE(PumpUntil([&] { return !card->silenceButton()->isUserInteractionEnabled(); }));
  EXPECT_EQ(card->silenceButton()->titleForState(plat::ui::kControlStateNormal).value_or(""), text("silenced"));
  card->cancle();
  Advance(1);
}

}  // namespace useralertviewtest
