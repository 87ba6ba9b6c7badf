// The live rooms' small views on the manual clock: the centred tip (its
// geometry in the key window and in a view, its removal), the countdown
// (its titles and one callback at 3 s), the whiteboard tool column's rests,
// switches and spin, the teacher's dragged picture kept inside the screen,
// the right menu's own window (backdrop, sheet, share toast, key window
// given back) and the avatar cell's placeholder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Layer.h"
#include "app/core/TimeUtil.h"
#include "app/live/BQLiveAVGView.h"
#include "app/live/BQReadyView.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveSuperStudentCollectionViewCell.h"
#include "app/live/LiveTipsView.h"
#include "app/live/LiveWatchReportList.h"
#include "app/live/LiveWatchRoomRightMenu.h"
#include "app/live/LiveWbMenu.h"
#include "app/ui/NibUtil.h"
#include "platform/WorkQueue.h"
#include "platform/ui/AnimatedImage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/live/LiveTestSupport.h"

namespace livesmallviewstest {

using plat::ui::Rect;

class LiveSmallViewsTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
  }
  void TearDown() override {
    pass(5);
    finger_.reset();
    LiveTest::TearDown();
  }
  std::unique_ptr<plat::ui::TouchInjector> finger_;
};

TEST_F(LiveSmallViewsTest, TipsAreCentredAndRemoveThemselves) {
  const Rect screen = plat::ui::Screen::mainScreen().bounds();
  // No view: the key window, centred on the screen, 5 s.
  auto tip = LiveTipsView::showWithStr("Loading...");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->superview(), window_.get());
  EXPECT_EQ(tip->frame(), Rect(50, screen.height() / 2 - 38, screen.width() - 100, 77));
  EXPECT_EQ(tip->textLabel()->text(), "Loading...");
  EXPECT_EQ(tip->textLabel()->frame(), Rect(0, 5, screen.width() - 120, 62));
  EXPECT_EQ(tip->textLabel()->numberOfLines(), 4);
  EXPECT_EQ(tip->loading(), nullptr);
  pass(4.9);
  EXPECT_EQ(tip->superview(), window_.get());
  pass(0.2);
  EXPECT_EQ(tip->superview(), nullptr);

  // In a view, with the loading mark, for the given time.
  auto host = std::make_shared<plat::ui::View>(Rect(0, 0, 300, 401));
  window_->addSubview(host);
  auto loading = LiveTipsView::showWithStr("Network error", host.get(), 3600, true);
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->superview(), host.get());
  EXPECT_EQ(loading->frame(), Rect(50, 200.5 - 41, 200, 82));
  ASSERT_NE(loading->loading(), nullptr);
  EXPECT_EQ(loading->loading()->frame().y(), 13);
  EXPECT_DOUBLE_EQ(loading->loading()->center().x, 100);
  // The resources' animated "loading_1.gif" at half its size, on a clear
  // ground, taking no touches, turning on the clock.
  const auto gif = loading->loading()->animatedImage();
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->name(), "loading_1.gif");
  ASSERT_GT(gif->images().size(), 1u);
  EXPECT_EQ(loading->loading()->frame().size, (plat::ui::Size{gif->size().width / 2, gif->size().height / 2}));
  EXPECT_EQ(loading->loading()->backgroundColor(), plat::ui::Color::clearColor());
  EXPECT_FALSE(loading->loading()->isUserInteractionEnabled());
  EXPECT_EQ(loading->loading()->displayedImage(), gif->images()[0]);
  clock_->advance(gif->delays()[0]);
  EXPECT_EQ(loading->loading()->displayedImage(), gif->images()[1]);
  EXPECT_EQ(loading->textLabel()->frame(), Rect(5, 12, 180, 67));
  // A holder may take it away earlier; the later removal does nothing more.
  loading->removeFromSuperview();
  host->addSubview(loading);
  pass(10);
  EXPECT_EQ(loading->superview(), host.get());
  loading->removeFromSuperview();
}

class ReadyDelegate : public BQReadyViewDelegate {
 public:
  explicit ReadyDelegate(std::vector<std::string>* log) : log_(log) {}
  void end() override { log_->push_back("delegate"); }
  std::vector<std::string>* log_;
};

