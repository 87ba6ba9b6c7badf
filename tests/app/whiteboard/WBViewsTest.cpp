// The whiteboard's views: touch routing through the overlay, the drawing
// view (with a class room double that records what it would send) on the
// manual clock, the board and the background as pictures, the background
// view against a loopback resource server, the colour strip, the tool
// strip and the item list.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppServerMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/whiteboard/DrawAction.h"
#include "app/whiteboard/GlobalVars.h"
#include "app/whiteboard/RoomMsg.h"
#include "app/whiteboard/WBBgView.h"
#include "app/whiteboard/WBClassRoom.h"
#include "app/whiteboard/WBColorView.h"
#include "app/whiteboard/WBDrawView.h"
#include "app/whiteboard/WBToolView.h"
#include "app/whiteboard/WBViewController.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Snapshot.h"
#include "tests/app/core/AppClientTestSupport.h"
#include "tests/app/ui/ViewKitTestSupport.h"
#include "testnet/appserver/AppServer.h"

namespace wbviewstest {

using plat::ui::Point;
using plat::ui::Rect;

// The user signed in by SetUp. Strokes drawn here get ids starting with "5001-", and a frame whose
// sender is this id is treated as the board's own echo and dropped.
constexpr const char* kMe = "5001";
// Sender given to the frames that are meant to come from another device, and the user id each
// board is opened with.
constexpr const char* kOther = "7002";

// The part of a sent frame that outlives it: the class room double owns and frees the message
// itself, so type and id are copied out.
struct Sent {
  int32_t type;
  std::string id;
};

// Records what the board would send; never enters an IM conversation.
class RecordingClassRoom : public WBClassRoom {
 public:
  // Keeps only a pointer to the fixture's vector. The fixture holds both that vector and the
  // board, and TearDown lets go of the board first, so the pointer stays valid while the board can
  // still send.
  explicit RecordingClassRoom(std::vector<Sent>* sent) : sent_(sent) {}
  // Stores the three ids and does nothing else. The master id matters most: a board opened with an
  // empty one neither draws nor sends.
  void classBegin(const std::string& gid, const std::string& userid, const std::string& master) override {
    setGid(gid);
    setPeerid(userid);
    setMaster(master);
  }
  void classEnd() override {}
  // Takes ownership, so the message is freed on return and the record must be made here. A null
  // message is skipped but still reports 0, the same result as a recorded one.
  int sendWBMessage(std::unique_ptr<RoomMsg> msg) override {
    if (msg) sent_->push_back({msg->getType(), msg->getId()});
    return 0;
  }

 private:
  std::vector<Sent>* sent_;
};

// One heard notification. The object is a bare pointer kept for comparing identity with the
// expected poster; it doesn't keep that poster alive and must not be followed.
struct Posted {
  std::string name;
  Json::Value info;
  const void* object;
};

class WBViewsTest : public viewkittest::ViewKitTest {
 protected:
  // The sign-in comes before a board is opened, because stroke ids and the echo check both depend
  // on who the current user is.
  void SetUp() override {
    ViewKitTest::SetUp();
    apptest::signIn(kMe, "token");
    screen_ = plat::ui::Screen::mainScreen().bounds();
  }
  // Closes the board before dropping it: close() stops its tick timer and clears the shared
  // whiteBoardView pointer, which the next test would otherwise inherit.
  void TearDown() override {
    if (board_) board_->close();
    board_.reset();
    ViewKitTest::TearDown();
  }
  // Opens a board that may draw, or with an empty master one that may not. It isn't put in the
  // window; a test that touches the board has to add it as well.
  void openBoard(const std::string& master = "1") {
    board_ = WBDrawView::create(screen_, std::make_unique<RecordingClassRoom>(&sent_));
    board_->classBegin("@TGS#wb", kOther, master);
  }
  // Appends to posted_ in the order of posting, whatever the order of the names here. Tests that
  // index posted_ therefore depend on exactly which names they listen to.
  void listen(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      NotificationUtil::registerNotification(
          this, [this](const plat::Notification& n) { posted_.push_back({n.name, n.userInfo, n.object.get()}); },
          name);
    }
  }
  // Adds the comparison's result, 1 for a match and 0 otherwise.
  size_t count(const std::string& name) const {
    size_t c = 0;
    for (const Posted& p : posted_) c += p.name == name;
    return c;
  }
  // A stroke as another device sends it.
  static std::unique_ptr<Room_Pencil_Msg> stroke(const std::string& id, int points, int colorIndex = 3) {
    // Builds a horizontal line at y 20 with x running from 10: 4 points give x 10, 11, 12 and 13.
    // The canvas equals this screen, so the points need no scaling.
    auto msg = std::make_unique<Room_Pencil_Msg>();
    ActionPencil& p = msg->pencil();
    p.setId(id);
    p.colorIndex = colorIndex;
    p.width = 6;
    p.canvasWidth = static_cast<int16_t>(WBDrawView::screenWidth());
    p.canvasHeight = static_cast<int16_t>(WBDrawView::screenHeight());
    for (int i = 0; i < points; ++i) p.addPoint(static_cast<int16_t>(10 + i), 20);
    // Marks the stroke as fully drawn on the sending side. A receiving board still reveals it from
    // the start, as the tick test with its 40 points shows.
    p.drawnCount = p.count();
    return msg;
  }
  // Only the id is filled in, because an undo finds its stroke by id. An id that matches nothing
  // is harmless.
  static std::unique_ptr<RoomMsg> undoOf(const std::string& id) {
    ActionPencil p;
    p.setId(id);
    return NewBackMsg(p);
  }
  // Calls the tick handler directly instead of moving the clock, so a test can count exact ticks
  // without waiting for the 50 ms timer.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) board_->doRoomAction();
  }
  // A stroke drawn here, through the window.
  void drawStroke(Point from, Point to) { finger_->drag(from, to, 0.1, 4); }
  // Ids in history order. Strokes undone on this device stay in the list beyond the cursor until a
  // new stroke replaces them, while strokes undone by a received frame are gone from it.
  std::vector<std::string> historyIds() const {
    std::vector<std::string> ids;
    for (const auto& a : board_->allActions()) ids.push_back(a->id());
    return ids;
  }

  Rect screen_;
  std::shared_ptr<WBDrawView> board_;
  std::vector<Sent> sent_;
  std::vector<Posted> posted_;
};

