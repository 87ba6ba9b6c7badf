#include "platform/ui/LayerAnimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plat::ui {

const char* const kKeyPathRotation = "transform.rotation";
const char* const kKeyPathRotationZ = "transform.rotation.z";
const char* const kKeyPathScale = "transform.scale";
const char* const kKeyPathOpacity = "opacity";
const char* const kKeyPathTranslationX = "transform.translation.x";
const char* const kKeyPathStrokeEnd = "strokeEnd";
const char* const kKeyPathStrokeStart = "strokeStart";

namespace {
// A cubic timing curve through (0,0), (x1,y1), (x2,y2), (1,1) at x = t.
double cubic(double x1, double y1, double x2, double y2, double t) {
  double lo = 0, hi = 1, u = t;
  for (int i = 0; i < 40; ++i) {
    u = (lo + hi) / 2;
    const double x = 3 * (1 - u) * (1 - u) * u * x1 + 3 * (1 - u) * u * u * x2 + u * u * u;
    if (x < t) lo = u; else hi = u;
  }
  return 3 * (1 - u) * (1 - u) * u * y1 + 3 * (1 - u) * u * u * y2 + u * u * u;
}
}  // namespace

double applyTiming(TimingFunction timing, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (timing) {
    case TimingFunction::Linear: return t;
    case TimingFunction::EaseIn: return cubic(0.42, 0, 1, 1, t);
    case TimingFunction::EaseOut: return cubic(0, 0, 0.58, 1, t);
    case TimingFunction::EaseInEaseOut: return cubic(0.42, 0, 0.58, 1, t);
    case TimingFunction::Default: return cubic(0.25, 0.1, 0.25, 1, t);
  }
  return t;
}

double LayerAnimation::activeDuration() const {
  const double d = duration > 0 ? duration : 0.25;
  const double pass = autoreverses ? 2 * d : d;
  if (std::isinf(repeatCount)) return std::numeric_limits<double>::infinity();
  const double reps = repeatCount > 0 ? repeatCount : 1;
  return pass * reps;
}

double LayerAnimation::valueAt(double elapsed) const {
  const double d = duration > 0 ? duration : 0.25;
  const double pass = autoreverses ? 2 * d : d;
  const double total = activeDuration();
  double t;
  if (elapsed >= total) {
    t = std::fmod(total, pass);
    if (t == 0) t = autoreverses ? 0 : d;
    else if (autoreverses && t > d) t = 2 * d - t;
  } else {
    t = std::fmod(std::max(0.0, elapsed), pass);
    if (autoreverses && t > d) t = 2 * d - t;
  }
  return valueAtFraction(applyTiming(timing, t / d));
}

std::shared_ptr<BasicAnimation> BasicAnimation::animationWithKeyPath(const std::string& keyPath) {
  auto a = std::make_shared<BasicAnimation>();
  a->keyPath = keyPath;
  return a;
}

std::shared_ptr<LayerAnimation> BasicAnimation::copy() const {
  return std::make_shared<BasicAnimation>(*this);
}

double BasicAnimation::valueAtFraction(double t) const {
  return fromValue + (toValue - fromValue) * t;
}

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::animationWithKeyPath(
    const std::string& keyPath) {
  auto a = std::make_shared<KeyframeAnimation>();
  a->keyPath = keyPath;
  return a;
}

std::shared_ptr<LayerAnimation> KeyframeAnimation::copy() const {
  return std::make_shared<KeyframeAnimation>(*this);
}

double KeyframeAnimation::valueAtFraction(double t) const {
  if (values.empty()) return 0;
  if (values.size() == 1) return values[0];
  std::vector<double> times = keyTimes;
  if (times.size() != values.size()) {
    times.clear();
    for (size_t i = 0; i < values.size(); ++i) {
      times.push_back(static_cast<double>(i) / static_cast<double>(values.size() - 1));
    }
  }
  if (t <= times.front()) return values.front();
  for (size_t i = 1; i < values.size(); ++i) {
    if (t <= times[i]) {
      const double span = times[i] - times[i - 1];
      const double f = span > 0 ? (t - times[i - 1]) / span : 1;
      return values[i - 1] + (values[i] - values[i - 1]) * f;
    }
  }
  return values.back();
}

}  // namespace plat::ui
