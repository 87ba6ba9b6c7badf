/*
 * Drives layer animations and image view frames with the test clock, which moves when advance is
 * called, so each expected value can be computed from the elapsed time. A layer has a model value,
 * which the animations leave alone, and a presentation value, which follows an attached animation
 * and falls back to the model once it is gone. The last test needs no clock and checks the
 * direction, bounds and length of bezier paths.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/ImageView.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

using testing::UiTest;

class LayerTest : public UiTest {};

TEST_F(LayerTest, RotationFollowsTheClockAndFillsForwards) {
  auto layer = Layer::layer();
  // Collects the finished flag of every stop in order; the same recorder later serves the second
  // animation too, so the list grows across both.
  struct Stops : AnimationDelegate {
    std::vector<bool> stops;
    void animationDidStop(LayerAnimation&, bool finished) override { stops.push_back(finished); }
  };
  auto stops = std::make_shared<Stops>();
  auto spin = BasicAnimation::animationWithKeyPath(kKeyPathRotation);
  spin->fromValue = 0;
  spin->toValue = M_PI;
  spin->duration = 2;
  spin->timing = TimingFunction::Linear;
  // Both settings are needed to hold the end value: the animation has to stay attached, and its
  // fill has to reach past its end.
  spin->removedOnCompletion = false;
  spin->fillMode = FillMode::Forwards;
  spin->delegate = stops;
  layer->addAnimation(spin, "spin");
  EXPECT_NEAR(layer->presentationValue(kKeyPathRotation), 0, 1e-9);
  // One of two seconds with linear timing is half the way, so the angle is pi / 2 and the
  // transform's b, its sine, is 1.
  advance(1);
  EXPECT_NEAR(layer->presentationValue(kKeyPathRotation), M_PI / 2, 1e-9);
  EXPECT_NEAR(layer->presentationTransform().b, 1, 1e-9);
  EXPECT_TRUE(stops->stops.empty());
  // At 2.5 seconds the animation is over. The delegate hears of it once, even though the animation
  // stays on the layer.
  advance(1.5);
  EXPECT_EQ(stops->stops, (std::vector<bool>{true}));
  // Kept and filled forwards: the end value stays shown.
  EXPECT_NE(layer->animationForKey("spin"), nullptr);
  EXPECT_NEAR(layer->presentationValue(kKeyPathRotation), M_PI, 1e-9);
  EXPECT_NEAR(layer->modelValue(kKeyPathRotation), 0, 1e-9);
  // Taking off an animation that has already finished sends no second stop: the final list holds a
  // single entry for the spin.
  layer->removeAnimationForKey("spin");
  EXPECT_NEAR(layer->presentationValue(kKeyPathRotation), 0, 1e-9);

  // Removed on completion, the model value shows again; an early removal
  // reports unfinished.
  auto grow = BasicAnimation::animationWithKeyPath(kKeyPathScale);
  grow->fromValue = 1;
  grow->toValue = 2;
  grow->duration = 1;
  grow->delegate = stops;
  layer->addAnimation(grow, "grow");
  advance(1.1);
  EXPECT_EQ(layer->animationForKey("grow"), nullptr);
  EXPECT_NEAR(layer->presentationValue(kKeyPathScale), 1, 1e-9);
  // Added and removed with no time passing, so this run can't have finished and reports false.
  layer->addAnimation(grow, "grow");
  layer->removeAllAnimations();
  EXPECT_EQ(stops->stops, (std::vector<bool>{true, true, false}));
}

TEST_F(LayerTest, AHorizontalTranslationMovesThePresentedTransformAlone) {
  auto layer = Layer::layer();
  // The rotation and the vertical offset are there to be preserved: the animation may replace tx
  // and nothing else of the model's transform.
  AffineTransform model = AffineTransform::makeRotation(M_PI / 2);
  model.ty = 7;
  layer->setAffineTransform(model);
  auto slide = BasicAnimation::animationWithKeyPath(kKeyPathTranslationX);
  slide->fromValue = 0;
  slide->toValue = -300;
  slide->duration = 3;
  slide->timing = TimingFunction::Linear;
  layer->addAnimation(slide, "slide");
  // One of three seconds: a third of -300 is -100.
  advance(1);
  const AffineTransform shown = layer->presentationTransform();
  EXPECT_NEAR(shown.tx, -100, 1e-9);
  EXPECT_NEAR(shown.ty, 7, 1e-9) << "the model's vertical offset stays";
  EXPECT_NEAR(shown.b, 1, 1e-9) << "the model's rotation stays";
  // Over (removed on completion): the model's own offset shows again.
  advance(2.5);
  EXPECT_NEAR(layer->presentationTransform().tx, 0, 1e-9);
  EXPECT_NEAR(layer->modelValue(kKeyPathTranslationX), 0, 1e-9);
}

TEST_F(LayerTest, EndlessKeyframesRepeatUntilRemoved) {
  auto layer = Layer::layer();
  auto pulse = KeyframeAnimation::animationWithKeyPath(kKeyPathOpacity);
  // The three values are spread evenly over the second: 1 at the start, 0 at 0.5 and 1 again at
  // the end.
  pulse->values = {1, 0, 1};
  pulse->duration = 1;
  pulse->timing = TimingFunction::Linear;
  // An infinite count, so the pulse ends only by being removed.
  pulse->repeatCount = HUGE_VALF;
  bool stopped = false;
  pulse->completion = [&](bool finished) { stopped = !finished; };
  layer->addAnimation(pulse, "");
  ASSERT_EQ(layer->animationKeys().size(), 1u);
  // Ten whole passes and a half: the clock stands on the middle value, 0.
  advance(10.5);
  EXPECT_NEAR(layer->presentationValue(kKeyPathOpacity), 0, 1e-9);
  // At 0.75 of a pass the opacity is halfway from 0 back to 1.
  advance(0.25);
  EXPECT_NEAR(layer->presentationValue(kKeyPathOpacity), 0.5, 1e-9);
  // Removal goes by the key that the layer itself lists, and the completion is told that the pulse
  // did not finish.
  layer->removeAnimationForKey(layer->animationKeys()[0]);
  EXPECT_TRUE(stopped);
}

TEST_F(LayerTest, ImageViewFramesAdvanceWithTheClockAndStopAfterTheirRepeats) {
  auto frame = [](const Color& c) {
    return drawImage({2, 2}, false, 1, [&](GraphicsContext& ctx) {
      ctx.setFillColor(c);
      ctx.fillRect(Rect(0, 0, 2, 2));
    });
  };
  auto a = frame(Color::redColor()), b = frame(Color::greenColor());
  auto still = frame(Color::blueColor());
  auto view = make<ImageView>(still);
  view->setAnimationImages({a, b});
  // The duration is that of one pass through all the images, so each of the two shows for 0.5
  // seconds. At 0.6 the second shows, at 1.2 the first again in the second pass, and at 2.2 both
  // passes are over and the still image returns.
  view->setAnimationDuration(1);
  view->setAnimationRepeatCount(2);
  view->startAnimating();
  EXPECT_EQ(view->displayedImage(), a);
  advance(0.6);
  EXPECT_EQ(view->displayedImage(), b);
  advance(0.6);
  EXPECT_EQ(view->displayedImage(), a);
  EXPECT_TRUE(view->isAnimating());
  advance(1);
  EXPECT_FALSE(view->isAnimating());
  EXPECT_EQ(view->displayedImage(), still);
}

TEST_F(LayerTest, ArcPathsRunTheAskedWayAndTrimByLength) {
  // A half circle clockwise from the right passes the bottom.
  auto arc = BezierPath::pathWithArcCenter({0, 0}, 10, 0, M_PI, true);
  // y grows downwards, so the bottom of the circle is its largest y, here 10.
  EXPECT_NEAR(arc.bounds().maxY(), 10, 1e-9);
  EXPECT_GT(arc.bounds().minY(), -1e-9);
  EXPECT_NEAR(arc.length(), M_PI * 10, 0.05);
  auto counter = BezierPath::pathWithArcCenter({0, 0}, 10, 0, M_PI, false);
  EXPECT_LT(counter.bounds().minY(), -9);
  // The whole circle measures 2 * pi * 10, about 62.8; its half by length is about 31.4.
  auto half = BezierPath::pathWithOvalInRect(Rect(-10, -10, 20, 20)).trimmed(0, 0.5);
  EXPECT_NEAR(half.length(), M_PI * 10, 0.1);
  // A trim that starts where it ends leaves no path at all.
  EXPECT_TRUE(BezierPath::pathWithRect(Rect(0, 0, 5, 5)).trimmed(0.5, 0.5).isEmpty());
}

}  // namespace
}  // namespace plat::ui
