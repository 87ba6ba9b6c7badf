// The movable views: the player surface, which takes no drag until asked,
// the snap back inside the screen with insets, the stream view base with
// its delegate and hooks, and the preview view's layer.
#include <gtest/gtest.h>

#include <memory>

#include "app/ui/BQBaseVedioView.h"
#include "app/ui/MNMoveView.h"
#include "app/ui/PlayerView.h"
#include "app/ui/PreviewView.h"
#include "platform/ui/Layer.h"
#include "tests/app/ui/ViewKitTestSupport.h"

namespace {

// Places views straight into the window, so their centres are window points and can be used for
// the finger as they are.
class MovableViewsTest : public viewkittest::ViewKitTest {
 protected:
  template <class T>
  std::shared_ptr<T> place(plat::ui::Rect frame = plat::ui::Rect(100, 200, 100, 80)) {
    auto view = plat::ui::make<T>(frame);
    window_->addSubview(view);
    return view;
  }
  // Drags the view's centre by (dx, dy) with a finger.
  void drag(const plat::ui::View& view, double dx, double dy) {
    const plat::ui::Point from = view.center();
    // The drag takes 0.2 seconds in 4 moves; the delegate test counts on that number.
    finger_->drag(from, {from.x + dx, from.y + dy}, 0.2, 4);
  }
};

// Counts the calls, so a snap back can be told from the moves of the finger.
struct MoveProbe : BQVedioMiniViewDelegate {
  int moves = 0;
  void moveChange() override { ++moves; }
};

TEST_F(MovableViewsTest, APlayerViewFollowsAFingerOnlyOnceDragEnableIsNo) {
  auto view = place<PlayerView>();
  // The flag works against its name: true blocks the finger and false lets the view follow. The
  // player surface starts with true, a plain movable view with false.
  EXPECT_TRUE(view->dragEnable());
  drag(*view, 40, 30);
  EXPECT_EQ(view->center(), (plat::ui::Point{150, 240})) << "blocked";
  view->setDragEnable(false);
  drag(*view, 40, 30);
  EXPECT_EQ(view->center(), (plat::ui::Point{190, 270}));
  auto plain = place<MNMoveView>();
  EXPECT_FALSE(plain->dragEnable()) << "a movable view can be dragged by default";
}

TEST_F(MovableViewsTest, ReleasedOutsideTheScreenTheViewSnapsBackInsideTheInsets) {
  const plat::ui::Size screen = plat::ui::Screen::mainScreen().bounds().size;
  struct Case {
    const char* what;
    double dx, dy;
    bool lock;
    plat::ui::Point expected;  // the centre after the release
  };
  // A 100 x 80 view at centre (150, 240); insets top 10, left 10, bottom 20, right 20.
  const Case cases[] = {
      {"half outside the left edge", -150, 0, true, {50 + 10, 240}},
      {"under the bottom edge", 0, screen.height - 240 + 30, true, {150, screen.height - 40 - 20}},
      {"past the right edge", screen.width, 0, true, {screen.width - 50 - 20, 240}},
      {"above the top edge", 0, -260, true, {150, 40 + 10}},
      {"inside: stays", 30, 40, true, {180, 280}},
      {"no lock: half outside stays", -150, 0, false, {0, 240}},
      {"no lock: under the bottom stays", 0, screen.height, false, {150, 240 + screen.height}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto view = place<MNMoveView>();
    view->setIsLockBound(c.lock);
    // The order is top, left, bottom, right, so the near sides keep 10 points and the far sides
    // 20.
    view->setInsets({10, 10, 20, 20});
    drag(*view, c.dx, c.dy);
    // With the lock, a centre stops at half the view's size plus the inset. On the left, 150 - 150
    // = 0 becomes 50 + 10 = 60, while at the bottom 40 and 20 are taken off the screen height.
    // Without it the released centre stays.
    EXPECT_EQ(view->center(), c.expected);
    view->removeFromSuperview();
  }
}

TEST_F(MovableViewsTest, TheStreamViewBaseTellsItsDelegateOfEveryMoveAndKeepsItsFlags) {
  auto view = place<BQBaseVedioView>();
  auto probe = std::make_shared<MoveProbe>();
  view->setDelegate(probe);
  view->setIsLockBound(true);
  drag(*view, -150, 0);
  EXPECT_EQ(probe->moves, 4 + 1) << "four moves and the snap back";
  // The drag ends at 150 - 150 = 0. No insets are set, so the view comes back to half its width,
  // 50.
  EXPECT_EQ(view->center().x, 50);
  view->setDragEnable(true);
  drag(*view, 40, 0);
  // The count stays at 5, as a blocked drag reports nothing.
  EXPECT_EQ(probe->moves, 5);
  EXPECT_EQ(view->center().x, 50);

  EXPECT_FALSE(view->isPause());
  view->pasue();
  EXPECT_TRUE(view->isPause());
  view->play();
  EXPECT_FALSE(view->isPause());
  EXPECT_EQ(view->getBufferLength(), 0);
  // The base answers with fixed values: it has no buffer and says it is playing even though
  // nothing was started.
  EXPECT_TRUE(view->getIsPlaying());
  view->setMediaURL("rtmp://127.0.0.1/live/1");
  view->start();
  view->clearAll();
  EXPECT_EQ(view->mediaURL(), "rtmp://127.0.0.1/live/1") << "the base's hooks do nothing";
}

TEST_F(MovableViewsTest, APreviewViewHoldsOneLayerOverItsBounds) {
  auto view = place<PreviewView>(plat::ui::Rect(0, 0, 120, 90));
  EXPECT_EQ(view->backgroundColor(), plat::ui::Color::blackColor());
  auto first = plat::ui::Layer::layer();
  view->setPreviewLayer(first);
  view->setPreviewLayer(first);
  EXPECT_EQ(view->layer().sublayers().size(), 1u) << "the same layer again changes nothing";
  EXPECT_TRUE(view->clipsToBounds());
  EXPECT_EQ(first->frame(), view->bounds());
  auto second = plat::ui::Layer::layer();
  view->setPreviewLayer(second);
  // A view holds one preview layer, so setting another must first detach the old one.
  EXPECT_EQ(first->superlayer(), nullptr);
  EXPECT_EQ(second->superlayer(), &view->layer());
  view->setBounds(plat::ui::Rect(0, 0, 200, 100));
  // The layer's frame is matched to the bounds during layout, so the layout is forced before the
  // frame is read.
  view->layoutIfNeeded();
  EXPECT_EQ(second->frame(), view->bounds());
}

}  // namespace