// ---- Touch routing ----

class TouchCounter : public plat::ui::View {
 public:
  using View::View;
  // Counts the touch and doesn't hand it on, so the count tells whether this very view was the one
  // hit.
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>&, const plat::ui::Event&) override {
    ++began;
  }
  int began = 0;
};

// The order of addSubview is the stacking: counter, board, button, unregistered view, and the
// overlay on top of them all. The overlay sees each touch first and decides where it goes.
TEST_F(WBViewsTest, TouchesGoToRegisteredViewsElseToTheBoardElseBehind) {
  auto behind = plat::ui::make<TouchCounter>(screen_);
  window_->addSubview(behind);
  openBoard();
  window_->addSubview(board_);
  auto button = plat::ui::make<plat::ui::Button>(Rect(20, 400, 60, 40));
  int pressed = 0;
  button->addTarget(this, [&](plat::ui::Control&) { ++pressed; }, plat::ui::kControlEventTouchUpInside);
  window_->addSubview(button);
  auto unregistered = plat::ui::make<TouchCounter>(Rect(80, 400, 60, 40));
  window_->addSubview(unregistered);
  auto overlay = plat::ui::make<OperatorView>(screen_);
  window_->addSubview(overlay);
  listen({"WBBEGIN"});

  GlobalVars::shareInstance().registerOperatorView(button, true);
  // The second registration of the same view is deliberate: the list must still hold it once.
  GlobalVars::shareInstance().registerOperatorView(button, true);
  EXPECT_EQ(overlay->views().size(), 1u);
  // The button spans x 20 to 80 and y 400 to 440, so (50, 420) is inside it. The press reaches the
  // button and the board hears nothing.
  finger_->tap({50, 420});
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(count("WBBEGIN"), 0u);
  // Just outside the button, over an unregistered view: the board.
  finger_->tap({82, 420});
  EXPECT_EQ(count("WBBEGIN"), 1u);
  EXPECT_EQ(unregistered->began, 0);
  EXPECT_EQ(pressed, 1);

  // With no board the touch falls through to the views behind.
  board_->close();
  board_->removeFromSuperview();
  EXPECT_EQ(GlobalVars::shareInstance().whiteBoardView(), nullptr);
  finger_->tap({200, 200});
  EXPECT_EQ(behind->began, 1);
  EXPECT_EQ(count("WBBEGIN"), 1u);

  // Unregistering what is not registered changes nothing.
  auto stranger = plat::ui::make<plat::ui::View>(Rect(0, 0, 10, 10));
  GlobalVars::shareInstance().registerOperatorView(stranger, false);
  EXPECT_EQ(overlay->views().size(), 1u);

  // A second overlay empties the first and becomes current.
  auto second = plat::ui::make<OperatorView>(screen_);
  EXPECT_TRUE(overlay->views().empty());
  EXPECT_EQ(GlobalVars::shareInstance().operatorView(), second.get());
  // This was the sole reference, so the overlay is destroyed here. The shared pointer becomes null
  // and doesn't go back to the first overlay, although that one is still in the window.
  second.reset();
  EXPECT_EQ(GlobalVars::shareInstance().operatorView(), nullptr);
  overlay->removeFromSuperview();
}

TEST_F(WBViewsTest, RegisteringBeforeAnyOverlayDoesNothing) {
  // Guards the premise: an overlay left over from an earlier test would accept the registration
  // and make this test meaningless.
  ASSERT_EQ(GlobalVars::shareInstance().operatorView(), nullptr);
  auto button = plat::ui::make<plat::ui::Button>(Rect(20, 400, 60, 40));
  GlobalVars::shareInstance().registerOperatorView(button, true);
  auto overlay = plat::ui::make<OperatorView>(screen_);
  // The early registration isn't queued for a later overlay, so an overlay has to exist before
  // views are registered.
  EXPECT_TRUE(overlay->views().empty());
  // The overlay object is still alive at this point; clearAll() only makes the globals forget it.
  GlobalVars::shareInstance().clearAll();
  EXPECT_EQ(GlobalVars::shareInstance().operatorView(), nullptr);
}

// ---- Drawing on this device ----

TEST_F(WBViewsTest, ATapIsATwoPointDotStoredAndSent) {
  openBoard();
  window_->addSubview(board_);
  listen({"touchbegan", "WBBEGIN", "touchend"});
  // The fractions are chosen on purpose: the stored points are cut to whole numbers, 100 and 200,
  // while the notification carries the untouched 100.7.
  finger_->tap({100.7, 200.2});
  ASSERT_EQ(board_->allActions().size(), 1u);
  const auto& dot = static_cast<const ActionPencil&>(*board_->allActions()[0]);
  // A tap has one position, stored twice so that the stroke has a start and an end to draw
  // between.
  ASSERT_EQ(dot.count(), 2);
  EXPECT_EQ(dot.points()[0], (WBPoint{100, 200}));
  EXPECT_EQ(dot.points()[1], (WBPoint{100, 200}));
  EXPECT_EQ(dot.width, 8);
  EXPECT_EQ(dot.canvasWidth, WBDrawView::screenWidth());
  // rfind with position 0 looks at the start of the string only, so this checks that the id begins
  // with the user id and a dash.
  EXPECT_EQ(dot.id().rfind(std::string(kMe) + "-", 0), 0u);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].type, kRoomMsgPencil);
  EXPECT_EQ(sent_[0].id, dot.id());
  EXPECT_EQ(board_->currentActionIdx(), 1);
  ASSERT_EQ(count("touchbegan"), 1u);
  // Index 1 because WBBEGIN is posted before touchbegan. The coordinate travels as text with six
  // decimals.
  EXPECT_EQ(posted_[1].info["x"].asString(), "100.700000");
  // The stroke in progress is let go once it has been moved to the history.
  EXPECT_EQ(board_->currentAction(), nullptr);
}

