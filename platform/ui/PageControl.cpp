#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"

namespace plat::ui {

namespace {
constexpr double kDot = 7;
constexpr double kDotGap = 9;
constexpr double kPageControlHeight = 37;
}  // namespace

PageControl::PageControl(const Rect& frame) : Control(frame) { setOpaque(false); }

void PageControl::setNumberOfPages(int n) {
  pages_ = std::max(0, n);
  current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
  updateHidden();
  setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
  current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
  setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool on) {
  hidesForSingle_ = on;
  updateHidden();
}

void PageControl::updateHidden() {
  if (hidesForSingle_) setHidden(pages_ <= 1);
}

Size PageControl::sizeForNumberOfPages(int pages) {
  if (pages <= 0) return {0, kPageControlHeight};
  return {pages * kDot + (pages - 1) * kDotGap, kPageControlHeight};
}

Size PageControl::sizeThatFits(Size size) const {
  (void)size;
  return sizeForNumberOfPages(pages_);
}

void PageControl::endTracking(const Touch& touch, bool inside) {
  if (!inside || pages_ <= 1) return;
  const int before = current_;
  if (touch.locationInView(this).x >= bounds().midX()) setCurrentPage(current_ + 1);
  else setCurrentPage(current_ - 1);
  if (current_ != before) sendActionsForControlEvents(kControlEventValueChanged);
}

void PageControl::drawRect(GraphicsContext& ctx, const Rect& rect) {
  (void)rect;
  const Size s = sizeForNumberOfPages(pages_);
  double x = bounds().midX() - s.width / 2;
  const double y = bounds().midY() - kDot / 2;
  for (int i = 0; i < pages_; ++i) {
    ctx.fill(BezierPath::pathWithOvalInRect(Rect(x, y, kDot, kDot)), i == current_ ? currentColor_ : dotColor_);
    x += kDot + kDotGap;
  }
}

std::string PageControl::dumpDetails() const {
  return "page=" + std::to_string(current_) + "/" + std::to_string(pages_);
}

}  // namespace plat::ui
