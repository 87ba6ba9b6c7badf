// LayerAnimation: a property animation added to a layer under a key:
// a basic animation from one value to another, or a keyframe animation
// through a list of values. Time comes from the main loop's clock, so the
// value a layer shows at any moment (presentationValue) and the end of an
// animation follow the clock that tests advance. Held by std::shared_ptr;
// a layer keeps its own copy of what it was given.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace plat::ui {

class LayerAnimation;

// Told when an animation added to a layer starts and stops.
class AnimationDelegate {
 public:
  virtual ~AnimationDelegate() = default;
  virtual void animationDidStart(LayerAnimation& animation) { (void)animation; }
  virtual void animationDidStop(LayerAnimation& animation, bool finished) {
    (void)animation;
    (void)finished;
  }
};

enum class TimingFunction { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };
enum class FillMode { Removed, Forwards, Backwards, Both };

// Key paths the layers understand.
extern const char* const kKeyPathRotation;     // "transform.rotation"
extern const char* const kKeyPathRotationZ;    // "transform.rotation.z"
extern const char* const kKeyPathScale;        // "transform.scale"
extern const char* const kKeyPathOpacity;      // "opacity"
extern const char* const kKeyPathTranslationX; // "transform.translation.x"
extern const char* const kKeyPathStrokeEnd;    // "strokeEnd"
extern const char* const kKeyPathStrokeStart;  // "strokeStart"

class LayerAnimation {
 public:
  virtual ~LayerAnimation() = default;

  std::string keyPath;
  double duration = 0.25;      // seconds; 0 takes 0.25
  double beginTimeOffset = 0;  // seconds after it is added
  float repeatCount = 0;       // 0 runs once; HUGE_VALF runs for ever
  bool autoreverses = false;
  bool removedOnCompletion = true;
  FillMode fillMode = FillMode::Removed;
  TimingFunction timing = TimingFunction::Default;
  std::weak_ptr<AnimationDelegate> delegate;
  // Runs once when the animation stops (finished false when removed early).
  std::function<void(bool finished)> completion;

  virtual std::shared_ptr<LayerAnimation> copy() const = 0;
  // The value at `elapsed` seconds since the animation began, or the last
  // value once it is over.
  double valueAt(double elapsed) const;
  // Seconds from begin to end of all repeats; infinity for ever.
  double activeDuration() const;

 protected:
  // The value at fraction t (0 to 1, after timing) of one pass.
  virtual double valueAtFraction(double t) const = 0;
};

class BasicAnimation : public LayerAnimation {
 public:
  static std::shared_ptr<BasicAnimation> animationWithKeyPath(const std::string& keyPath);
  double fromValue = 0;
  double toValue = 0;
  std::shared_ptr<LayerAnimation> copy() const override;

 protected:
  double valueAtFraction(double t) const override;
};

class KeyframeAnimation : public LayerAnimation {
 public:
  static std::shared_ptr<KeyframeAnimation> animationWithKeyPath(const std::string& keyPath);
  std::vector<double> values;
  // Fractions 0 to 1, one per value; evenly spaced when empty.
  std::vector<double> keyTimes;
  std::shared_ptr<LayerAnimation> copy() const override;

 protected:
  double valueAtFraction(double t) const override;
};

// The timing curve at fraction t (0 to 1).
double applyTiming(TimingFunction timing, double t);

}  // namespace plat::ui
