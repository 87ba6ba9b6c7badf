#include "app/feed/BQLoveView.h"

#include "app/core/TimeUtil.h"

namespace loveview {
constexpr double kSide = 30;
}  // namespace loveview

BQLoveView::BQLoveView() : plat::ui::ImageView(plat::ui::Rect{{0, 0}, {loveview::kSide, loveview::kSide}}) {}

void BQLoveView::showWithPoint(plat::ui::Point point) {
  shownAt_ = point;
  setCenter(point);
  auto self = shared();
  if (!self) return;
  TimeUtil::delayCall(static_cast<float>(kShowSeconds), [self] { self->removeFromSuperview(); });
}
