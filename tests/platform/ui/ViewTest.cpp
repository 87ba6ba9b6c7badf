/*
 * Builds small view trees and checks what they report back: converted rectangles, resized frames,
 * subview order, hook calls, tint, hit-test results, button actions, animation completions, the
 * responder chain and layout passes. The tests run on the fixture's manual clock and on a main
 * loop bound to their own thread. Animation tests therefore move time with advance(), and layout
 * tests turn the loop themselves before they look at a result. Expected numbers are worked out by
 * hand from the frames set at the top of each test, so changing one of those frames means
 * reworking the numbers below it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/MainLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

using testing::UiTest;

class ViewTest : public UiTest {};

// Compares within 1e-9 because converted coordinates pass through floating-point transforms. A
// failure is reported at the line in here, not at the caller's, so tell the calls apart by their
// expected numbers.
void expectRect(const Rect& r, double x, double y, double w, double h) {
  EXPECT_NEAR(r.x(), x, 1e-9);
  EXPECT_NEAR(r.y(), y, 1e-9);
  EXPECT_NEAR(r.width(), w, 1e-9);
  EXPECT_NEAR(r.height(), h, 1e-9);
}

TEST_F(ViewTest, FramesConvertToTheWindowThroughOffsetsBoundsAndTransforms) {
  auto window = make<Window>(Rect(0, 0, 320, 480));
  auto outer = make<View>(Rect(10, 20, 200, 100));
  auto inner = make<View>(Rect(5, 5, 50, 40));
  window->addSubview(outer);
  outer->addSubview(inner);
  // A null view stands for the window's coordinates: the offsets add up to 10 + 5 = 15 and 20 + 5
  // = 25.
  expectRect(inner->convertRectToView(inner->bounds(), nullptr), 15, 25, 50, 40);

  // Scrolling the outer view's bounds moves its content up.
  outer->setBounds(Rect(0, 30, 200, 100));
  // The bounds origin is subtracted on the way up: 20 + 5 - 30 = -5. The outer frame itself has
  // not moved.
  expectRect(inner->convertRectToView(inner->bounds(), nullptr), 15, -5, 50, 40);
  outer->setBounds(Rect(0, 0, 200, 100));

  // Doubling the outer view about its centre (110, 70).
  outer->setTransform(AffineTransform::makeScale(2, 2));
  // The frame is the box around the transformed view: 400 by 200 centred on (110, 70) starts at
  // 110 - 200 = -90 and 70 - 100 = -30.
  expectRect(outer->frame(), -90, -30, 400, 200);
  // The inner corner (15, 25) lies (-95, -45) from the centre. Doubled to (-190, -90) it lands on
  // (-80, -20), and the way back must undo exactly that.
  expectRect(inner->convertRectToView(inner->bounds(), nullptr), -80, -20, 100, 80);
  const Point back = inner->convertPointFromView({-80, -20}, nullptr);
  EXPECT_NEAR(back.x, 0, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);

  // A quarter turn: the inner view's top-left corner (−95, −45 from the
  // outer centre, unscaled) turns to (45, −95) around (110, 70).
  outer->setTransform(AffineTransform::makeRotation(M_PI / 2));
  // A quarter turn takes (x, y) to (-y, x). The cosine of M_PI / 2 is not exactly zero in doubles,
  // hence the tolerance.
  const Point corner = inner->convertPointToView({0, 0}, nullptr);
  EXPECT_NEAR(corner.x, 110 + 45, 1e-9);
  EXPECT_NEAR(corner.y, 70 - 95, 1e-9);
  // Between two views of one tree.
  outer->setTransform(AffineTransform::identity());
  auto sibling = make<View>(Rect(100, 200, 10, 10));
  window->addSubview(sibling);
  // The path goes up to the common window and down again: (15, 25) less the sibling's origin (100,
  // 200).
  const Point p = inner->convertPointToView({0, 0}, sibling.get());
  EXPECT_NEAR(p.x, 15 - 100, 1e-9);
  EXPECT_NEAR(p.y, 25 - 200, 1e-9);
}

TEST_F(ViewTest, AutoresizingFollowsTheSuperviewsSize) {
  // The parent grows by 100 both ways, from 100 by 50 to 200 by 150, and whatever is flexible
  // along an axis takes up that 100. Flexible width gives 80 + 100 = 180; a flexible left margin
  // gives 10 + 100 = 110.
  struct Case {
    unsigned mask;
    Rect expected;
  } cases[] = {
      {kAutoresizingNone, Rect(10, 10, 80, 30)},
      {kAutoresizingFlexibleWidth, Rect(10, 10, 180, 30)},
      {kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight, Rect(10, 10, 180, 130)},
      {kAutoresizingFlexibleLeftMargin, Rect(110, 10, 80, 30)},
      // Both margins flexible: the change splits by their lengths (10, 10).
      {kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleRightMargin, Rect(60, 10, 80, 30)},
      {kAutoresizingFlexibleTopMargin | kAutoresizingFlexibleBottomMargin, Rect(10, 60, 80, 30)},
  };
  for (const Case& c : cases) {
    auto parent = make<View>(Rect(0, 0, 100, 50));
    auto child = make<View>(Rect(10, 10, 80, 30));
    child->setAutoresizingMask(c.mask);
    // The child has to be in place before the parent's frame changes, as it is that change which
    // resizes it.
    parent->addSubview(child);
    parent->setFrame(Rect(0, 0, 200, 150));
    EXPECT_EQ(child->frame(), c.expected) << "mask " << c.mask;
  }
  // In a window, under a scaled superview, the resized child lands where
  // both say.
  auto window = make<Window>(Rect(0, 0, 320, 480));
  auto holder = make<View>(Rect(0, 0, 100, 50));
  auto stretchy = make<View>(Rect(10, 10, 80, 30));
  stretchy->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
  window->addSubview(holder);
  holder->addSubview(stretchy);
  // Growing by 100 across and 50 down makes the child 180 by 80. The frame is set before the scale
  // because a transformed view's frame is its scaled box, not its own size.
  holder->setFrame(Rect(20, 20, 200, 100));
  holder->setTransform(AffineTransform::makeScale(0.5, 0.5));
  // Holder centre (120, 70); the child (10, 10, 180, 80) halves round it.
  EXPECT_EQ(stretchy->convertRectToView(stretchy->bounds(), nullptr), Rect(75, 50, 90, 40));

  // A superview that does not autoresize leaves its subviews alone.
  auto parent = make<View>(Rect(0, 0, 100, 50));
  auto child = make<View>(Rect(10, 10, 80, 30));
  child->setAutoresizingMask(kAutoresizingFlexibleWidth);
  parent->setAutoresizesSubviews(false);
  parent->addSubview(child);
  parent->setFrame(Rect(0, 0, 200, 50));
  EXPECT_EQ(child->frame(), Rect(10, 10, 80, 30));
}

TEST_F(ViewTest, SubviewOrderAndMoveHooks) {
  // Logs each hook with whether its argument was null, so that one comparison checks both the
  // order and the direction of a move. The "did" hooks take no argument and log the same word for
  // joining and leaving.
  struct Watched : View {
    std::vector<std::string> log;
    void willMoveToSuperview(View* s) override { log.push_back(s ? "will-super" : "will-none"); }
    void didMoveToSuperview() override { log.push_back("did-super"); }
    void willMoveToWindow(Window* w) override { log.push_back(w ? "will-window" : "will-nowindow"); }
    void didMoveToWindow() override { log.push_back("did-window"); }
  };
  auto window = make<Window>(Rect(0, 0, 100, 100));
  auto a = make<View>(), b = make<View>(), c = make<View>();
  window->addSubview(a);
  window->addSubview(b);
  // Subviews run from back to front, so this gives a, c, b. The calls below move views that are
  // already in the window: first c, b, a, then c, a, b, and last b, c, a.
  window->insertSubviewBelowSubview(c, b.get());
  ASSERT_EQ(window->subviews().size(), 3u);
  EXPECT_EQ(window->subviews()[1], c);
  window->bringSubviewToFront(a.get());
  EXPECT_EQ(window->subviews().back(), a);
  window->insertSubviewAboveSubview(b, a.get());
  EXPECT_EQ(window->subviews().back(), b);
  window->insertSubviewAtIndex(b, 0);
  EXPECT_EQ(window->subviews().front(), b);

  auto w = make<Watched>();
  window->addSubview(w);
  // Both "will" hooks come before both "did" hooks, and within each pair the superview's comes
  // before the window's.
  EXPECT_EQ(w->log, (std::vector<std::string>{"will-super", "will-window", "did-super", "did-window"}));
  EXPECT_EQ(w->window(), window.get());
  w->log.clear();
  w->removeFromSuperview();
  EXPECT_EQ(w->log, (std::vector<std::string>{"will-none", "will-nowindow", "did-super", "did-window"}));
  EXPECT_EQ(w->superview(), nullptr);
  EXPECT_EQ(w->window(), nullptr);
  // A view cannot become its own ancestor's superview.
  a->addSubview(w);
  // By now w is inside a, so taking a in would close a loop. The call leaves the tree as it was.
  w->addSubview(a);
  EXPECT_EQ(a->superview(), window.get());

  c->setTag(7);
  auto deep = make<View>();
  deep->setTag(9);
  c->addSubview(deep);
  // The search goes deeper than direct subviews: deep sits in c, which sits in the window. A tag
  // nobody has gives null.
  EXPECT_EQ(window->viewWithTag(9), deep.get());
  EXPECT_EQ(window->viewWithTag(42), nullptr);
}

TEST_F(ViewTest, AViewThatInheritsItsTintTakesTheOneOfItsNewPlace) {
  // Records the tint in force at each call, so the list shows both how often the hook ran and what
  // it saw.
  struct Watched : View {
    std::vector<Color> seen;
    void tintColorDidChange() override { seen.push_back(tintColor()); }
  };
  const Color white = Color::whiteColor();
  auto tinted = make<View>();
  tinted->setTintColor(white);
  // A system button built before it is added draws its image in the tint
  // of the place it joins.
  auto button = Button::buttonWithType(ButtonType::System);
  button->setImage(std::make_shared<Image>(4, 4), kControlStateNormal);
  ASSERT_TRUE(button->imageView());
  // Makes sure the button did not start out white; otherwise the check after adding it would prove
  // nothing.
  EXPECT_FALSE(button->imageView()->tintColor() == white);
  tinted->addSubview(button);
  EXPECT_EQ(button->imageView()->tintColor(), white);
  // Its subtree hears of the change once; a view with a tint of its own
  // keeps it and hears nothing; a move under the same tint is not a change.
  auto inherits = make<Watched>();
  auto own = make<Watched>();
  own->setTintColor(Color::redColor());
  own->seen.clear();
  auto holder = make<View>();
  holder->addSubview(inherits);
  holder->addSubview(own);
  // Drops whatever the set-up recorded, so that only the move into the tinted view counts.
  inherits->seen.clear();
  tinted->addSubview(holder);
  EXPECT_EQ(inherits->seen, std::vector<Color>{white});
  EXPECT_TRUE(own->seen.empty());
  auto alsoWhite = make<View>();
  alsoWhite->setTintColor(white);
  inherits->seen.clear();
  // The holder moves straight from one white parent to another, so the tint it inherits stays
  // equal throughout.
  alsoWhite->addSubview(holder);
  EXPECT_TRUE(inherits->seen.empty());
}

TEST_F(ViewTest, HitTestSkipsHiddenTransparentAndNonInteractiveViews) {
  auto window = make<Window>(Rect(0, 0, 320, 480));
  // Covers the whole window, so a touch the front view does not take falls through to this one.
  auto back = make<View>(Rect(0, 0, 320, 480));
  auto front = make<View>(Rect(100, 100, 50, 50));
  window->addSubview(back);
  window->addSubview(front);
  EXPECT_EQ(window->hitTest({120, 120}), front.get());
  front->setHidden(true);
  EXPECT_EQ(window->hitTest({120, 120}), back.get());
  front->setHidden(false);
  // Not quite zero on purpose: a view this faint is already passed over.
  front->setAlpha(0.005);
  EXPECT_EQ(window->hitTest({120, 120}), back.get());
  front->setAlpha(1);
  front->setUserInteractionEnabled(false);
  EXPECT_EQ(window->hitTest({120, 120}), back.get());
  front->setUserInteractionEnabled(true);
  // A subview sticking out of its superview is not reached outside it.
  auto sticking = make<View>(Rect(40, 40, 50, 50));
  front->addSubview(sticking);
  // In the window the subview spans 140 to 190, but the front view ends at 150. So (145, 145) is
  // inside both, while (170, 170) is inside the subview alone and goes to the back view.
  EXPECT_EQ(window->hitTest({145, 145}), sticking.get());
  EXPECT_EQ(window->hitTest({170, 170}), back.get());
  // The right and bottom edges are outside.
  EXPECT_EQ(window->hitTest({150, 120}), back.get());
  // Labels take no touches of their own.
  auto label = make<Label>(Rect(0, 0, 50, 20));
  back->addSubview(label);
  EXPECT_EQ(window->hitTest({10, 10}), back.get());
}

TEST_F(ViewTest, TappedButtonFiresTouchUpInsideOnceAndADisabledOneNever) {
  auto window = make<Window>(Rect(0, 0, 320, 480));
  window->makeKeyAndVisible();
  auto button = Button::buttonWithType(ButtonType::Custom);
  button->setFrame(Rect(20, 20, 100, 44));
  button->setTitle(std::string("OK"), kControlStateNormal);
  window->addSubview(button);
  int upInside = 0, down = 0;
  // The target, here the test itself, is the key by which removeTarget finds this action again
  // further down.
  button->addTarget(this, [&](Control&) { ++upInside; }, kControlEventTouchUpInside);
  button->addTarget(this, [&](Control&) { ++down; }, kControlEventTouchDown);
  TouchInjector touch(*window);
  ASSERT_TRUE(touch.tapView(*button));
  EXPECT_EQ(upInside, 1);
  EXPECT_EQ(down, 1);
  EXPECT_FALSE(button->isHighlighted());

  // Lifted far outside: no action.
  auto t = touch.down({30, 30});
  EXPECT_TRUE(button->isHighlighted());
  touch.move(t, {300, 400});
  touch.up(t);
  EXPECT_EQ(upInside, 1);

  button->setEnabled(false);
  touch.tapView(*button);
  EXPECT_EQ(upInside, 1);
  // The second touch-down came from the touch lifted outside; the tap on the disabled button added
  // none.
  EXPECT_EQ(down, 2);

  button->setEnabled(true);
  // Takes away only the touch-up action. The touch-down one stays, which is why its count still
  // rises to 3.
  button->removeTarget(this, kControlEventTouchUpInside);
  touch.tapView(*button);
  EXPECT_EQ(upInside, 1);
  EXPECT_EQ(down, 3);

  // A covered button is not reached by a user's tap.
  auto cover = make<View>(Rect(0, 0, 320, 480));
  window->addSubview(cover);
  EXPECT_FALSE(touch.tapView(*button));
  EXPECT_EQ(down, 3);
}

TEST_F(ViewTest, BlockAnimationCompletesOnlyAfterTheClockPassesItsDuration) {
  auto view = make<View>(Rect(0, 0, 10, 10));
  bool done = false;
  bool finished = false;
  // The block runs at once, inside this call, and the view holds its final values straight away;
  // only the completion waits for the clock. It is due after delay plus duration, 0.2 + 0.3 = 0.5
  // seconds, so 0.49 is too early and 0.51 is enough.
  View::animateWithDuration(0.3, 0.2, kAnimationOptionCurveEaseOut,
                            [&] {
                              EXPECT_TRUE(View::isAnimating());
                              view->setAlpha(0);
                              view->setFrame(Rect(50, 50, 10, 10));
                            },
                            [&](bool f) {
                              done = true;
                              finished = f;
                            });
  EXPECT_FALSE(View::isAnimating());
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_EQ(view->frame(), Rect(50, 50, 10, 10));
  EXPECT_EQ(View::pendingAnimationCount(), 1u);
  advance(0.49);
  EXPECT_FALSE(done);
  advance(0.02);
  EXPECT_TRUE(done);
  EXPECT_TRUE(finished);
  EXPECT_EQ(View::pendingAnimationCount(), 0u);

  // A repeating animation has no end.
  bool repeatDone = false;
  View::animateWithDuration(0.5, 0, kAnimationOptionRepeat | kAnimationOptionAutoreverse,
                            [&] { view->setAlpha(1); }, [&](bool) { repeatDone = true; });
  // Long enough for twenty runs of half a second.
  advance(10);
  EXPECT_FALSE(repeatDone);
  EXPECT_EQ(view->alpha(), 1);

  // Keyframes run in order inside the block.
  std::vector<int> order;
  bool keyDone = false;
  View::animateKeyframesWithDuration(1, 0, 0, [&] {
    View::addKeyframeWithRelativeStartTime(0, 0.5, [&] { order.push_back(1); });
    View::addKeyframeWithRelativeStartTime(0.5, 0.5, [&] { order.push_back(2); });
  }, [&](bool) { keyDone = true; });
  // Checked before any time passes: the keyframe blocks have already run, and only the completion
  // waits for the full second.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  advance(0.9);
  EXPECT_FALSE(keyDone);
  advance(0.2);
  EXPECT_TRUE(keyDone);
}

TEST_F(ViewTest, ResponderChainRunsToTheOwningScreenAndTheApplication) {
  struct Owner : Responder {};
  auto owner = std::make_shared<Owner>();
  auto window = make<Window>(Rect(0, 0, 100, 100));
  auto root = make<View>(Rect(0, 0, 100, 100));
  auto leaf = make<View>(Rect(0, 0, 10, 10));
  window->addSubview(root);
  root->addSubview(leaf);
  EXPECT_EQ(leaf->nextResponder(), root.get());
  EXPECT_EQ(root->nextResponder(), window.get());
  // An owner takes the superview's place as the next responder of its view.
  root->setOwningResponder(owner);
  EXPECT_EQ(root->nextResponder(), owner.get());
  EXPECT_EQ(window->nextResponder(), &Application::sharedApplication());
}

}  // namespace
}  // namespace plat::ui

namespace plat::ui {
namespace {

TEST_F(ViewTest, LayoutRunsOnTheNextTurnForViewsInAWindow) {
  // Counts layout passes. The inherited constructors let make() pass a frame.
  struct Counting : View {
    int layouts = 0;
    using View::View;
    void layoutSubviews() override { ++layouts; }
  };
  auto window = make<Window>(Rect(0, 0, 100, 100));
  auto view = make<Counting>(Rect(0, 0, 10, 10));
  window->addSubview(view);
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(view->layouts, 1);
  view->setFrame(Rect(0, 0, 20, 20));
  view->setFrame(Rect(0, 0, 30, 30));
  EXPECT_EQ(view->layouts, 1) << "not inline";
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(view->layouts, 2) << "one pass for both changes";
  // A pass dropped by a reset loop does not block later ones.
  view->setNeedsLayout();
  // Discards the queued pass before it can run. If the view still believed it was queued, the next
  // setNeedsLayout would schedule nothing and the count would stay at 2.
  MainLoop::main().resetForTesting();
  MainLoop::main().bindToCurrentThread();
  view->setNeedsLayout();
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(view->layouts, 3);
  // Outside a window nothing is scheduled; layoutIfNeeded lays out now.
  auto loose = make<Counting>(Rect(0, 0, 10, 10));
  loose->setNeedsLayout();
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(loose->layouts, 0);
  // Needs neither a window nor a turn of the loop: it acts on the mark that setNeedsLayout left.
  loose->layoutIfNeeded();
  EXPECT_EQ(loose->layouts, 1);
}

}  // namespace
}  // namespace plat::ui
