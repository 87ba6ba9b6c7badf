// The whiteboard screen: the lesson layout (item buttons by role, the
// folded start, the hang-up button), the brush with the item list's move
// and the strip slide tick by tick on the manual clock, folding with the
// brush on, two brush taps within one slide, the live layouts driven by
// the teacher's menu, the teardown, a picture over a lesson screen base,
// and the closing message against the loopback IM access point.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/core/NotificationUtil.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/whiteboard/WBBgView.h"
#include "app/whiteboard/WBColorView.h"
#include "app/whiteboard/WBDrawView.h"
#include "app/whiteboard/WBToolView.h"
#include "app/whiteboard/WBViewController.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"
#include "tests/app/core/AppClientTestSupport.h"
#include "tests/app/ui/ViewKitTestSupport.h"

namespace wbscreentest {

using plat::ui::Rect;

constexpr const char* kGroup = "@TGS#lesson";
// The closing tests' group, which no board opened before sign-in.
constexpr const char* kCloseGroup = "@TGS#closing";
constexpr const char* kMe = "5001";
const std::vector<std::string> kPosted = {"DOBRUSH",     "DOCAMMER",     "DOSAVE",          "DOVIDEO",
                                          "DOHANGUP",    "SHARETC",      "SHOWTOOLBAR",     "CLOSETOOLBAR",
                                          "CLOSE_SKETCHPAD"};

class WBScreenTest : public viewkittest::ViewKitTest {
 protected:
  void SetUp() override {
    ViewKitTest::SetUp();
    apptest::signIn(kMe, "token");
    for (const std::string& name : kPosted) {
      NotificationUtil::registerNotification(this, [this](const plat::Notification& n) { posted_.push_back(n.name); },
                                             name);
    }
  }
  void TearDown() override {
    // Animations still running end here, on this test's clock.
    advance(1);
    NotificationUtil::removeObserver(this);
    if (board_) board_->view()->removeFromSuperview();
    board_.reset();
    ViewKitTest::TearDown();
  }
  // A lesson's board, as the lesson room sets it up, over the window.
  void openLesson(bool teacher, bool hiddenItems = false) {
    board_ = std::make_shared<WBViewController>();
    board_->setIsAvPair(true);
    board_->setIsTeacher(teacher);
    board_->setHiddenitem(hiddenItems);
    board_->setRecode_id("room-1");
    board_->setTager_id("7002");
    board_->setIds(kGroup, std::string(kMe), std::string("teacher"));
    window_->addSubview(board_->view());
  }
  void openLive(bool master) {
    board_ = WBViewController::initWithShowType(kWBShowTypeLive);
    board_->setIds("@TGS#live", std::nullopt, master ? std::optional<std::string>("teacher") : std::nullopt);
    board_->setLiveinfo(course_);
    window_->addSubview(board_->view());
  }
  void tap(plat::ui::Button* button) {
    ASSERT_NE(button, nullptr);
    button->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  }
  void tick() { plat::MainLoop::main().runFor(plat::seconds(WBViewController::kSlideTickSeconds)); }
  double height() const { return board_->view()->bounds().size.height; }
  // Ticks until the slide stops (at most `limit` ticks); the count.
  int slideToEnd(int limit = 100) {
    int n = 0;
    while (board_->isSlideTimerRunning() && n < limit) {
      tick();
      ++n;
    }
    return n;
  }