TEST_F(WBViewsTest, UndoAndRedoFollowTheCursor) {
  openBoard();
  window_->addSubview(board_);
  // With an empty history an undo must change nothing and send no frame.
  board_->revocation();
  EXPECT_TRUE(sent_.empty());

  drawStroke({10, 100}, {60, 100});
  drawStroke({10, 150}, {60, 150});
  drawStroke({10, 200}, {60, 200});
  ASSERT_EQ(board_->allActions().size(), 3u);
  const std::vector<std::string> ids = historyIds();
  sent_.clear();
  // Undo by notification takes the same path as revocation(): it sends the id of the stroke before
  // the cursor and moves the cursor from 3 to 2, leaving the stroke in the list.
  NotificationUtil::postNotification("Wb_Back");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].type, kRoomMsgBack);
  EXPECT_EQ(sent_[0].id, ids[2]);
  EXPECT_EQ(board_->currentActionIdx(), 2);
  // A new stroke takes the undone one's place.
  drawStroke({10, 250}, {60, 250});
  ASSERT_EQ(board_->allActions().size(), 3u);
  EXPECT_NE(historyIds()[2], ids[2]);
  EXPECT_EQ(board_->currentActionIdx(), 3);

  // Two undos and a stroke, then redo: the first undone comes back.
  sent_.clear();
  board_->revocation();
  board_->revocation();
  // Read after both undos, when the cursor is at 1. Index 2 was undone first and index 1 second,
  // and the next stroke will overwrite index 1.
  const std::string firstUndone = historyIds()[2];
  drawStroke({10, 300}, {60, 300});
  EXPECT_EQ(board_->currentActionIdx(), 2);
  // The list is now first stroke, new stroke, first undone, with the cursor at 2. Redo takes the
  // entry at the cursor, so index 2 returns and the cursor becomes 3.
  board_->refrom();
  // Two undo frames, one stroke and one redo since sent_ was cleared, which puts the redo at index
  // 3.
  ASSERT_EQ(sent_.size(), 4u);
  EXPECT_EQ(sent_[3].type, kRoomMsgFront);
  EXPECT_EQ(sent_[3].id, firstUndone);
  EXPECT_EQ(board_->currentActionIdx(), 3);
  // The cursor is at the end of the list, so there is nothing to redo and no fifth frame.
  board_->refrom();
  EXPECT_EQ(sent_.size(), 4u);
}

TEST_F(WBViewsTest, AUserWithoutMasterDrawsNothingButTouchesArePosted) {
  // The empty master is the whole difference from the other tests. WBBEGIN and touchend are still
  // posted, but touchbegan belongs to drawing and stays away.
  openBoard("");
  window_->addSubview(board_);
  listen({"WBBEGIN", "touchend", "touchbegan"});
  drawStroke({10, 100}, {60, 100});
  EXPECT_EQ(count("WBBEGIN"), 1u);
  EXPECT_EQ(count("touchend"), 1u);
  EXPECT_EQ(count("touchbegan"), 0u);
  EXPECT_TRUE(board_->allActions().empty());
  // A background change is held back in the same way as a stroke: without master no frame leaves
  // this device.
  Json::Value info(Json::objectValue);
  info["backgroundImgUrl"] = "course/17.png";
  NotificationUtil::postNotification("Wb_BackgroundImgUrl", {}, info);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(WBViewsTest, BackgroundChosenHereIsSentAsAsciiOnly) {
  openBoard();
  Json::Value info(Json::objectValue);
  info["backgroundImgUrl"] = "course/17.png";
  NotificationUtil::postNotification("Wb_BackgroundImgUrl", {}, info);
  // The path now holds three bytes above 0x7F, so no frame is sent for it. The post after it has
  // no path at all and is ignored too, leaving one frame out of three posts.
  info["backgroundImgUrl"] = "course/\xE4\xB8\xAD.png";
  NotificationUtil::postNotification("Wb_BackgroundImgUrl", {}, info);
  NotificationUtil::postNotification("Wb_BackgroundImgUrl", {}, Json::Value(Json::objectValue));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].type, kRoomMsgChangeBkg);
}

// ---- Received messages and the tick ----

TEST_F(WBViewsTest, ReceivedStrokesAreRevealedTwoPointsATickInFiveSlots) {
  openBoard();
  // The long stroke enters the first slot and s0 to s3 fill the other four, so s4 is the one left
  // waiting after the first tick.
  board_->addRoomAction(stroke("a", 40), kOther);
  for (int i = 0; i < 5; ++i) board_->addRoomAction(stroke("s" + std::to_string(i), 4), kOther);
  EXPECT_EQ(board_->waitingNetActions(), 6u);
  ticks(1);  // five enter the slots
  ASSERT_NE(board_->revealSlot(0), nullptr);
  EXPECT_EQ(board_->revealSlot(0)->id(), "a");
  EXPECT_EQ(board_->waitingNetActions(), 1u);
  // The entering tick reveals nothing. The 19 ticks after it reveal two points each, 38 of the 40.
  ticks(19);
  EXPECT_EQ(static_cast<const ActionPencil*>(board_->revealSlot(0))->drawnCount, 38);
  ticks(1);
  EXPECT_EQ(static_cast<const ActionPencil*>(board_->revealSlot(0))->drawnCount, 40);
  // The four-point strokes were done long ago; the sixth took the first
  // slot set free and is done too.
  EXPECT_EQ(board_->waitingNetActions(), 0u);
  // History follows the order in which strokes finish, not the order of arrival: "a" came first
  // but is still being revealed, so it isn't listed yet.
  EXPECT_EQ(historyIds(), (std::vector<std::string>{"s0", "s1", "s2", "s3", "s4"}));
  // A stroke whose last points have just appeared keeps its slot for that tick; the following tick
  // moves it to the history and frees the slot.
  ticks(1);
  EXPECT_EQ(board_->revealSlot(0), nullptr);
  EXPECT_EQ(historyIds(), (std::vector<std::string>{"s0", "s1", "s2", "s3", "s4", "a"}));
  EXPECT_EQ(board_->currentActionIdx(), 6);
}