TEST_F(LiveSmallViewsTest, TheCountdownCallsBackOnceThreeSecondsAfterInit) {
  std::vector<std::string> log;
  auto delegate = std::make_shared<ReadyDelegate>(&log);
  std::weak_ptr<BQReadyView> weak;
  {
    auto ready = BQReadyView::init();
    weak = ready;
    ready->setDelegate(delegate);
    ready->setEnd([&] { log.push_back("block"); });
    EXPECT_EQ(ready->countButton()->titleForState(plat::ui::kControlStateNormal).value_or(""), "3");
    EXPECT_EQ(ready->frame(), plat::ui::Screen::mainScreen().bounds());
  }
  // The count runs from init, before it is shown.
  pass(1);
  ASSERT_FALSE(weak.expired()) << "the timer holds it";
  EXPECT_EQ(weak.lock()->countButton()->titleForState(plat::ui::kControlStateNormal).value_or(""), "2");
  weak.lock()->show();
  EXPECT_EQ(weak.lock()->superview(), window_.get());
  pass(1);
  EXPECT_EQ(weak.lock()->countButton()->titleForState(plat::ui::kControlStateNormal).value_or(""), "1");
  EXPECT_TRUE(log.empty());
  pass(1);
  EXPECT_EQ(log, (std::vector<std::string>{"delegate", "block"}));
  pass(3);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(weak.expired()) << "removed and let go";
  // A delegate that hears nothing: the block still runs.
  int blocks = 0;
  auto plain = std::make_shared<BQReadyViewDelegate>();
  auto second = BQReadyView::init();
  second->setDelegate(plain);
  second->setEnd([&] { ++blocks; });
  second.reset();
  pass(3);
  EXPECT_EQ(blocks, 1);
}

TEST_F(LiveSmallViewsTest, TheWhiteboardColumnRestsSwitchesAndSpins) {
  auto menu = LiveWbMenu::loadFromInterfaceFile();
  ASSERT_NE(menu, nullptr);
  int cameras = 0, closes = 0, pictures = 0;
  std::vector<bool> keyboards;
  menu->showWithBcamera([&] { ++cameras; }, [&] { ++pictures; }, {}, [&](bool on) { keyboards.push_back(on); }, {},
                        {}, {}, [&](plat::ui::Button&) { ++closes; });
  window_->addSubview(menu);
  const Rect screen = plat::ui::Screen::mainScreen().bounds();
  EXPECT_EQ(menu->frame(), Rect(screen.width() - 64, screen.height() - 334, 64, 334));
  for (int tag : {1001, 1002, 1003, 1004, 1005, 1006, 10010, 10011}) EXPECT_NE(menu->viewWithTag(tag), nullptr) << tag;
  struct Case {
    std::shared_ptr<plat::ui::Button> button;
    int* count;
    double rest;
  };
  for (const Case& c : {Case{menu->btnCamera(), &cameras, 1.5}, Case{menu->btnClose(), &closes, 0.5}}) {
    SCOPED_TRACE(c.rest);
    ASSERT_TRUE(finger_->tapView(*c.button));
    EXPECT_EQ(*c.count, 1);
    pass(c.rest - 0.1);
    finger_->tapView(*c.button);
    EXPECT_EQ(*c.count, 1) << "a second tap while it rests does nothing";
    pass(0.2);
    ASSERT_TRUE(finger_->tapView(*c.button));
    EXPECT_EQ(*c.count, 2);
    pass(c.rest);
  }
  EXPECT_FALSE(menu->btnClose()->isSelected()) << "flipped twice";
  ASSERT_TRUE(finger_->tapView(*menu->btnKeyBorad()));
  ASSERT_TRUE(finger_->tapView(*menu->btnKeyBorad()));
  EXPECT_EQ(keyboards, (std::vector<bool>{true, false}));
  // A second set-up replaces the callbacks, not the actions.
  int later = 0;
  menu->showWithBcamera({}, [&] { ++later; }, {}, {}, {}, {}, {}, {});
  ASSERT_TRUE(finger_->tapView(*menu->btnPicture()));
  EXPECT_EQ(pictures, 0);
  EXPECT_EQ(later, 1);
  // Hidden with a spin: all but the close button.
  menu->toggleAnima(true);
  pass(0.6);
  for (const auto& b : {menu->btnCamera(), menu->btnPicture(), menu->btnBrush(), menu->btnKeyBorad(),
                        menu->btnChat(), menu->btnLetter(), menu->btnSave()}) {
    EXPECT_TRUE(b->isHidden());
  }
  EXPECT_FALSE(menu->btnClose()->isHidden());
  ASSERT_TRUE(finger_->tapView(*menu->btnClose()));
  EXPECT_EQ(closes, 2) << "the callbacks were replaced";
  EXPECT_TRUE(menu->btnClose()->isSelected());
  menu->toggleAnima(false);
  pass(0.6);
  EXPECT_FALSE(menu->btnCamera()->isHidden());
  EXPECT_DOUBLE_EQ(menu->btnCamera()->alpha(), 1);
  // Between the buttons a touch reaches what lies below.
  EXPECT_EQ(menu->hitTest({2, 2}), nullptr);
}

class Mover : public BQLiveAVGViewDelegate {
 public:
  void moveChange() override { ++moves; }
  int moves = 0;
};