  std::shared_ptr<WBViewController> board_;
  std::shared_ptr<LiveModel> course_ = std::make_shared<LiveModel>();
  std::vector<std::string> posted_;
};

// ---- Lesson layout ----

TEST_F(WBScreenTest, ATeacherGetsFourItemButtonsAStudentFiveByRole) {
  namespace ui = plat::ui;
  struct Case {
    bool teacher;
    std::vector<std::string> images;
  };
  const std::vector<Case> cases = {{true, {"enlarge", "Camera", "Brush", "Return3"}},
                                   {false, {"enlarge", "share3", "Camera", "Brush", "Return3"}}};
  const Rect screen = ui::Screen::mainScreen().bounds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.teacher ? "teacher" : "student");
    openLesson(c.teacher);
    itemlistview* list = board_->itemlist();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->frame(), (Rect{{screen.width() - 49, screen.height() - 304}, {39, 304}}));
    for (size_t i = 0; i < c.images.size(); ++i) {
      ASSERT_NE(list->getbtn(static_cast<int>(i)), nullptr);
      EXPECT_EQ(list->getbtn(static_cast<int>(i))->imageForState(ui::kControlStateNormal),
                ui::Image::imageNamed(c.images[i]));
      EXPECT_FALSE(list->getbtn(static_cast<int>(i))->isHidden());
    }
    EXPECT_EQ(list->getbtn(static_cast<int>(c.images.size())), nullptr);
    const int shift = c.teacher ? 0 : 1;
    EXPECT_EQ(board_->buttonSave(), c.teacher ? nullptr : list->getbtn(1));
    EXPECT_EQ(board_->buttonCamera(), list->getbtn(1 + shift));
    EXPECT_EQ(board_->buttonBrush(), list->getbtn(2 + shift));
    EXPECT_EQ(board_->buttonVideo(), list->getbtn(3 + shift));
    EXPECT_EQ(board_->buttonBrush()->imageForState(ui::kControlStateSelected), ui::Image::imageNamed("Brush"));
    ASSERT_NE(board_->buttonHangup(), nullptr);
    EXPECT_EQ(board_->buttonHangup()->frame(), (Rect{{screen.width() - 37, 12}, {26, 26}}));
    EXPECT_EQ(board_->buttonHangup()->imageForState(ui::kControlStateNormal), ui::Image::imageNamed("Exit2"));
    EXPECT_EQ(board_->buttonHangup()->imageForState(ui::kControlStateHighlighted), ui::Image::imageNamed("Exit2"));
    // Stacking: background, drawing view, then the controls; the tool
    // strip above the colour strip.
    const auto& views = board_->view()->subviews();
    ASSERT_GE(views.size(), 5u);
    EXPECT_EQ(views[0].get(), static_cast<plat::ui::View*>(board_->bgView()));
    EXPECT_EQ(views[1].get(), static_cast<plat::ui::View*>(board_->drawView()));
    EXPECT_EQ(views.back().get(), static_cast<plat::ui::View*>(board_->toolView()));
    EXPECT_EQ(board_->drawView()->gid(), kGroup);
    EXPECT_EQ(board_->drawView()->master(), "teacher");
    EXPECT_TRUE(posted_.empty());
    board_->view()->removeFromSuperview();
  }
  // The share item posts "SHARETC"; the fold button's tap reaches the
  // screen, any other item's does not fold.
  tap(board_->buttonSave());
  EXPECT_EQ(posted_, std::vector<std::string>{"SHARETC"});
  board_->itemAction(*board_->buttonCamera());
  EXPECT_FALSE(board_->itemlist()->getbtn(0)->isSelected());
}

TEST_F(WBScreenTest, AHiddenChatPanelStartsFoldedShowingNarrowWithFourButtonsHidden) {
  openLesson(false, true);
  plat::ui::Button* fold = board_->itemlist()->getbtn(0);
  EXPECT_TRUE(fold->isSelected());
  EXPECT_EQ(fold->imageForState(plat::ui::kControlStateNormal), plat::ui::Image::imageNamed("narrow"));
  for (plat::ui::Button* b : {board_->buttonBrush(), board_->buttonVideo(), board_->buttonCamera(), board_->buttonSave()}) {
    EXPECT_TRUE(b->isHidden());
  }
  EXPECT_FALSE(board_->buttonHangup()->isHidden());
  EXPECT_TRUE(posted_.empty()) << "set up without posting";

  // The lesson room's own list unfolds: the flip follows, posting nothing.
  board_->hiddenitem(false);
  EXPECT_FALSE(fold->isSelected());
  EXPECT_EQ(fold->imageForState(plat::ui::kControlStateNormal), plat::ui::Image::imageNamed("enlarge"));
  advance(0.5);
  EXPECT_FALSE(board_->buttonBrush()->isHidden());
  board_->hiddenitem(false);
  EXPECT_TRUE(fold->isSelected()) << "the flag is not read";
  advance(0.5);
  EXPECT_TRUE(posted_.empty());
}

// ---- Brush and strips ----

