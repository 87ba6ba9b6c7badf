#include "app/feed/BQLoveView.h"

#include <array>
#include <random>

#include "app/live/LiveUtil.h"
#include "platform/ui/Image.h"

namespace loveview {
constexpr std::array<double, 5> kRises = {80, 90, 100, 110, 120};
constexpr std::array<double, 4> kSways = {5, 10, 15, 20};
// Steps of 0.5 to 1.2 s, in tenths.
constexpr int kShortestStepTenths = 5;
constexpr int kLongestStepTenths = 12;

std::minstd_rand& randomness() {
  static std::minstd_rand engine(std::random_device{}());
  return engine;
}

template <size_t N>
double oneOf(const std::array<double, N>& values) {
  std::uniform_int_distribution<size_t> index(0, N - 1);
  return values[index(randomness())];
}
}  // namespace loveview

BQLoveView::BQLoveView() {
  using namespace loveview;
  auto picture = LiveUtil::getGiftImage();
  setImage(picture);
  const plat::ui::Size size = picture ? picture->size() : plat::ui::Size{};
  myW_ = size.width;
  myH_ = size.height;
  setFrame({{0, 0}, size});
  lengthY_ = oneOf(kRises);
  std::uniform_int_distribution<int> tenths(kShortestStepTenths, kLongestStepTenths);
  timeX_ = tenths(randomness()) / 10.0;
  std::bernoulli_distribution left(0.5);
  lengthX_ = oneOf(kSways) * (left(randomness()) ? -1 : 1);
}

void BQLoveView::moveBy(double dx, double dy) {
  const plat::ui::Rect now = frame();
  setFrame({{now.origin.x + dx, now.origin.y + dy}, now.size});
}

void BQLoveView::showWithPoint(plat::ui::Point point) {
  namespace ui = plat::ui;
  const double w = myW_ * kStartFraction;
  const double h = myH_ * kStartFraction;
  startFrame_ = {{point.x - w / 2, point.y - h / 2}, {w, h}};
  setFrame(startFrame_);
  auto self = std::static_pointer_cast<BQLoveView>(shared());
  if (!self) return;
  ui::View::animateWithDuration(
      kPopSeconds, 0, ui::kAnimationOptionCurveLinear,
      [self, point] {
        self->setFrame({{point.x - self->myW_ / 2, point.y - self->myH_ / 2 - kPopRise}, {self->myW_, self->myH_}});
      },
      [self](bool) {
        ui::View::animateWithDuration(
            self->timeX_ / 2, 0, ui::kAnimationOptionCurveLinear,
            [self] { self->moveBy(self->lengthX_ / 2, -self->lengthY_ / 2); },
            [self](bool) {
              self->lengthX_ = -self->lengthX_;
              self->step();
            });
      });
}

void BQLoveView::step() {
  namespace ui = plat::ui;
  if (alpha() <= 0) {
    removeFromSuperview();
    return;
  }
  allY_ += lengthY_;
  const bool fades = allY_ > kFadeAfterRise;
  auto self = std::static_pointer_cast<BQLoveView>(shared());
  if (!self) return;
  ui::View::animateWithDuration(
      timeX_, 0, ui::kAnimationOptionCurveLinear,
      [self, fades] {
        self->moveBy(self->lengthX_, -self->lengthY_);
        if (fades) self->setAlpha(self->alpha() - kFadeStep);
      },
      [self](bool) {
        self->lengthX_ = -self->lengthX_;
        self->step();
      });
}