TEST_F(LiveSmallViewsTest, TheTeachersPictureIsKeptInsideTheScreen) {
  auto view = std::make_shared<BQLiveAVGView>(Rect(100, 100, 90, 160));
  auto mover = std::make_shared<Mover>();
  view->setLiveAvgViewDelegate(mover);
  view->setIsLockBound(true);
  view->setInsets({0, 0, 60, 20});
  window_->addSubview(view);
  // Dragged 130 points left: the centre stood left of w/2 + left when the
  // finger lifted, so it lands exactly there.
  auto touch = finger_->down({150, 180});
  finger_->move(touch, {20, 180});
  EXPECT_EQ(mover->moves, 1);
  finger_->up(touch);
  EXPECT_EQ(view->center().x, 45);
  EXPECT_EQ(view->center().y, 180);
  EXPECT_EQ(mover->moves, 2);
  // Without the lock it stays where the finger left it; only moves tell.
  view->setIsLockBound(false);
  touch = finger_->down({45, 180});
  finger_->move(touch, {10, 170});
  finger_->up(touch);
  EXPECT_EQ(view->center().x, 10);
  EXPECT_EQ(mover->moves, 3);
  // With dragEnable the container ignores touches.
  view->setDragEnable(true);
  touch = finger_->down({10, 170});
  finger_->move(touch, {200, 300});
  finger_->up(touch);
  EXPECT_EQ(view->center().x, 10);
  EXPECT_EQ(mover->moves, 3);
}

TEST_F(LiveSmallViewsTest, TheRightMenuOpensItsOwnWindowAndGivesTheKeyBack) {
  LiveWatchRoomRightMenu::registerInterfaceFile();
  auto model = LiveModel::modelWithDictionary(Json::Value(Json::objectValue));
  std::weak_ptr<LiveWatchRoomRightMenu> weak;
  {
    auto menu = std::dynamic_pointer_cast<LiveWatchRoomRightMenu>(
        NibUtil::loadNibViewWithNibName(LiveWatchRoomRightMenu::kInterfaceFile, nullptr));
    ASSERT_NE(menu, nullptr);
    menu->show(model);
    weak = menu;
  }
  ASSERT_FALSE(weak.expired()) << "its window holds it";
  auto menu = weak.lock();
  const Rect screen = plat::ui::Screen::mainScreen().bounds();
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  ASSERT_EQ(key, menu->mOriginalWindow().get());
  EXPECT_EQ(key->windowLevel(), plat::ui::kWindowLevelAlert);
  EXPECT_EQ(menu->frame(), Rect(0, screen.height() - 160, screen.width(), 160));
  EXPECT_EQ(menu->mBackgroundView()->frame(), screen);
  pass(0.3);
  EXPECT_DOUBLE_EQ(menu->alpha(), 1);
  EXPECT_EQ(menu->model(), model);
  plat::ui::TouchInjector onMenu(*menu->mOriginalWindow());
  // Share only toasts; a touch on the sheet outside its buttons keeps it.
  ASSERT_TRUE(onMenu.tapView(*menu->viewWithTag(LiveWatchRoomRightMenu::kTagShare)));
  ASSERT_NE(plat::ui::Toast::current(), nullptr);
  EXPECT_EQ(plat::ui::Toast::current()->text(), "share");
  onMenu.tap({5, screen.height() - 5});
  pass(0.3);
  EXPECT_NE(menu->mOriginalWindow(), nullptr);
  // The backdrop closes it; the main window is key again.
  onMenu.tap({10, 10});
  pass(0.3);
  EXPECT_EQ(menu->mOriginalWindow(), nullptr);
  EXPECT_EQ(plat::ui::Application::sharedApplication().keyWindow(), window_.get());
  menu.reset();
  EXPECT_TRUE(weak.expired());
  // Report closes the menu and opens the report sheet for the course.
  auto again = std::dynamic_pointer_cast<LiveWatchRoomRightMenu>(
      NibUtil::loadNibViewWithNibName(LiveWatchRoomRightMenu::kInterfaceFile, nullptr));
  again->show(model);
  again->reportClick();
  pass(0.3);
  EXPECT_EQ(again->mOriginalWindow(), nullptr);
  std::shared_ptr<LiveWatchReportList> sheet;
  for (plat::ui::Window* w : plat::ui::Application::sharedApplication().windows()) {
    for (const auto& v : w->subviews()) {
      if (auto s = std::dynamic_pointer_cast<LiveWatchReportList>(v)) sheet = s;
    }
  }
  ASSERT_NE(sheet, nullptr);
  sheet->cancle();
  pass(0.3);
  EXPECT_EQ(sheet->mOriginalWindow(), nullptr);
  EXPECT_EQ(plat::ui::Application::sharedApplication().keyWindow(), window_.get());
}

TEST_F(LiveSmallViewsTest, AnAvatarWithoutACachedProfileIsThePlaceholder) {
  auto cell = std::make_shared<LiveSuperStudentCollectionViewCell>(Rect(0, 0, 32, 32));
  cell->setContent("987654");
  ASSERT_NE(cell->avatar()->image(), nullptr);
  EXPECT_EQ(cell->avatar()->image()->name(), "default_head.jpg");
  EXPECT_EQ(cell->avatar()->layer().cornerRadius(), 16);
  EXPECT_EQ(cell->avatar()->frame(), cell->bounds());
}

}  // namespace livesmallviewstest