TEST_F(WBViewsTest, ReceivedUndosApplyOneATickAndReachWaitingStrokes) {
  openBoard();
  for (const char* id : {"a", "b", "c", "d", "e", "f"}) board_->addRoomAction(stroke(id, 2), kOther);
  board_->addRoomAction(undoOf("f"), kOther);  // still waiting: never shown
  board_->addRoomAction(undoOf("zz"), kOther);
  ticks(1);
  // Without the undo "f" would still be waiting here, since the other five strokes take all five
  // slots. The unknown id "zz" uses up its turn without any effect.
  EXPECT_EQ(board_->waitingNetActions(), 0u);
  for (int i = 0; i < kWBRevealSlots; ++i) ASSERT_NE(board_->revealSlot(i), nullptr);
  // Two points need one tick to be revealed and another to be stored; the third is spare.
  ticks(3);
  EXPECT_EQ(historyIds(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  board_->addRoomAction(undoOf("e"), kOther);
  board_->addRoomAction(undoOf("b"), kOther);
  ticks(1);
  EXPECT_EQ(historyIds(), (std::vector<std::string>{"a", "b", "c", "d"}));
  // The undos are worked off in order of arrival: "e" has gone and "b" waits for the next tick.
  EXPECT_EQ(board_->waitingDelActions(), 1u);
  ticks(1);
  EXPECT_EQ(historyIds(), (std::vector<std::string>{"a", "c", "d"}));
  // The cursor moves down with each stroke removed, from 5 to 3, so it still points at the end of
  // the history.
  EXPECT_EQ(board_->currentActionIdx(), 3);
  // The echo of this device's own frames is ignored.
  board_->addRoomAction(stroke("mine", 2), kMe);
  EXPECT_EQ(board_->waitingNetActions(), 0u);
}

TEST_F(WBViewsTest, ARedoFrameBringsItsStrokeAndABackgroundFrameIsPosted) {
  openBoard();
  listen({"Wb_doBackgroundImgUrl"});
  auto s = stroke("r1", 2);
  // A redo frame carries the complete stroke, not just its id, so it can be queued like a new one
  // even on a board that doesn't hold that stroke.
  board_->addRoomAction(NewFrontMsg(s->pencil()), kOther);
  EXPECT_EQ(board_->waitingNetActions(), 1u);
  board_->addRoomAction(NewChangeBkgMsg(std::string("course/17.png")), kOther);
  ASSERT_EQ(count("Wb_doBackgroundImgUrl"), 1u);
  EXPECT_EQ(posted_[0].info["backgroundImgUrl"].asString(), "course/17.png");
  // The background frame is acted on at once through a notification and doesn't join the queue of
  // strokes.
  EXPECT_EQ(board_->waitingNetActions(), 1u);
}

TEST_F(WBViewsTest, ClearSendsOneFrameAndIgnoresTouchesAndFramesForTenTicks) {
  openBoard();
  window_->addSubview(board_);
  drawStroke({10, 100}, {60, 100});
  // One stroke in the history and one still waiting, so the clear has to empty both.
  board_->addRoomAction(stroke("w", 2), kOther);
  sent_.clear();
  NotificationUtil::postNotification("Wb_Clear");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].type, kRoomMsgClear);
  ticks(1);
  EXPECT_TRUE(board_->allActions().empty());
  EXPECT_EQ(board_->waitingNetActions(), 0u);
  // Together with the tick above this makes nine, taking the countdown from 10 to 1. Each late
  // stroke is dropped on arrival; none is kept for when the countdown ends.
  for (int i = 0; i < 8; ++i) {
    board_->addRoomAction(stroke("late", 2), kOther);
    ticks(1);
  }
  EXPECT_EQ(board_->clearPunishTimeCount(), 1);
  // A touch while the countdown is still at 1. The check of sent_ at the end of the test covers it
  // as well: the tap adds no frame to the single clear.
  finger_->tap({30, 30});
  EXPECT_EQ(board_->waitingNetActions(), 0u);
  ticks(1);
  EXPECT_EQ(board_->clearPunishTimeCount(), 0);
  // A received clear only clears: nothing is sent.
  board_->addRoomAction(stroke("x", 2), kOther);
  board_->addRoomAction(NewClearMsg(), kOther);
  // A clear from another device starts the same full countdown as one made here.
  EXPECT_EQ(board_->clearPunishTimeCount(), kWBClearPunishTicks);
  EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(WBViewsTest, TheTimerTicksEveryFiftyMillisecondsUntilClosed) {
  openBoard();
  board_->addRoomAction(stroke("t", 2), kOther);
  // Just over one 50 ms period, so one tick runs and moves the stroke from the queue into a slot.
  advance(0.06);
  EXPECT_NE(board_->revealSlot(0), nullptr);
  board_->close();
  EXPECT_FALSE(board_->isTicking());
  EXPECT_EQ(GlobalVars::shareInstance().whiteBoardView(), nullptr);
}

TEST_F(WBViewsTest, ToolNotificationsSetColourEraserAndWidth) {
  openBoard();
  Json::Value info(Json::objectValue);
  info["pencilColor"] = "5";
  // The index travels as text and is parsed by the board.
  NotificationUtil::postNotification("Wb_Color", {}, info);
  EXPECT_EQ(board_->currentColorIdx(), 5);
  NotificationUtil::postNotification("Wb_Eraser");
  EXPECT_EQ(board_->currentColorIdx(), kWBEraserColorIndex);
  // A colour notification without an index keeps the current choice. Posting it while the eraser
  // is selected would expose a fallback to some default colour.
  NotificationUtil::postNotification("Wb_Color", {}, Json::Value(Json::objectValue));
  EXPECT_EQ(board_->currentColorIdx(), kWBEraserColorIndex);
  info = Json::Value(Json::objectValue);
  info["pencilWidth"] = "12";
  NotificationUtil::postNotification("Wb_PencilWidth", {}, info);
  EXPECT_EQ(board_->currentWidth(), 12);
}

// ---- Pictures ----

bool colourIs(const plat::ui::Image& image, int x, int y, uint32_t rgb) {
  // Compares byte by byte with a tolerance of 2 per channel, which absorbs rounding in the
  // drawing. For a red of 0xF8, which is 248, values from 246 to 250 pass.
  const plat::ui::Color c = image.pixelAt(x, y);
  const int r = plat::ui::Color::toByte(c.red), g = plat::ui::Color::toByte(c.green),
            b = plat::ui::Color::toByte(c.blue);
  const int er = static_cast<int>(rgb >> 16), eg = static_cast<int>((rgb >> 8) & 0xFF),
            eb = static_cast<int>(rgb & 0xFF);
  return std::abs(r - er) <= 2 && std::abs(g - eg) <= 2 && std::abs(b - eb) <= 2;
}

class WBPictureTest : public WBViewsTest {
 protected:
  // The background has to go in first so that it lies beneath the board; the eraser and empty-area
  // checks look through the board at its colour.
  void stack() {
    bg_ = plat::ui::make<WBBgView>(screen_);
    window_->addSubview(bg_);
    openBoard();
    window_->addSubview(board_);
  }
  // Puts a finished stroke straight into the history, with no slots or ticks involved. drawnCount
  // must equal the number of points, because it says how much of the stroke is drawn.
  void addStroke(int colorIndex, int width, int16_t canvasWidth, std::vector<WBPoint> points) {
    auto p = std::make_unique<ActionPencil>();
    p->colorIndex = colorIndex;
    p->width = width;
    p->canvasWidth = canvasWidth;
    p->canvasHeight = static_cast<int16_t>(WBDrawView::screenHeight());
    for (const WBPoint& pt : points) p->addPoint(pt.x, pt.y);
    p->drawnCount = p->count();
    board_->addActions(std::move(p));
  }
  plat::ui::Image::Ptr picture(const char* name) {
    // At scale 1 a pixel equals a point, so the tests can use view coordinates directly. The
    // checks read this image; the written copy is for looking at.
    plat::ui::Image::Ptr image = plat::ui::snapshotImage(*window_, 1);
    plat::ui::writeSnapshot(*window_, std::string("/tmp/h186/") + name + ".png", 1);
    return image;
  }
  std::shared_ptr<WBBgView> bg_;
};

TEST_F(WBPictureTest, AStrokeFromAWiderCanvasLandsAtHalfItsXWithItsWidth) {
  stack();
  const auto wide = static_cast<int16_t>(2 * WBDrawView::screenWidth());
  // Half scale in x only: 200 becomes 100, 400 becomes 200, and y stays at 300. The width of 10 is
  // kept, covering y 295 to 305, so 303 is coloured and 307 is not. A width halved as well would
  // leave 303 bare.
  addStroke(3, 10, wide, {{200, 300}, {400, 300}});
  auto image = picture("wider_canvas");
  EXPECT_TRUE(colourIs(*image, 150, 300, 0xF8477C));
  EXPECT_TRUE(colourIs(*image, 110, 300, 0xF8477C));
  EXPECT_TRUE(colourIs(*image, 150, 303, 0xF8477C));
  EXPECT_TRUE(colourIs(*image, 150, 307, 0x2D3132));
  EXPECT_TRUE(colourIs(*image, 250, 300, 0x2D3132));
  EXPECT_TRUE(colourIs(*image, 300, 300, 0x2D3132));
  // A canvas of width 0 puts every x at 0.
  addStroke(3, 10, 0, {{200, 500}, {400, 500}});
  image = picture("zero_canvas");
  EXPECT_TRUE(colourIs(*image, 2, 500, 0xF8477C));
  EXPECT_TRUE(colourIs(*image, 100, 500, 0x2D3132));
}

TEST_F(WBPictureTest, TheEraserShowsTheBackgroundAndUnknownColoursDrawBlack) {
  stack();
  const auto w = static_cast<int16_t>(WBDrawView::screenWidth());
  addStroke(0, 20, w, {{50, 100}, {250, 100}});
  // Must come after the white line it crosses. The band covers x 140 to 160, so (150, 100) loses
  // its white, and (150, 60), which had no stroke, shows that erasing paints nothing of its own.
  addStroke(kWBEraserColorIndex, 20, w, {{150, 50}, {150, 150}});
  // An index without a colour of its own is still drawn, in black, and doesn't get skipped.
  addStroke(20, 10, w, {{50, 250}, {250, 250}});
  auto image = picture("eraser");
  EXPECT_TRUE(colourIs(*image, 100, 100, 0xFFFFFF));
  EXPECT_TRUE(colourIs(*image, 150, 100, 0x2D3132));
  EXPECT_TRUE(colourIs(*image, 150, 60, 0x2D3132));
  EXPECT_TRUE(colourIs(*image, 100, 250, 0x000000));
  EXPECT_TRUE(colourIs(*image, 100, 200, 0x2D3132));
}

// ---- The background view ----

class WBBackgroundTest : public WBViewsTest {
 protected:
  void SetUp() override {
    WBViewsTest::SetUp();
    const std::string res = plat::AppPaths::documents() + "/res";
    ASSERT_TRUE(plat::FileManager::createDirectory(res + "/user/image/course", true));
    // The two pictures differ in size, 80 by 60 here and 30 by 40 below, so the width reported in
    // a notification tells which one was loaded.
    ASSERT_TRUE(plat::FileManager::writeAtomically(res + "/user/image/course/17.png",
                                                   viewkittest::noisePicture(80, 60)->pngData()));
    ASSERT_TRUE(plat::FileManager::writeAtomically(res + "/user/image/other.png",
                                                   viewkittest::noisePicture(30, 40, 9)->pngData()));
    testnet::AppServerOptions options;
    options.idleTimeout = std::chrono::seconds(0);
    options.resourcesFolder = res;
    std::string error;
    ASSERT_TRUE(server_.start(options, &error)) << error;
    apptest::useAppServerAt("127.0.0.1:" + std::to_string(server_.port()));
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("10"), "SAVE_SERVER_TYPE_KEY");
    // Reset after the address and the server type have been set, so that the manager is taken up
    // again with both in place. The view comes later still, since it builds its addresses from
    // that manager.
    AppServerMgr::resetForTesting();
    bg_ = plat::ui::make<WBBgView>(screen_);
    window_->addSubview(bg_);
    listen({"Wb_BGImage_Chance"});
  }
  void TearDown() override {
    // The view goes before its server stops. The manager is reset afterwards so that the next test
    // doesn't go on using this server's address.
    bg_.reset();
    server_.stop();
    AppServerMgr::resetForTesting();
    WBViewsTest::TearDown();
  }
  // Gives up after 2000 slices of 5 ms, 10 s of loop time, so a picture that doesn't arrive fails
  // the test instead of hanging it. The condition is tried once more after the last slice.
  bool runUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
      if (plat::MainLoop::main().runUntil(done, plat::millis(5))) return true;
    }
    return done();
  }
  // Counts exact path matches, which lets a test tell a second load from a picture that was simply
  // kept.
  size_t requestsTo(const std::string& path) const {
    size_t n = 0;
    for (const auto& r : server_.recordedRequests()) n += r.path == path;
    return n;
  }
  void change(const std::string& name, const std::string& value, const char* mustCh = nullptr) {
    Json::Value info(Json::objectValue);
    info["backgroundImgUrl"] = value;
    // A null argument leaves the key out altogether, which is a different case from sending "0".
    if (mustCh) info["must_ch"] = mustCh;
    NotificationUtil::postNotification(name, {}, info);
  }
  testnet::AppServer server_;
  std::shared_ptr<WBBgView> bg_;
};

