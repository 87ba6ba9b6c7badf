// The live room's small views on the manual clock: the teacher's menu (its
// place and buttons, the whiteboard and clear-screen buttons' rests), the
// super-student strip (its list is the caller's, moves and removals, the
// bare strip, a late profile answer), the anchor card against the local server's accounts (own
// card, follow state, nickname widths, follow changes from elsewhere, the
// pulse, the keyboard, a picture) and the coins overlay's timed steps.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/home/follow/FollowMgr.h"
#include "app/live/BQGedCoinsView.h"
#include "app/live/LiveAnchorView.h"
#include "app/live/LiveMenuView.h"
#include "app/live/LiveSuperStudentCollectionViewCell.h"
#include "app/live/LiveSuperStudentListView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/WorkQueue.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/live/LiveTestSupport.h"

namespace liveperipherytest {

using plat::ui::Rect;

// Checks small live room views in the test window by touching them, posting notifications or
// calling them directly, then reading frames, flags and callback counts. Views that load a profile
// are awaited with runUntil(), while slides, rests and timed steps are crossed with pass(), often
// stopping just before and just after a limit. openMenu() and card() build a view in its usual
// starting state; tests that need another order of set-up build theirs directly. Frames are
// compared with sums of neighbouring frames, so the checks hold whatever the screen or text width.
class LivePeripheryTest : public livetest::LiveTest {
 protected:
  // The finger needs the window that the base set-up provides.
  void SetUp() override {
    LiveTest::SetUp();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
  }
  void TearDown() override {
    // Timed steps still waiting end on this test's clock.
    pass(5);
    finger_.reset();
    LiveTest::TearDown();
  }
  // Lets `seconds` of the manual clock pass and waits until the delayed
  // calls that fell due ran on the main loop.
  std::shared_ptr<LiveMenuView> openMenu() {
    auto menu = LiveMenuView::loadFromInterfaceFile();
    EXPECT_NE(menu, nullptr);
    if (!menu) return nullptr;
    // The callbacks write to the fixture's counters. The switch's callback stores the state of the
    // button it is given, so closes_ holds both the number of flips and the state after each.
    menu->showWithSketchpad([this] { ++sketchpads_; }, [this] { ++letters_; },
                            [this](plat::ui::Button& b) { closes_.push_back(b.isSelected()); });
    window_->addSubview(menu);
    return menu;
  }
  // Returns a card whose profile has arrived, which callers rely on when they copy *mUser(). If
  // the profile does not come, the failure is recorded here but the card is still returned. The
  // card is not unhidden: a viewer's card stays hidden until a test shows it.
  std::shared_ptr<LiveAnchorView> card(const std::string& uid) {
    auto anchor = LiveAnchorView::loadFromInterfaceFile();
    EXPECT_NE(anchor, nullptr);
    if (!anchor) return nullptr;
    window_->addSubview(anchor);
    anchor->setData(std::stoll(uid));
    EXPECT_TRUE(runUntil([&] { return anchor->mUser() != nullptr; }));
    return anchor;
  }

