/*
 * Draws a row of colour swatches and turns a touch into a pick or a sideways drag. touchesBegan
 * keeps two starting points: one in the strip's own coordinates, by which touchesMoved shifts the
 * frame, and one in the window's, by which touchesEnded tells a tap from a drag. A pick goes into
 * selIndex_, which drawRect highlights, and is posted in the name of the controller. The eraser
 * notice is matched against that same controller, so another screen's eraser leaves this strip
 * alone.
 */
#include "app/whiteboard/WBColorView.h"

#include <cmath>

#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/whiteboard/DrawAction.h"
#include "app/whiteboard/WBDrawView.h"
#include "app/whiteboard/WBViewController.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"

namespace wbcolorview {
constexpr int kSwatches = 16;
constexpr double kSwatchSize = 29;
// A swatch of 29 and a gap of 5. With the inset of 7, the first covers 7 to 36 and the second 41
// to 70.
constexpr double kSwatchStep = 34;
constexpr double kSwatchInset = 7;
constexpr double kTapSlop = 6;
}  // namespace wbcolorview

WBColorView::WBColorView(const plat::ui::Rect& frame) : plat::ui::View(frame) {
  plat::ui::Rect f = this->frame();
  // The width passed in is replaced, since the touch arithmetic relies on the fixed row of
  // swatches.
  f.size.width = kWidth;
  setFrame(f);
  NotificationUtil::registerNotification(
      this,
      [this](const plat::Notification& n) {
        std::shared_ptr<WBViewController> owner = controller_.lock();
        if (!owner || n.object.get() != owner.get()) return;
        // Outside the swatch range, so drawRect leaves the highlight out.
        selIndex_ = -1;
        setNeedsDisplay();
      },
      "Wb_Eraser");
}

WBColorView::~WBColorView() { NotificationUtil::removeObserver(this); }

void WBColorView::drawRect(plat::ui::GraphicsContext& context, const plat::ui::Rect&) {
  for (int i = 0; i < wbcolorview::kSwatches; ++i) {
    plat::ui::Color c = WBColorForIndex(i).value_or(plat::ui::Color::blackColor());
    // Made opaque so that a table colour with transparency still shows as a swatch.
    c.alpha = 1;
    const plat::ui::Rect r{{wbcolorview::kSwatchStep * i + wbcolorview::kSwatchInset, wbcolorview::kSwatchInset},
                           {wbcolorview::kSwatchSize, wbcolorview::kSwatchSize}};
    context.fill(plat::ui::BezierPath::pathWithRoundedRect(r, 1.45), c);
  }
  if (selIndex_ >= 0 && selIndex_ < wbcolorview::kSwatches) {
    // One point larger than the swatch on each side: swatch 2 starts at 75, its outline at 74.
    const plat::ui::Rect r{
        {wbcolorview::kSwatchStep * selIndex_ + wbcolorview::kSwatchInset - 1, wbcolorview::kSwatchInset - 1},
        {31, 31}};
    plat::ui::BezierPath path = plat::ui::BezierPath::pathWithRoundedRect(r, 3.1);
    path.setLineWidth(2);
    context.stroke(path, ToolObject::colorWithHexString("F2AD2E").value_or(plat::ui::Color::orangeColor()));
  }
}

void WBColorView::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                               const plat::ui::Event&) {
  if (touches.empty()) return;
  // Where the touch began stays put while the strip moves under it.
  if (dragEnable_) beginPoint_ = touches.front()->locationInView(this);
  beginWindowX_ = touches.front()->locationInView(nullptr).x;
}

void WBColorView::touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                               const plat::ui::Event&) {
  if (touches.empty()) return;
  bTouchMoving_ = true;
  if (!dragEnable_) return;
  const plat::ui::Point now = touches.front()->locationInView(this);
  plat::ui::Rect f = frame();
  // The point is measured in the strip, which has already moved, so the difference is just the
  // distance still to go. A finger going from 100 to 90 shifts the strip by -10, after which it
  // reads 100 again.
  f.origin.x += now.x - beginPoint_.x;
  if (f.origin.x > 0) f.origin.x = 0;
  // WBDrawView::create sets this width, so a board has to exist before the limit means anything.
  // At 375 the origin stays between -179 and 0.
  const double screen = WBDrawView::screenWidth();
  if (f.origin.x + f.size.width < screen) f.origin.x = screen - f.size.width;
  setFrame(f);
}

void WBColorView::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                               const plat::ui::Event&) {
  if (touches.empty()) return;
  const plat::ui::Point end = touches.front()->locationInView(this);
  // Measured on the screen: the strip follows the finger while it drags,
  // so in the strip's own coordinates a drag would end where it began.
  const double moved = std::fabs(std::trunc(touches.front()->locationInView(nullptr).x) - std::trunc(beginWindowX_));
  if (moved <= wbcolorview::kTapSlop) {
    // Truncation gives the gap to the swatch on its left: x = 80 gives 72.5 / 34, so swatch 2.
    // Beyond 551.5 the result is 16, which posts nothing and shows no highlight.
    selIndex_ = static_cast<int>((end.x - 7.5) / wbcolorview::kSwatchStep);
    if (selIndex_ >= 0 && selIndex_ < wbcolorview::kSwatches) {
      Json::Value info(Json::objectValue);
      info["pencilColor"] = plat::text::format("%d", selIndex_);
      NotificationUtil::postNotification("Wb_Color", plat::NotificationObject(controller_.lock()), info);
    }
    setNeedsDisplay();
  }
  bTouchMoving_ = false;
}