TEST_F(WBBackgroundTest, APathLoadsFromTheResourceBaseOnceUnlessMustChange) {
  EXPECT_TRUE(colourIs(*bg_->image(), 0, 0, 0x2D3132));
  change("Wb_doBackgroundImgUrl", "course/17.png");
  ASSERT_TRUE(runUntil([&] { return count("Wb_BGImage_Chance") == 1; }));
  EXPECT_EQ(requestsTo("/live-res/user/image/course/17.png"), 1u);
  EXPECT_EQ(posted_[0].object, bg_.get());
  EXPECT_EQ(posted_[0].info["backgroundImgUrl"].asString(), "course/17.png");
  // Sizes are sent as text with six decimals, so they have to be compared as strings in that form.
  EXPECT_EQ(posted_[0].info["width"].asString(), "80.000000");
  EXPECT_EQ(posted_[0].info["height"].asString(), "60.000000");
  // A loaded picture keeps its proportions; the plain surface shown after a clear is stretched
  // over the view instead.
  EXPECT_EQ(bg_->contentMode(), plat::ui::ContentMode::ScaleAspectFit);

  // The same picture again: nothing, unless "must_ch" is above 0.
  change("Wb_BackgroundImgUrl", "course/17.png");
  change("Wb_doBackgroundImgUrl", "course/17.png", "0");
  // Gives an unwanted reload time to finish, since a count read at once would pass even if one had
  // been started.
  plat::MainLoop::main().runFor(plat::millis(100));
  EXPECT_EQ(count("Wb_BGImage_Chance"), 1u);
  change("Wb_doBackgroundImgUrl", "course/17.png", "1");
  ASSERT_TRUE(runUntil([&] { return count("Wb_BGImage_Chance") == 2; }));

  // A clear shows the plain surface and forgets the picture.
  NotificationUtil::postNotification("CLEAR_WB_BACKGROUND");
  // Forgetting the path is what allows the same picture to load again below without "must_ch".
  EXPECT_FALSE(bg_->getCurImageUrl());
  EXPECT_TRUE(colourIs(*bg_->image(), 0, 0, 0x2D3132));
  EXPECT_EQ(bg_->contentMode(), plat::ui::ContentMode::ScaleToFill);
  change("Wb_doBackgroundImgUrl", "course/17.png");
  ASSERT_TRUE(runUntil([&] { return count("Wb_BGImage_Chance") == 3; }));
  // Waits on after the third notification to catch a load that reports itself twice.
  plat::MainLoop::main().runFor(plat::millis(100));
  EXPECT_EQ(count("Wb_BGImage_Chance"), 3u);
}

