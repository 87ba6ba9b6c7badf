/*
 * Feeds injected touches through a window to gesture recognizers and checks which of them fire, in
 * what states, and what the views beneath still receive. The tests share a fixture with a key
 * window and one view filling it. Recognizers are attached to that view, a TouchInjector plays the
 * finger, and handlers count calls or record states. Recognizers that depend on time are driven by
 * advance(), so the amounts passed to it, set against each recognizer's limits, decide the
 * outcomes.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

using testing::UiTest;

// The base fixture is set up first, then the window, then the pad that covers it, so a touch at
// any point of the window lands on the pad or on something inside it.
class GestureTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window = make<Window>(Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    pad = make<View>(Rect(0, 0, 320, 480));
    window->addSubview(pad);
  }
  std::shared_ptr<Window> window;
  std::shared_ptr<View> pad;
};

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail) {
  int singles = 0, doubles = 0;
  auto single = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++singles; });
  auto twice = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++doubles; });
  twice->setNumberOfTapsRequired(2);
  // Without this link the single tap would have no reason to wait, and the first tap would be
  // reported at once.
  single->requireGestureRecognizerToFail(twice);
  pad->addGestureRecognizer(single);
  pad->addGestureRecognizer(twice);
  TouchInjector touch(*window);

  touch.tap({100, 100});
  EXPECT_EQ(singles, 0) << "held while a second tap may come";
  // 0.4 seconds is long enough for the double tap to give up, which releases the held single tap.
  advance(0.4);
  EXPECT_EQ(singles, 1);
  EXPECT_EQ(doubles, 0);

  touch.tap({100, 100}, 2);
  advance(0.4);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(singles, 1) << "the double tap won";

  // Two taps too far apart in time are two single taps.
  touch.tap({100, 100});
  advance(0.4);
  touch.tap({100, 100});
  advance(0.4);
  // One single from the first part and two from here make 3; the pair that won as a double added
  // none.
  EXPECT_EQ(singles, 3);
  EXPECT_EQ(doubles, 1);
}

TEST_F(GestureTest, LongPressBeginsAfterItsDurationAndFailsWhenMovedTooFar) {
  std::vector<GestureState> states;
  auto press = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& g) { states.push_back(g.state()); });
  press->setMinimumPressDuration(0.8);
  pad->addGestureRecognizer(press);
  TouchInjector touch(*window);

  auto t = touch.down({50, 50});
  // 0.7 is short of the 0.8 required; the next 0.2 brings the press to 0.9 and it begins, with the
  // finger still down.
  advance(0.7);
  EXPECT_TRUE(states.empty());
  advance(0.2);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0], GestureState::Began);
  // (60, 60) is about 14 points from the start, more than the allowance, yet the press goes on
  // with Changed. The allowance counts only until the press has begun.
  touch.move(t, {60, 60});
  touch.up(t);
  EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));

  states.clear();
  t = touch.down({50, 50});
  touch.move(t, {50, 70});  // past the 10-point allowance
  advance(1);
  touch.up(t);
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(press->state(), GestureState::Possible) << "reset for the next press";
}

TEST_F(GestureTest, SwipesByDirectionAndPanTranslation) {
  int lefts = 0, rights = 0;
  auto left = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { ++lefts; });
  left->setDirection(kSwipeDirectionLeft);
  auto right = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { ++rights; });
  right->setDirection(kSwipeDirectionRight);
  pad->addGestureRecognizer(left);
  pad->addGestureRecognizer(right);
  TouchInjector touch(*window);
  touch.swipe({200, 100}, {100, 100});
  EXPECT_EQ(lefts, 1);
  EXPECT_EQ(rights, 0);
  // A drift of 10 points down over 100 points across still counts as a swipe to the right.
  touch.swipe({100, 100}, {200, 110});
  EXPECT_EQ(rights, 1);
  touch.swipe({100, 100}, {130, 100});  // too short
  // At 150 points this goes further than the swipes that passed, so it is the time and not the
  // distance that rules it out.
  touch.drag({100, 100}, {250, 100}, 2.0, 4);  // too slow
  EXPECT_EQ(rights, 1);

  // The swipes are taken off so that they cannot compete with the pan for the same movement.
  pad->removeGestureRecognizer(left.get());
  pad->removeGestureRecognizer(right.get());
  Point last;
  std::vector<GestureState> states;
  auto pan = std::make_shared<PanGestureRecognizer>();
  pan->addTarget([&](GestureRecognizer& g) {
    states.push_back(g.state());
    // The cast holds because this target is added to a pan recognizer only.
    last = static_cast<PanGestureRecognizer&>(g).translationInView(pad.get());
  });
  pad->addGestureRecognizer(pan);
  touch.pan({10, 10}, {90, 50});
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), GestureState::Began);
  EXPECT_EQ(states.back(), GestureState::Ended);
  // Measured from where the finger went down: 90 - 10 = 80 across and 50 - 10 = 40 down, with no
  // part lost to the distance needed before the pan begins.
  EXPECT_DOUBLE_EQ(last.x, 80);
  EXPECT_DOUBLE_EQ(last.y, 40);
}

TEST_F(GestureTest, RecognizedTapCancelsTheViewsTouchesAndControlsKeepTheirTaps) {
  // Sits inside the pad and takes the touch, while the recognizer belongs to the pad above it. The
  // overrides only count, so they show which of the two endings the view was given.
  struct Counting : View {
    int ended = 0, cancelled = 0;
    using View::View;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&, const Event&) override { ++ended; }
    void touchesCancelled(const std::vector<std::shared_ptr<Touch>>&, const Event&) override { ++cancelled; }
  };
  auto counting = make<Counting>(Rect(0, 0, 100, 100));
  pad->addSubview(counting);
  int taps = 0;
  auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; });
  pad->addGestureRecognizer(tap);
  TouchInjector touch(*window);
  touch.tap({50, 50});
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(counting->ended, 0);
  EXPECT_EQ(counting->cancelled, 1);

  // With cancelling off both sides get the tap: the recognizer fires and the view sees an ordinary
  // end.
  tap->setCancelsTouchesInView(false);
  touch.tap({50, 50});
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(counting->ended, 1);

  // A delegate may refuse the touch.
  struct Refuse : GestureRecognizerDelegate {
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) override { return false; }
  };
  auto refuse = std::make_shared<Refuse>();
  tap->setDelegate(refuse);
  touch.tap({50, 50});
  EXPECT_EQ(taps, 2);
  // The refusing delegate must go before the button is tried, or the tap count would stay at 2 for
  // the wrong reason.
  tap->setDelegate({});

  // A button inside keeps its tap; the pad's tap recognizer is not asked.
  auto button = Button::buttonWithType(ButtonType::Custom);
  // Placed clear of the counting view, which covers only the first 100 points each way.
  button->setFrame(Rect(200, 200, 60, 40));
  pad->addSubview(button);
  int pressed = 0;
  button->addTarget(nullptr, [&](Control&) { ++pressed; }, kControlEventTouchUpInside);
  ASSERT_TRUE(touch.tapView(*button));
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(taps, 2);
}

}  // namespace
}  // namespace plat::ui