  std::unique_ptr<plat::ui::TouchInjector> finger_;
  int sketchpads_ = 0;
  int letters_ = 0;
  std::vector<bool> closes_;
};

// ---- The teacher's menu ----

TEST_F(LivePeripheryTest, TheMenuSitsAtTheBottomRightWithItsThreeButtonsByTag) {
  auto menu = openMenu();
  ASSERT_NE(menu, nullptr);
  const Rect screen = plat::ui::Screen::mainScreen().bounds();
  // The box touches the right and bottom edges: 90 wide and 207 high, placed exactly that far from
  // the corner.
  EXPECT_EQ(menu->frame(), (Rect{{screen.width() - 90, screen.height() - 207}, {90, 207}}));
  ASSERT_NE(menu->btnSketchpad(), nullptr);
  ASSERT_NE(menu->btnPrivateLetter(), nullptr);
  ASSERT_NE(menu->btnClose(), nullptr);
  EXPECT_EQ(menu->btnSketchpad()->tag(), 1002);
  EXPECT_EQ(menu->btnPrivateLetter()->tag(), 1005);
  EXPECT_EQ(menu->btnClose()->tag(), 1006);
  EXPECT_TRUE(menu->viewEnabled());
  ASSERT_TRUE(finger_->tapView(*menu->btnPrivateLetter()));
  EXPECT_EQ(letters_, 1);
  // A touch on the box between the buttons falls through it.
  const plat::ui::Point gap = menu->convertPointToView({5, 5}, nullptr);
  // The point {5, 5} is in the menu's own coordinates and is converted to the window's first,
  // because viewAt() looks from the window. The box itself must not be what is found there, or it
  // would block the views behind it.
  EXPECT_NE(finger_->viewAt(gap), menu.get());
  menu->cancleView();
  // Closing the menu also clears this flag, which was true while it was open.
  EXPECT_FALSE(menu->viewEnabled());
}

// The whiteboard taps fall at 0, 1.4 and 1.6 s, the switch taps at 0, 0.4 and 0.6 s after its
// first. Each middle tap is ignored and each last one works, so an ignored tap does not prolong
// the rest: counted from the middle taps, the rests would last until 2.9 s and 0.9 s and swallow
// the last ones too.
TEST_F(LivePeripheryTest, TheWhiteboardButtonRestsOneAndAHalfSecondsTheSwitchHalfASecond) {
  auto menu = openMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(finger_->tapView(*menu->btnSketchpad()));
  pass(1.4);
  finger_->tapView(*menu->btnSketchpad());
  EXPECT_EQ(sketchpads_, 1) << "twice within 1.5 s";
  pass(0.2);
  ASSERT_TRUE(finger_->tapView(*menu->btnSketchpad()));
  EXPECT_EQ(sketchpads_, 2) << "after the rest";

  ASSERT_TRUE(finger_->tapView(*menu->btnClose()));
  pass(0.4);
  finger_->tapView(*menu->btnClose());
  // The button flips before its callback runs, so the first entry is already true.
  EXPECT_EQ(closes_, (std::vector<bool>{true})) << "flipped once, the block sees the cleared state";
  EXPECT_TRUE(menu->btnClose()->isSelected());
  pass(0.2);
  ASSERT_TRUE(finger_->tapView(*menu->btnClose()));
  EXPECT_EQ(closes_, (std::vector<bool>{true, false}));
}

TEST_F(LivePeripheryTest, HidingTheMenuTurnsAndFadesTwoButtonsTheSwitchStays) {
  auto menu = openMenu();
  ASSERT_NE(menu, nullptr);
  menu->toggleAnima(true);
  pass(0.5);
  // The switch is not in this list because it must stay visible: it is the way back from the
  // cleared screen.
  for (auto* b : {menu->btnSketchpad().get(), menu->btnPrivateLetter().get()}) {
    EXPECT_TRUE(b->isHidden());
    EXPECT_EQ(b->alpha(), 0);
  }
  EXPECT_FALSE(menu->btnClose()->isHidden());
  menu->toggleAnima(false);
  pass(0.5);
  for (auto* b : {menu->btnSketchpad().get(), menu->btnPrivateLetter().get()}) {
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(b->alpha(), 1);
    // Hiding turns the buttons as well as fading them, so showing them has to undo the transform
    // too.
    EXPECT_EQ(b->transform(), plat::ui::AffineTransform::identity());
  }
}

// ---- The super-student strip ----

TEST_F(LivePeripheryTest, TheStripKeepsTheCallersListMovesPresentIdsToTheFrontAndIgnoresAbsentOnes) {
  // The vector is shared, not copied: the strip changes the caller's own list, and the checks on
  // *users below read those changes without asking the strip.
  auto users = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"100001", "200001", "300"});
  auto strip = LiveSuperStudentListView::initWithFrame({{10, 100}, {300, 32}}, users);
  window_->addSubview(strip);
  EXPECT_EQ(strip->dataList(), users);
  EXPECT_EQ(strip->btnSuper()->frame(), (Rect{{0, 0}, {32, 32}}));
  // The list starts at 40, the 32-point button plus a gap of 8. Its width is 300 - 32 - 12 = 256,
  // so it ends at 296, 4 points before the strip's edge.
  EXPECT_EQ(strip->listView()->frame(), (Rect{{40, 0}, {300 - 32 - 12, 32}}));
  // An id already present is moved and not added again, so the list keeps three entries.
  strip->addUser("300");
  EXPECT_EQ(*users, (std::vector<std::string>{"300", "100001", "200001"})) << "the caller sees the move";
  strip->removeUser("999");
  EXPECT_EQ(*users, (std::vector<std::string>{"300", "100001", "200001"}));
  strip->removeUser("100001");
  EXPECT_EQ(*users, (std::vector<std::string>{"300", "200001"}));
  strip->listView()->layoutIfNeeded();
  // Three ids less the one removed; the removal of the absent "999" took nothing away.
  EXPECT_EQ(strip->listView()->numberOfItemsInSection(0), 2);
  // Side by side, 8 points apart.
  EXPECT_EQ(strip->listView()->frameForItemAtIndexPath({0, 1}), (Rect{{40, 0}, {32, 32}}));

  strip->hideBtnSuper();
  EXPECT_TRUE(strip->btnSuper()->isHidden());
  // Without the button the list begins at 0 and is 300 - 12 = 288 wide. The later updateFrame() on
  // the bare strip leaves 20 points instead, giving 200 - 20 = 180.
  EXPECT_EQ(strip->listView()->frame(), (Rect{{0, 0}, {300 - 12, 32}}));
  strip->updateFrame({{10, 100}, {200, 32}});
  EXPECT_EQ(strip->listView()->frame(), (Rect{{0, 0}, {200 - 20, 32}}));
}