TEST_F(WBBackgroundTest, AFullAddressLoadsUnchangedAndFailuresPostNothing) {
  const std::string full = "http://127.0.0.1:" + std::to_string(server_.port()) + "/live-res/user/image/other.png";
  EXPECT_EQ(WBBgView::addressFor(full), full);
  // The bare word "http" is no full address, so it is treated as a path and put behind the
  // resource base.
  EXPECT_EQ(WBBgView::addressFor("http"), AppServerMgr::sharedInstance().getResUrl() + "user/image/http");
  change("Wb_doBackgroundImgUrl", full);
  ASSERT_TRUE(runUntil([&] { return count("Wb_BGImage_Chance") == 1; }));
  EXPECT_EQ(posted_[0].info["width"].asString(), "30.000000");
  EXPECT_EQ(requestsTo("/live-res/user/image/other.png"), 1u);

  change("Wb_doBackgroundImgUrl", "course/missing.png");
  // The server having recorded the request doesn't mean the answer has arrived, so the loop runs
  // for another 200 ms before the count is checked.
  ASSERT_TRUE(runUntil([&] { return requestsTo("/live-res/user/image/course/missing.png") == 1; }));
  plat::MainLoop::main().runFor(plat::millis(200));
  EXPECT_EQ(count("Wb_BGImage_Chance"), 1u);
  // A default picture given at creation loads and is told as well.
  auto withDefault = std::make_shared<WBBgView>(screen_, std::string("course/17.png"));
  ASSERT_TRUE(runUntil([&] { return count("Wb_BGImage_Chance") == 2; }));
  EXPECT_EQ(posted_[1].object, withDefault.get());
  EXPECT_EQ(posted_[1].info["backgroundImgUrl"].asString(), "course/17.png");
  // After the observers are removed requests are ignored.
  bg_->removePageObserver();
  // The second view hears this too but already shows that picture.
  change("Wb_doBackgroundImgUrl", "course/17.png");
  // The path is remembered when it is asked for, even if loading then fails. Still finding the
  // missing picture's path proves that the last request was ignored.
  EXPECT_EQ(*bg_->getCurImageUrl(), "course/missing.png");
}