TEST_F(WBScreenTest, TheBrushMovesTheListNinetyPointsAndSlidesTheStripsEightPointsATick) {
  openLesson(true);
  WBToolView* tools = board_->toolView();
  WBColorView* colours = board_->colorView();
  const double h = height();
  EXPECT_EQ(tools->frame(), (Rect{{0, h}, {board_->view()->bounds().width(), 44}}));
  EXPECT_EQ(colours->frame(), (Rect{{0, h}, {WBColorView::kWidth, 44}}));
  EXPECT_TRUE(tools->isHidden());
  EXPECT_TRUE(colours->isHidden());
  const Rect listStart = board_->itemlist()->frame();

  tap(board_->buttonBrush());
  EXPECT_TRUE(board_->buttonBrush()->isSelected());
  EXPECT_EQ(posted_, std::vector<std::string>{"DOBRUSH"});
  EXPECT_TRUE(board_->bViewSliding());

  // Tick by tick: the tool strip shows, climbs 8 points a tick and rests
  // with its bottom on the screen's; the colour strip starts behind it,
  // shows, climbs and rests on top of it.
  std::vector<double> toolY;
  std::vector<double> colourY;
  int ticks = 0;
  tick();
  ++ticks;
  EXPECT_FALSE(tools->isHidden());
  EXPECT_EQ(tools->frame().origin.y, h) << "showing is the whole first tick";
  while (board_->isSlideTimerRunning() && ticks < 100) {
    toolY.push_back(tools->frame().origin.y);
    colourY.push_back(colours->frame().origin.y);
    tick();
    ++ticks;
  }
  toolY.push_back(tools->frame().origin.y);
  colourY.push_back(colours->frame().origin.y);
  const double toolRest = static_cast<int>(h) - 44.0;
  const double colourRest = static_cast<int>(h - 44) - 44.0;
  EXPECT_EQ(tools->frame().origin.y, toolRest);
  EXPECT_EQ(colours->frame().origin.y, colourRest);
  EXPECT_FALSE(colours->isHidden());
  for (size_t i = 1; i < toolY.size(); ++i) {
    const double step = toolY[i - 1] - toolY[i];
    EXPECT_TRUE(step == 0 || step == 8 || toolY[i] == toolRest) << i;
    const double colourStep = colourY[i - 1] - colourY[i];
    EXPECT_TRUE(colourStep == 0 || colourStep == 8 || colourY[i] == colourRest || colourY[i] == toolRest) << i;
  }
  // 1 show + 6 climbs for the tool strip, 1 show + 6 climbs for the
  // colour strip at a height of 667 points.
  if (h == 667) {
    EXPECT_EQ(ticks, 14);
  }
  EXPECT_TRUE(board_->bShowToolColorView());
  EXPECT_FALSE(board_->bViewSliding());
  EXPECT_FALSE(board_->isSlideTimerRunning());
  // The item list rose 90 points in 0.3 s (the slide's ticks took 0.42 s).
  EXPECT_EQ(board_->itemlist()->frame().origin.y, listStart.origin.y - 90);

  // Off: the colour strip slides down behind the tool strip, then the tool
  // strip leaves; the list comes back down.
  tap(board_->buttonBrush());
  EXPECT_FALSE(board_->buttonBrush()->isSelected());
  slideToEnd();
  EXPECT_TRUE(tools->isHidden());
  EXPECT_TRUE(colours->isHidden());
  EXPECT_EQ(colours->frame().origin.y, static_cast<int>(h - 36));
  EXPECT_EQ(tools->frame().origin.y, static_cast<int>(h + 16));
  EXPECT_FALSE(board_->bShowToolColorView());
  EXPECT_EQ(board_->itemlist()->frame().origin.y, listStart.origin.y);
  EXPECT_EQ(posted_, (std::vector<std::string>{"DOBRUSH", "DOBRUSH"}));
}