TEST_F(LivePeripheryTest, ANilListGivesAnEmptyStripThatAddUserFills) {
  auto strip = LiveSuperStudentListView::initWithFrame({{0, 0}, {300, 32}}, nullptr);
  window_->addSubview(strip);
  // Given no list, the strip makes one of its own, so addUser() has something to fill.
  ASSERT_NE(strip->dataList(), nullptr);
  EXPECT_TRUE(strip->dataList()->empty());
  // The list goes from {200001} to {100001, 200001} and then to {200001, 100001}: new ids enter at
  // the front, and the third call moves the existing id there without doubling it.
  strip->addUser("200001");
  strip->addUser("100001");
  strip->addUser("200001");
  EXPECT_EQ(*strip->dataList(), (std::vector<std::string>{"200001", "100001"}));
  strip->listView()->layoutIfNeeded();
  ASSERT_EQ(strip->listView()->numberOfItemsInSection(0), 2);
  // A user not known yet is asked for; the cell gets the loaded id.
  auto cell = std::dynamic_pointer_cast<LiveSuperStudentCollectionViewCell>(
      strip->listView()->cellForItemAtIndexPath({0, 0}));
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(runUntil([&] { return cell->content() == "200001"; }));
}

TEST_F(LivePeripheryTest, ALateProfileAnswerLeavesACellThatNowShowsAnotherEntry) {
  // The first profile asked for comes late; the list changes meanwhile.
  std::atomic<int> slowAsked{0};
  testnet::Route profile;
  profile.handler = [&slowAsked](const testnet::RecordedRequest& r) {
    const std::string uid = r.field("target_uid").value_or("");
    Json::Value user(Json::objectValue);
    user["uid"] = uid;
    user["nickname"] = "user " + uid;
    auto answer = testnet::Answer::envelope(0, "", user);
    // The test on the id comes first, so other users do not raise the counter. The increment
    // yields the old value: the first request for 200001 sees 0 and gets the delay, a second one
    // sees 1 and is answered at once.
    if (uid == "200001" && slowAsked++ == 0) answer.delay = std::chrono::milliseconds(400);
    return answer;
  };
  // The route must be in place before the strip asks for its first profile.
  server_.setRoute("/liveapi/account/info/getBasic", profile);
  auto strip = LiveSuperStudentListView::initWithFrame({{0, 0}, {300, 32}}, nullptr);
  window_->addSubview(strip);
  strip->addUser("200001");
  strip->listView()->layoutIfNeeded();
  const auto first = std::dynamic_pointer_cast<LiveSuperStudentCollectionViewCell>(
      strip->listView()->cellForItemAtIndexPath({0, 0}));
  ASSERT_NE(first, nullptr);
  // The slow request must have reached the server before the list changes; otherwise the request
  // made after the change might be the one delayed and the race would not occur.
  ASSERT_TRUE(runUntil([&] { return slowAsked.load() == 1; }));
  // The new id takes row 0 and pushes 200001 to row 1, whose profile is then asked for a second
  // time while the first answer is still held back.
  strip->addUser("100001");
  strip->listView()->layoutIfNeeded();
  auto at = [&](int row) {
    return std::dynamic_pointer_cast<LiveSuperStudentCollectionViewCell>(
        strip->listView()->cellForItemAtIndexPath(plat::ui::IndexPath::forRow(row, 0)));
  };
  ASSERT_NE(at(0), nullptr);
  ASSERT_NE(at(1), nullptr);
  // The cell that sent the slow request must be in use again for one of the two rows. Were it
  // dropped, the late answer would have no reused cell to spoil and the test would prove nothing.
  ASSERT_TRUE(first == at(0) || first == at(1));
  // The quick answers are in.
  ASSERT_TRUE(runUntil(
      [&] { return slowAsked.load() == 2 && at(0)->content() == "100001" && at(1)->content() == "200001"; }));
  // The late answer (400 ms after it was asked for) comes within 0.6 s.
  EXPECT_FALSE(runUntil([&] { return at(0)->content() != "100001"; }, 0.6)) << "the late answer took a reused cell";
  // The wait above succeeds by running out: its 0.6 s exceed the 400 ms delay, and row 0 kept its
  // content throughout. The late answer is for the id of row 1, so this row reads the same with or
  // without it.
  EXPECT_EQ(at(1)->content(), "200001");
}