// ---- The strips ----

class WBStripTest : public WBViewsTest {
 protected:
  void SetUp() override {
    WBViewsTest::SetUp();
    // The strips only post notifications. An open board is needed to see that its colour and width
    // really follow them.
    openBoard();
    // Two controllers to serve as the object of notifications: a strip reacts to those of its own
    // controller and ignores those of the other.
    owner_ = std::make_shared<WBViewController>();
    other_ = std::make_shared<WBViewController>();
  }
  std::shared_ptr<WBViewController> owner_;
  std::shared_ptr<WBViewController> other_;
};

TEST_F(WBStripTest, ColourStripTapsPickDragsMoveAndTheOwnersEraserDropsTheHighlight) {
  auto strip = plat::ui::make<WBColorView>(Rect(0, 500, 320, 44));
  strip->setController(owner_);
  // The width asked for was 320; the strip sets its own, wide enough for all swatches, and is
  // dragged sideways to reach the rest.
  EXPECT_EQ(strip->frame().size.width, 554);
  window_->addSubview(strip);
  listen({"Wb_Color"});
  finger_->tap({50, 520});
  ASSERT_EQ(count("Wb_Color"), 1u);
  EXPECT_EQ(posted_[0].info["pencilColor"].asString(), "1");
  EXPECT_EQ(posted_[0].object, owner_.get());
  EXPECT_EQ(strip->selIndex(), 1);
  EXPECT_EQ(board_->currentColorIdx(), 1);

  auto image = plat::ui::snapshotImage(*strip, 1);
  plat::ui::writeSnapshot(*strip, "/tmp/h186/colour_strip.png", 1);
  // Swatch 1 begins at x 34. The first point is its middle, in its own colour, and the second lies
  // near its left edge, where the highlight shows.
  EXPECT_TRUE(colourIs(*image, 34 + 7 + 14, 21, 0x878787));
  EXPECT_TRUE(colourIs(*image, 34 + 6, 21, 0xF2AD2E));

  // Dragging left by 100 points moves the strip and picks nothing.
  finger_->drag({300, 520}, {200, 520}, 0.2, 5);
  EXPECT_EQ(count("Wb_Color"), 1u);
  EXPECT_EQ(strip->frame().origin.x, -100);
  // Right past 0 it stops at 0.
  finger_->drag({100, 520}, {300, 520}, 0.2, 5);
  EXPECT_EQ(strip->frame().origin.x, 0);

  // Right of the last swatch: chosen, but nothing posted and no highlight.
  strip->setFrame(Rect(-200, 500, 554, 44));
  // With the strip shifted by -200, x 353 in the window is 553 on the strip. At 34 points a
  // swatch, 553 / 34 gives 16, one past the last swatch, whose index is 15.
  finger_->tap({353, 520});
  EXPECT_EQ(strip->selIndex(), 16);
  EXPECT_EQ(count("Wb_Color"), 1u);
  image = plat::ui::snapshotImage(*strip, 1);
  EXPECT_FALSE(colourIs(*image, 34 + 6, 21, 0xF2AD2E));
  // Restores a real choice first, so that both the ignored and the accepted eraser notification
  // have something to leave alone or to drop.
  strip->setSelIndex(1);
  NotificationUtil::postNotification("Wb_Eraser", other_);
  EXPECT_EQ(strip->selIndex(), 1);
  NotificationUtil::postNotification("Wb_Eraser", owner_);
  EXPECT_EQ(strip->selIndex(), -1);
}