TEST_F(WBScreenTest, FoldingWithTheBrushOnPostsCloseToolbarAndTurnsTheBrushOff) {
  openLesson(false);
  tap(board_->buttonBrush());
  slideToEnd();
  posted_.clear();
  plat::ui::Button* fold = board_->itemlist()->getbtn(0);
  tap(fold);
  EXPECT_TRUE(fold->isSelected());
  EXPECT_EQ(fold->imageForState(plat::ui::kControlStateNormal), plat::ui::Image::imageNamed("narrow"));
  EXPECT_EQ(posted_, (std::vector<std::string>{"CLOSETOOLBAR", "DOBRUSH"}));
  EXPECT_FALSE(board_->buttonBrush()->isSelected());
  slideToEnd();
  advance(0.5);
  EXPECT_TRUE(board_->toolView()->isHidden());
  EXPECT_TRUE(board_->buttonBrush()->isHidden()) << "the buttons turned away";

  tap(fold);
  EXPECT_EQ(posted_.back(), "SHOWTOOLBAR");
  EXPECT_EQ(fold->imageForState(plat::ui::kControlStateNormal), plat::ui::Image::imageNamed("enlarge"));
  // The room's closetoolbar: nothing with the brush off, off when on.
  board_->closetoolbar();
  EXPECT_EQ(posted_.back(), "SHOWTOOLBAR");
  tap(board_->buttonBrush());
  board_->closetoolbar();
  EXPECT_FALSE(board_->buttonBrush()->isSelected());
}

TEST_F(WBScreenTest, TwoBrushTapsWithinOneSlideEndOffWithTheStripsShownUntilTheNextTap) {
  openLesson(true);
  const Rect listStart = board_->itemlist()->frame();
  tap(board_->buttonBrush());
  tick();
  tick();
  tap(board_->buttonBrush());
  EXPECT_FALSE(board_->buttonBrush()->isSelected());
  EXPECT_TRUE(board_->bViewSliding()) << "the second request starts no slide";

  // The first slide finishes; the flag follows the brush; the timer ends
  // on the tick after.
  while (board_->bViewSliding()) tick();
  EXPECT_FALSE(board_->bShowToolColorView());
  EXPECT_TRUE(board_->isSlideTimerRunning());
  tick();
  EXPECT_FALSE(board_->isSlideTimerRunning());
  const double h = height();
  EXPECT_FALSE(board_->toolView()->isHidden());
  EXPECT_FALSE(board_->colorView()->isHidden());
  EXPECT_EQ(board_->colorView()->frame().maxY(), static_cast<int>(h - 44));
  advance(0.3);
  EXPECT_EQ(board_->itemlist()->frame().origin.y, listStart.origin.y);

  // The next tap: a slide that completes on its first tick.
  tap(board_->buttonBrush());
  EXPECT_TRUE(board_->bViewSliding());
  tick();
  EXPECT_FALSE(board_->bViewSliding());
  EXPECT_FALSE(board_->isSlideTimerRunning());
  EXPECT_TRUE(board_->bShowToolColorView());
  EXPECT_TRUE(board_->buttonBrush()->isSelected());
}

// ---- Live layouts ----

TEST_F(WBScreenTest, AViewersScreenShowsNoControlsAndHearsNoMenu) {
  course_->course_id = "300001";
  course_->course_title = "Grammar";
  course_->teacher_uid = 200001;
  openLive(false);
  EXPECT_TRUE(board_->itemlist()->isHidden());
  for (plat::ui::Button* b : {board_->buttonBrush(), board_->buttonCamera(), board_->buttonHangup(),
                              board_->buttonSave(), board_->buttonVideo()}) {
    EXPECT_TRUE(b->isHidden());
  }
  EXPECT_EQ(board_->cur_course_id(), "300001");
  EXPECT_EQ(board_->cur_course_title(), "Grammar");
  EXPECT_EQ(board_->cur_teacher_uid(), 200001);
  NotificationUtil::postNotification("SKETCHPAD_LIVE_MENU_BRUSH");
  NotificationUtil::postNotification("SKETCHPAD_LIVE_MENU_PICTURE");
  advance(0.2);
  EXPECT_TRUE(posted_.empty());
  EXPECT_FALSE(board_->buttonBrush()->isSelected());
  // A long press for everyone, the double tap for viewers only.
  int taps = 0;
  for (const auto& g : board_->view()->gestureRecognizers()) {
    if (auto* t = dynamic_cast<plat::ui::TapGestureRecognizer*>(g.get())) taps += t->numberOfTapsRequired() == 2;
  }
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(board_->view()->gestureRecognizers().size(), 2u);
}