TEST_F(LivePeripheryTest, TheStripSlidesOutToTheRightAndBackToWhereItWas) {
  auto strip = LiveSuperStudentListView::initWithFrame({{40, 100}, {200, 32}}, nullptr);
  window_->addSubview(strip);
  strip->toggleAnima(true);
  EXPECT_TRUE(strip->isAnimaing());
  // The x to return to is stored when the slide begins. By its end the frame is at the screen's
  // right edge and no longer knows where it was.
  EXPECT_EQ(strip->tmpX(), 40);
  pass(0.5);
  EXPECT_FALSE(strip->isAnimaing());
  EXPECT_EQ(strip->frame().origin.x, plat::ui::Screen::mainScreen().bounds().width());
  EXPECT_EQ(strip->alpha(), 0);
  strip->toggleAnima(false);
  pass(0.5);
  EXPECT_EQ(strip->frame().origin.x, 40);
  EXPECT_EQ(strip->alpha(), 1);
}

// ---- The anchor card ----

TEST_F(LivePeripheryTest, TheTeachersOwnCardHasNoFollowButtonAndShowsItself) {
  // The sign-in comes before the card is filled, since whether the card is the user's own decides
  // about the follow button and about showing itself.
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  auto anchor = card(moneytest::kTeacherUid);
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->labLive()->text(), "Dan");
  EXPECT_TRUE(anchor->btnAddbg()->isHidden());
  EXPECT_FALSE(anchor->isHidden());
  // With no follow button, the card ends where the nickname panel ends, so no empty strip remains
  // beside it.
  EXPECT_NEAR(anchor->frame().width(), anchor->imgTopBg()->frame().maxX(), 1e-9);
}