TEST_F(WBStripTest, ToolStripPostsWidthOnReleaseAndItsButtonsWithTheOwner) {
  auto tools = plat::ui::make<WBToolView>(Rect(0, 600, WBDrawView::screenWidth(), 44));
  tools->setController(owner_);
  window_->addSubview(tools);
  listen({"Wb_PencilWidth", "Wb_Eraser", "Wb_Back", "Wb_Clear"});

  // Before the first release: a preview 4 across, the board at 8.
  auto image = plat::ui::snapshotImage(*tools, 1);
  plat::ui::writeSnapshot(*tools, "/tmp/h186/tool_strip.png", 1);
  // The preview is centred at (22, 21). At 4 across it ends at x 24, so x 26 has to be free of its
  // colour.
  EXPECT_TRUE(colourIs(*image, 22, 21, 0xF2AD2E));
  EXPECT_FALSE(colourIs(*image, 26, 21, 0xF2AD2E));
  EXPECT_EQ(board_->currentWidth(), 8);
  EXPECT_EQ(tools->pencilWidth(), 8);

  // The fraction shows that the width is cut, not rounded: 12.7 becomes 12.
  tools->slider().setValue(12.7f);
  tools->slider().sendActionsForControlEvents(plat::ui::kControlEventValueChanged);
  EXPECT_EQ(tools->pencilWidth(), 12);
  // Moving the slider changes the preview and the strip's own width only. The board is told once,
  // on release, and not for every step of the drag.
  EXPECT_EQ(count("Wb_PencilWidth"), 0u);
  image = plat::ui::snapshotImage(*tools, 1);
  // At a width of 12 the preview reaches x 28, so x 27 is now coloured.
  EXPECT_TRUE(colourIs(*image, 22 + 5, 21, 0xF2AD2E));
  tools->slider().sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  ASSERT_EQ(count("Wb_PencilWidth"), 1u);
  EXPECT_EQ(posted_[0].info["pencilWidth"].asString(), "12");
  EXPECT_EQ(posted_[0].object, owner_.get());
  EXPECT_EQ(board_->currentWidth(), 12);

  finger_->tapView(tools->buttonEraser());
  // A second tap posts again and leaves the eraser selected; the button is not a toggle. Picking a
  // colour is what turns it off.
  finger_->tapView(tools->buttonEraser());
  EXPECT_EQ(count("Wb_Eraser"), 2u);
  EXPECT_TRUE(tools->selectEraser());
  EXPECT_EQ(board_->currentColorIdx(), kWBEraserColorIndex);
  // The image itself is dropped. The strip is drawn here so that the button's picture is read
  // after the change has had a chance to show.
  plat::ui::snapshotImage(*tools, 1);
  EXPECT_EQ(tools->buttonEraser().imageForState(plat::ui::kControlStateNormal),
            plat::ui::Image::imageNamed("rubber2"));
  Json::Value info(Json::objectValue);
  info["pencilColor"] = "3";
  // The colour was picked under another controller, so this strip keeps its eraser selected.
  NotificationUtil::postNotification("Wb_Color", other_, info);
  EXPECT_TRUE(tools->selectEraser());
  NotificationUtil::postNotification("Wb_Color", owner_, info);
  EXPECT_FALSE(tools->selectEraser());
  plat::ui::snapshotImage(*tools, 1);
  EXPECT_EQ(tools->buttonEraser().imageForState(plat::ui::kControlStateNormal),
            plat::ui::Image::imageNamed("wb_button_eraser"));

  finger_->tapView(tools->buttonBack());
  finger_->tapView(tools->buttonClear());
  EXPECT_EQ(count("Wb_Back"), 1u);
  EXPECT_EQ(count("Wb_Clear"), 1u);
  const double w = tools->bounds().size.width;
  // The buttons are placed from the right edge: at a width of 375 clear starts at x 343 and the
  // eraser at 252. The top of 11 centres 22 points in a height of 44.
  EXPECT_EQ(tools->buttonClear().frame(), Rect(w - 32, 11, 22, 22));
  EXPECT_EQ(tools->buttonEraser().frame(), Rect(w - 123, 11, 22, 22));
}

class RecordingItems : public itemlistdelegate {
 public:
  // The tag is the item's index in the list, which is enough to tell which button was tapped.
  void itemAction(plat::ui::Button& button) override { tags.push_back(button.tag()); }
  std::vector<int64_t> tags;
};

TEST_F(WBStripTest, ItemListStacksFromTheBottomAndFolds) {
  auto list = plat::ui::make<itemlistview>(Rect(300, 100, 42, 304));
  RecordingItems items;
  list->setDelegate(&items);
  Json::Value entries(Json::arrayValue);
  for (const char* name : {"enlarge", "wb_button_back", "wb_button_clear", "wb_button_eraser"}) entries.append(name);
  // An entry can be a single name or a pair; in a pair the second name is the picture for the
  // selected state.
  Json::Value pair(Json::arrayValue);
  pair.append("wb_button_eraser");
  pair.append("rubber2");
  entries.append(pair);
  list->setImgarry(entries);
  window_->addSubview(list);
  // Item 0 lies lowest and each next one is 57 points higher, a 42-point button and a gap of 15:
  // item 3 is at 254 - 3 * 57 = 83.
  const double tops[] = {254, 197, 140, 83, 26};
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(list->getbtn(i), nullptr);
    EXPECT_EQ(list->getbtn(i)->frame(), Rect(0, tops[i], 42, 42));
  }
  EXPECT_EQ(list->getbtn(5), nullptr);
  EXPECT_EQ(list->getbtn(4)->imageForState(plat::ui::kControlStateSelected), plat::ui::Image::imageNamed("rubber2"));
  finger_->tapView(*list->getbtn(2));
  EXPECT_EQ(items.tags, (std::vector<int64_t>{2}));

  plat::ui::Button& toggle = *list->getbtn(0);
  list->toggleAnima(true, toggle);
  // The fold button is blocked while the animation runs, so a second tap can't start the opposite
  // move halfway through.
  EXPECT_FALSE(toggle.isUserInteractionEnabled());
  advance(0.4);
  // At 0.4 s the buttons are still turning and must be visible; they are hidden only when the
  // animation ends, before 0.6 s.
  EXPECT_FALSE(list->getbtn(1)->isHidden());
  advance(0.2);
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(list->getbtn(i)->isHidden());
  EXPECT_FALSE(toggle.isHidden());
  EXPECT_TRUE(toggle.isUserInteractionEnabled());
  list->toggleAnima(false, toggle);
  // Unfolding works the other way round: the buttons are shown at once, before the clock moves,
  // since a hidden button couldn't be seen turning back in.
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(list->getbtn(i)->isHidden());
  advance(0.6);
  // The fade has to end at full opacity, or buttons would stay faint after being folded and
  // unfolded.
  EXPECT_DOUBLE_EQ(list->getbtn(3)->alpha(), 1);
  EXPECT_TRUE(toggle.isUserInteractionEnabled());
}

}  // namespace wbviewstest