TEST_F(WBScreenTest, ATeachersLiveScreenPostsNothingUntilTheMenuOrASave) {
  openLive(true);
  EXPECT_EQ(board_->view()->gestureRecognizers().size(), 1u) << "no double tap for the teacher";
  advance(1);
  EXPECT_TRUE(posted_.empty());
  EXPECT_TRUE(board_->itemlist()->isHidden());

  NotificationUtil::postNotification("SKETCHPAD_LIVE_MENU_BRUSH");
  EXPECT_EQ(posted_, std::vector<std::string>{"DOBRUSH"});
  EXPECT_TRUE(board_->buttonBrush()->isSelected());
  slideToEnd();
  EXPECT_TRUE(board_->bShowToolColorView());

  NotificationUtil::postNotification("SKETCHPAD_LIVE_MENU_PICTURE");
  EXPECT_EQ(posted_.size(), 1u) << "the picture entry waits 0.1 s";
  advance(0.11);
  EXPECT_TRUE(pumpUntil([&] { return posted_.back() == "DOCAMMER"; }));

  board_->doSave();
  EXPECT_EQ(posted_.back(), "DOSAVE");

  // After the teardown nothing reaches the screen, and a picture asked for
  // just before it does not open.
  posted_.clear();
  NotificationUtil::postNotification("SKETCHPAD_LIVE_MENU_PICTURE");
  board_->clearPage();
  EXPECT_EQ(board_->drawView(), nullptr);
  EXPECT_TRUE(board_->cur_course_id().empty());
  NotificationUtil::postNotification("SKETCHPAD_LIVE_MENU_BRUSH");
  NotificationUtil::postNotification("SKETCHPAD_LIVE_MENU_PICTURE");
  advance(0.2);
  plat::WorkQueue::global().drain();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(posted_.empty());
  EXPECT_TRUE(board_->buttonBrush()->isSelected());
}

TEST_F(WBScreenTest, TheCourseExtensionGivesTheBackgroundItsDefaultPicture) {
  course_->course_ext = R"({"wb_status": 1, "wb_bg_url": "wb/bg-1.png"})";
  openLive(false);
  EXPECT_EQ(board_->bgView()->getCurImageUrl(), std::optional<std::string>("wb/bg-1.png"));
  board_->view()->removeFromSuperview();
  course_->course_ext = "not json";
  openLive(false);
  EXPECT_EQ(board_->bgView()->getCurImageUrl(), std::nullopt);
}

// ---- Picture ----

TEST_F(WBScreenTest, PictureOfTheBoardOverALessonScreenWithTheBrushOn) {
  namespace ui = plat::ui;
  // The lesson screen's base: a plain screen of its own colour.
  auto lesson = std::make_shared<ui::View>(window_->bounds());
  lesson->setBackgroundColor(ui::Color::fromBytes(20, 90, 160));
  window_->addSubview(lesson);
  openLesson(false);
  tap(board_->buttonBrush());
  slideToEnd();
  advance(0.5);

  auto image = ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(image);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    ui::writeSnapshot(*window_, std::string(dir) + "/whiteboard_screen_brush.png", 1);
  }
  const int w = image->pixelWidth();
  const int h = image->pixelHeight();
  auto rgb = [&](int x, int y) {
    const ui::Color c = image->pixelAt(x, y);
    return std::vector<int>{static_cast<int>(c.red * 255 + 0.5), static_cast<int>(c.green * 255 + 0.5),
                            static_cast<int>(c.blue * 255 + 0.5)};
  };
  // The board covers the lesson screen with its dark surface.
  EXPECT_EQ(rgb(w / 3, h / 3), (std::vector<int>{0x2D, 0x31, 0x32}));
  EXPECT_EQ(rgb(w / 3, 30), (std::vector<int>{0x2D, 0x31, 0x32})) << "no title bar backdrop";
  // The tool strip at the bottom, in its grey, away from its controls.
  EXPECT_EQ(rgb(w / 2, h - 2), (std::vector<int>{33, 33, 33}));
  // The colour strip above it: black at 0.4 over the board, or a swatch.
  const auto strip = rgb(2, h - 44 - 22);
  EXPECT_NE(strip, (std::vector<int>{0x2D, 0x31, 0x32}));
  // The item list's buttons, raised by 90 points: the hang-up and the
  // brush images are drawn.
  const Rect brush = board_->buttonBrush()->convertRectToView(board_->buttonBrush()->bounds(), window_.get());
  EXPECT_TRUE(board_->buttonBrush()->isSelected());
  int white = 0;
  for (int y = static_cast<int>(brush.minY()); y < static_cast<int>(brush.maxY()); ++y) {
    for (int x = static_cast<int>(brush.minX()); x < static_cast<int>(brush.maxX()); ++x) {
      white += rgb(x, y) == std::vector<int>{255, 255, 255};
    }
  }
  EXPECT_GT(white, 20) << "the brush mark";
  const Rect hang = board_->buttonHangup()->frame();
  EXPECT_NE(rgb(static_cast<int>(hang.midX()), static_cast<int>(hang.midY())), (std::vector<int>{0x2D, 0x31, 0x32}));
}