TEST_F(LivePeripheryTest, AViewersCardWaitsForTheRoomAndOffersTheFollowUnlessFollowing) {
  auto anchor = card(moneytest::kTeacherUid);
  ASSERT_NE(anchor, nullptr);
  EXPECT_TRUE(anchor->isHidden()) << "the room shows it";
  EXPECT_FALSE(anchor->btnAddbg()->isHidden());
  EXPECT_NEAR(anchor->frame().width(), anchor->btnAddbg()->frame().maxX(), 1e-9);
  // Ten points separate the panel from the follow button, and the card above ends exactly at the
  // button's right edge.
  EXPECT_NEAR(anchor->btnAddbg()->frame().origin.x, anchor->imgTopBg()->frame().maxX() + 10, 1e-9);
  EXPECT_EQ(anchor->btnAdd301()->currentTitle(), "+Follow");
  // This button carries the title but takes no touches itself; the follow test further down taps
  // btnAdd() instead.
  EXPECT_FALSE(anchor->btnAdd301()->isUserInteractionEnabled());

  // A copy is changed, so the card's present user keeps its state and the difference arrives
  // through setInfo() alone.
  auto following = std::make_shared<UserModel>(*anchor->mUser());
  following->notice_status = 1;
  anchor->setInfo(following);
  EXPECT_TRUE(anchor->btnAddbg()->isHidden());
}

TEST_F(LivePeripheryTest, NicknameWidthsStopAtOneHundredAndTwentyPoints) {
  auto anchor = card(moneytest::kTeacherUid);
  ASSERT_NE(anchor, nullptr);
  plat::ui::Label& nick = *anchor->labLive();
  ASSERT_EQ(nick.frame().origin.x, 50);
  struct Case {
    double textWidth;
    bool capped;  // the label then takes 120 points
  };
  // A name about 60 points wide keeps its width, and the panel becomes 50 + 60 + 10 = 120. One
  // about 80 wide gets the full 120 for its label, so the panel becomes 50 + 120 + 10 = 180.
  for (const Case& c : {Case{60, false}, Case{80, true}}) {
    SCOPED_TRACE(c.textWidth);
    const std::string name = "Daniela";
    // A font size that makes the name about that wide (shaped advances
    // keep to 1/1024 of a point, so the width is not exactly proportional).
    const double base = plat::ui::Font::systemFontOfSize(10).widthOfText(name);
    // Text width grows nearly in step with font size. If the name were 40 points wide at size 10,
    // a wanted 60 would give size 15. The font must be set before setInfo(), which measures the
    // name with the label's font.
    nick.setFont(plat::ui::Font::systemFontOfSize(10 * c.textWidth / base));
    const double measured = nick.font().widthOfText(name);
    ASSERT_NEAR(measured, c.textWidth, 0.01);
    auto user = std::make_shared<UserModel>(*anchor->mUser());
    user->nickname = name;
    anchor->setInfo(user);
    EXPECT_NEAR(nick.frame().width(), c.capped ? 120 : measured, 1e-6);
    EXPECT_NEAR(anchor->imgTopBg()->frame().width(), nick.frame().maxX() + 10, 1e-6);
  }
  // A count panel wider than the nickname panel widens it.
  auto user = std::make_shared<UserModel>(*anchor->mUser());
  user->nickname = "D";
  nick.setFont(plat::ui::Font::systemFontOfSize(13));
  anchor->setInfo(user);
  anchor->setNum(123456789);
  EXPECT_EQ(anchor->labNum()->text(), "123456789 watching");
  // Makes sure that this case really applies: if the one-letter name still gave the wider panel,
  // the next check would be about the wrong rule.
  ASSERT_GT(anchor->imgWhite()->frame().width(), nick.frame().maxX() + 10);
  EXPECT_NEAR(anchor->imgTopBg()->frame().width(), anchor->imgWhite()->frame().width() + 10, 1e-6);
  // The count label holds its whole text, on its panel, short or long.
  for (int64_t count : {12, 123456789}) {
    // The long count is already shown, so 12 makes the label shrink and the second round makes it
    // grow again; a width left over from the previous count would be caught in the growing step.
    anchor->setNum(count);
    const auto& num = *anchor->labNum();
    EXPECT_GE(num.frame().width(), num.font().widthOfText(num.text())) << num.text();
    EXPECT_LE(num.frame().maxX(), anchor->imgWhite()->frame().maxX()) << num.text();
  }
}

TEST_F(LivePeripheryTest, FollowChangesMadeElsewhereMoveOnlyThisUsersButton) {
  // The cases build on each other, starting from a visible button. Each message for the other
  // user, 424242, asks for the opposite of what the card shows at that moment: "0" while the
  // button is hidden, "1" while it is visible. A card that did not compare the id would therefore
  // fail on the second and fourth cases.
  auto anchor = card(moneytest::kTeacherUid);
  ASSERT_NE(anchor, nullptr);
  struct Case {
    std::string target;
    std::string content;
    bool hiddenAfter;
  };
  const std::vector<Case> cases = {{moneytest::kTeacherUid, "1", true},
                                   {"424242", "0", true},
                                   {moneytest::kTeacherUid, "0", false},
                                   {"424242", "1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " " + c.content);
    Json::Value change(Json::objectValue);
    change["target_uid"] = c.target;
    change["content"] = c.content;
    NotificationUtil::postNotification(kAttentionChangeNotification, plat::NotificationObject::make(change));
    // Checked directly after posting, with no wait: the card must react within the post call
    // itself.
    EXPECT_EQ(anchor->btnAddbg()->isHidden(), c.hiddenAfter);
    EXPECT_NEAR(anchor->frame().width(),
                c.hiddenAfter ? anchor->imgTopBg()->frame().maxX() : anchor->btnAddbg()->frame().maxX(), 1e-9);
  }
}

TEST_F(LivePeripheryTest, FollowingFromTheCardTellsTheDelegateAFailureOffersTheButtonAgain) {
  // Counts both delegate calls, so the test can tell a finished profile from a successful follow.
  struct Heard : LiveAnchorViewDelegate {
    int notices = 0;
    int shown = 0;
    void onNotice() override { ++notices; }
    void setInfoComplete() override { ++shown; }
  };
  auto heard = std::make_shared<Heard>();
  // Built here and not through card(), because the delegate must be set before setData() starts
  // the load; set later, it could miss the completion this test waits for.
  auto anchor = LiveAnchorView::loadFromInterfaceFile();
  ASSERT_NE(anchor, nullptr);
  anchor->setDelegate(heard);
  window_->addSubview(anchor);
  // A viewer's card does not show itself, and the finger tap further down needs it visible.
  anchor->setHidden(false);
  anchor->setData(std::stoll(moneytest::kTeacherUid));
  ASSERT_TRUE(runUntil([&] { return heard->shown == 1; }));

  // A code other than 0 is a refusal. The button is disabled while the request runs, and its
  // coming back is the sign that the answer was handled; the delegate must then have heard
  // nothing.
  answer("relation/attention/add", 1);
  anchor->btnAddClick(*anchor->btnAdd());
  EXPECT_FALSE(anchor->btnAdd()->isEnabled()) << "one follow at a time";
  ASSERT_TRUE(runUntil([&] { return anchor->btnAdd()->isEnabled(); }));
  EXPECT_FALSE(anchor->btnAddbg()->isHidden());
  EXPECT_EQ(heard->notices, 0);

  answer("relation/attention/add", 0);
  // This time through a real touch, which also shows that the button is usable again after the
  // failure.
  ASSERT_TRUE(finger_->tapView(*anchor->btnAdd()));
  ASSERT_TRUE(runUntil([&] { return heard->notices == 1; }));
  EXPECT_TRUE(anchor->btnAddbg()->isHidden());
  EXPECT_TRUE(anchor->btnAdd()->isEnabled());
  EXPECT_NEAR(anchor->frame().width(), anchor->imgTopBg()->frame().maxX(), 1e-9);
  // Both attempts are on record, and the last is the successful one.
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/relation/attention/add").back(), "target_uid"), moneytest::kTeacherUid);
}

TEST_F(LivePeripheryTest, TheFollowFacePulsesFiveTimesInFourSecondsThenRests) {
  auto anchor = card(moneytest::kTeacherUid);
  ASSERT_NE(anchor, nullptr);
  plat::ui::View& face = *anchor->btnAddbg201();
  const auto scaled = plat::ui::AffineTransform::makeScale(1.05, 1.05);
  anchor->starAnimate();
  int pulses = 0;
  bool wasScaled = false;
  // Takes 61 samples 0.1 s apart, the first before any time has passed, and so watches about 6 s.
  // That is well beyond the 4 s of pulsing and would reveal a pulse that comes too late.
  for (int tenth = 0; tenth <= 60; ++tenth) {
    const bool isScaled = face.transform() == scaled;
    // Counts the change from unscaled to scaled, so a pulse that spans several samples counts
    // once.
    if (isScaled && !wasScaled) {
      ++pulses;
      EXPECT_NEAR(face.alpha(), 0.6, 1e-9);
      EXPECT_LT(tenth, 40) << "every pulse starts within the 4 s";
    }
    wasScaled = isScaled;
    plat::MainLoop::main().runFor(plat::millis(100));
  }
  EXPECT_EQ(pulses, 5);
  EXPECT_EQ(anchor->animateCount(), 5);
  // The last pulse must undo its scale and its fade; otherwise the face would stay 5 % larger and
  // at alpha 0.6.
  EXPECT_EQ(face.transform(), plat::ui::AffineTransform::identity());
  EXPECT_EQ(face.alpha(), 1);
}

TEST_F(LivePeripheryTest, TheCardLeavesUpwardForTheKeyboardAndLeftwardWhenHidden) {
  auto anchor = card(moneytest::kTeacherUid);
  ASSERT_NE(anchor, nullptr);
  NotificationUtil::postNotification(plat::ui::kKeyboardWillShowNotification);
  pass(0.2);
  // For the keyboard y alone changes. The x is checked as well, because hiding moves the card
  // along the other axis and the two must not mix.
  EXPECT_EQ(anchor->frame().origin.y, -100);
  EXPECT_EQ(anchor->frame().origin.x, 0);
  NotificationUtil::postNotification(plat::ui::kKeyboardWillHideNotification);
  pass(0.2);
  EXPECT_EQ(anchor->frame().origin.y, 0);

  anchor->toggleAnima(true);
  pass(0.5);
  // An x of minus its own width puts the card's right edge at 0, just outside the screen.
  EXPECT_NEAR(anchor->frame().origin.x, -anchor->frame().width(), 1e-9);
  EXPECT_EQ(anchor->alpha(), 0);
  anchor->toggleAnima(false);
  pass(0.5);
  EXPECT_EQ(anchor->frame().origin.x, 0);
  EXPECT_EQ(anchor->alpha(), 1);
}

TEST_F(LivePeripheryTest, PictureOfASeededTeachersCard) {
  auto anchor = card(moneytest::kTeacherUid);
  ASSERT_NE(anchor, nullptr);
  anchor->setNum(36);
  anchor->setHidden(false);
  // Moves the card away from the window's corner and keeps its size, which depends on the measured
  // texts.
  anchor->setFrame({{20, 40}, anchor->frame().size});
  auto picture = apptest::drawn(*window_, "live_anchor_card");
  ASSERT_NE(picture, nullptr);
  // The orange card, right of the nickname panel above the follow button.
  const plat::ui::Color card =
      apptest::pixelOfView(*picture, *anchor, {anchor->imgTopBg()->frame().maxX() + 4, 3});
  EXPECT_TRUE(apptest::nearColour(card, 0xff6600)) << apptest::describeColour(card);
  // The avatar's placeholder and the greyed follow face are not the card.
  for (const plat::ui::View* part : std::vector<const plat::ui::View*>{anchor->imgAvatar(), anchor->btnAddbg201()}) {
    // The centres of these two parts would show orange if a part were missing or transparent, as
    // the card would shine through.
    const plat::ui::Color c = apptest::centreOfView(*picture, *part);
    EXPECT_FALSE(apptest::nearColour(c, 0xff6600)) << apptest::describeColour(c);
  }
  // The nickname's white text lies on the card.
  bool white = false;
  const plat::ui::Label& nick = *anchor->labLive();
  // Walks along the middle of the label in half-point steps until a white pixel turns up. The
  // strokes are thin and their places depend on the font, so no fixed point would do; the
  // tolerance of 0.2 admits softened edges.
  for (double x = 1; x < nick.frame().width() && !white; x += 0.5) {
    white = apptest::nearColour(apptest::pixelOfView(*picture, nick, {x, nick.frame().height() / 2}), 0xffffff, 0.2);
  }
  EXPECT_TRUE(white);
}

// ---- The coins overlay ----

TEST_F(LivePeripheryTest, TheOverlayShowsThePlusThenTheAmountThenLeaves) {
  auto overlay = BQGedCoinsView::initWithCount(25);
  window_->addSubview(overlay);
  EXPECT_EQ(overlay->frame(), plat::ui::Screen::mainScreen().bounds());
  EXPECT_EQ(overlay->text().text(), "+");
  EXPECT_TRUE(overlay->text1().isHidden());
  EXPECT_TRUE(overlay->coinView().isAnimating());
  // The names run from "0-1" to "9-4": ten groups of four give the 40 pictures, and the first and
  // last are checked to fix the order.
  EXPECT_EQ(overlay->coinView().animationImages().size(), 40u);
  EXPECT_EQ(overlay->coinView().animationImages().front(), plat::ui::Image::imageNamed("0-1"));
  EXPECT_EQ(overlay->coinView().animationImages().back(), plat::ui::Image::imageNamed("9-4"));
  EXPECT_EQ(overlay->pictureView().image(), plat::ui::Image::imageNamed("yeah"));
  // The coin spins right of the "+", where the amount will show.
  EXPECT_EQ(overlay->bgView().frame().origin.x, overlay->bounds().width() / 2);
  EXPECT_LT(overlay->text().frame().maxX(), overlay->bgView().frame().maxX());
  // Stops at 2.4 s and then at 2.5 s to pin the moment the amount appears. One second later, at
  // 3.5 s, the overlay leaves its window.
  pass(2.4);
  EXPECT_TRUE(overlay->text1().isHidden());
  pass(0.1);
  EXPECT_FALSE(overlay->text1().isHidden());
  EXPECT_EQ(overlay->text1().text(), "25");
  // The coin turned in the place where the amount appears, so it has to be hidden and stopped when
  // the number comes.
  EXPECT_TRUE(overlay->bgView().isHidden());
  EXPECT_FALSE(overlay->coinView().isAnimating());
  EXPECT_EQ(overlay->superview(), window_.get());
  pass(1);
  EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(LivePeripheryTest, AmountsAreShownRoundedAndInitAloneShowsTen) {
  struct Case {
    double count;
    const char* shown;
  };
  // The fractions lie on both sides of a half: 12.6 goes up to 13 and 99.4 down to 99. Cutting off
  // the fraction would give 12 for the first.
  for (const Case& c : {Case{12.6, "13"}, Case{0, "0"}, Case{25, "25"}, Case{99.4, "99"}}) {
    SCOPED_TRACE(c.count);
    auto overlay = BQGedCoinsView::initWithCount(c.count);
    // These overlays are never added to a window, yet their amount appears: the steps are timed
    // from creation, not from being shown.
    pass(2.5);
    EXPECT_EQ(overlay->text1().text(), c.shown);
  }
  auto plain = BQGedCoinsView::init();
  // Created without an amount, the overlay counts as 10 and goes through the same steps.
  EXPECT_EQ(plain->count(), 10);
  pass(2.5);
  EXPECT_EQ(plain->text1().text(), "10");
}

// The first overlay starts at 0 s and the second at 1 s, so they leave at 3.5 and 4.5 s. The check
// at 3.5 s finds the first gone and the second still there, which a shared timer, or one restarted
// by the second overlay, would not give.
TEST_F(LivePeripheryTest, TwoOverlaysEachLeaveAfterTheirOwnThreeAndAHalfSeconds) {
  auto first = BQGedCoinsView::initWithCount(5);
  window_->addSubview(first);
  pass(1);
  auto second = BQGedCoinsView::initWithCount(7);
  window_->addSubview(second);
  EXPECT_EQ(window_->subviews().back(), second) << "one over the other";
  pass(2.5);
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(second->superview(), window_.get());
  pass(1);
  EXPECT_EQ(second->superview(), nullptr);
}

}  // namespace liveperipherytest