// ---- Closing the board ----

class WBScreenCloseTest : public chatsignedintest::ChatSignedInTest {
 protected:
  void SetUp() override {
    chatsignedintest::ChatSignedInTest::SetUp();
    // The lesson group holds the signed-in user: the sign-in's group-list
    // sync drops the conversation of a group it does not list, which could
    // land after the closing message was kept.
    testnet::GroupRecord group;
    group.owner = chatsignedintest::kTinyId;
    group.members.push_back({group.owner, 400, 1, "", 0, {}});
    server.setGroup(kCloseGroup, group);
    for (const char* name : {"CLOSE_SKETCHPAD", "DOHANGUP", "DOVIDEO"}) {
      NotificationUtil::registerNotification(this, [this](const plat::Notification& n) { posted_.push_back(n.name); },
                                             name);
    }
  }
  void TearDown() override {
    NotificationUtil::removeObserver(this);
    board_.reset();
    chatsignedintest::ChatSignedInTest::TearDown();
  }
  void open() {
    board_ = std::make_shared<WBViewController>();
    board_->setIds(kCloseGroup, std::string(chatsignedintest::kUid), std::string("teacher"));
    board_->view();
  }
  std::shared_ptr<WBViewController> board_;
  std::vector<std::string> posted_;
};

TEST_F(WBScreenCloseTest, HangingUpSendsTheClosingMessageAndThenPostsCloseSketchpad) {
  signInOrFail();
  open();
  board_->doHangup();
  EXPECT_EQ(posted_, std::vector<std::string>{"DOHANGUP"});
  ASSERT_TRUE(PumpUntil([&] { return posted_.size() == 2; }));
  EXPECT_EQ(posted_[1], "CLOSE_SKETCHPAD");
  ASSERT_EQ(server.sentMessages().size(), 1u);
  EXPECT_EQ(server.sentMessages()[0].groupId, kCloseGroup);
  // The kit keeps the sent message in its store on its own thread.
  std::vector<std::shared_ptr<ZELMessage>> mine;
  ASSERT_TRUE(PumpUntil([&] {
    mine = ZELManager::sharedInstance().getConversation(2, std::string(kCloseGroup))->getLastMsgs(1);
    return mine.size() == 1;
  }));
  ASSERT_EQ(mine[0]->elemCount(), 1);
  const auto text = std::dynamic_pointer_cast<ZELTextElem>(mine[0]->getElem(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(plat::json::parse(text->text.value_or("")),
            plat::json::parse(std::string(R"({"type": 4, "text": "", "sender": ")") + chatsignedintest::kUid + "\"}"));
}

TEST_F(WBScreenCloseTest, AClosingMessageThatFailsLeavesTheScreenAndPostsNoCloseSketchpad) {
  signInOrFail();
  server.setSendError("group_open_svc.group_msg_send", 10010, "group gone");
  open();
  board_->doVideo();
  ASSERT_TRUE(PumpUntil([&] { return server.sentMessages().size() == 1; }));
  const auto mine = ZELManager::sharedInstance().getConversation(2, std::string(kCloseGroup))->getLastMsgs(1);
  ASSERT_EQ(mine.size(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return mine[0]->status() == 3; }));
  Settle();
  EXPECT_EQ(posted_, std::vector<std::string>{"DOVIDEO"});
  EXPECT_NE(board_->drawView(), nullptr) << "the screen stays";
}

}  // namespace wbscreentest
