/*
 * Draws the two pictures of a row's selection mark, a gray ring and a blue disc with a white tick,
 * and shows one of them in a centred image view. The pictures are kept in one static cache that
 * the controls share, so each is drawn on first use. Switching a row's selection then only swaps
 * the image.
 */
#include "platform/ui/TableViewCellEditControl.h"

#include <map>
#include <utility>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

namespace plat::ui {

namespace {
const Color kRingGray = Color::white(0.78);
const Color kTickBlue = Color::fromBytes(0, 122, 255, 1);

// The mark on a clear ground: the ring, filled with a white tick when
// `ticked`.
std::shared_ptr<Image> drawMark(bool ticked) {
  const double side = TableViewCellEditControl::kMarkSide;
  GraphicsContext context({side, side}, false, 0);
  // Inset by 1 so the gray ring's line, half of it outside this rectangle, stays within the
  // picture: a side of 22 gives a 20 by 20 circle.
  const Rect ring{{1, 1}, {side - 2, side - 2}};
  if (ticked) {
    context.setFillColor(kTickBlue);
    context.fillEllipseInRect(ring);
    context.setStrokeColor(Color::whiteColor());
    context.setLineWidth(1.5);
    context.setLineCap(LineCap::Round);
    context.setLineJoin(LineJoin::Round);
    context.beginPath();
    context.moveTo({side * 0.28, side * 0.52});
    context.lineTo({side * 0.44, side * 0.68});
    context.lineTo({side * 0.73, side * 0.36});
    context.strokePath();
  } else {
    context.setStrokeColor(kRingGray);
    context.setLineWidth(1);
    context.strokeEllipseInRect(ring);
  }
  return context.makeImage();
}

// Drawn once per screen scale (main thread, as every view).
std::shared_ptr<Image> markAtScreenScale(bool ticked) {
  static std::map<std::pair<double, bool>, std::shared_ptr<Image>> drawn;
  // A first request inserts a null pointer here, which marks the picture as not yet drawn; a
  // changed scale is a new key.
  auto& picture = drawn[{Screen::mainScreen().scale(), ticked}];
  if (!picture) picture = drawMark(ticked);
  return picture;
}
}  // namespace

TableViewCellEditControl::TableViewCellEditControl() {
  setBackgroundColor(Color::clearColor());
  mark_ = std::make_shared<ImageView>(Rect{{0, 0}, {kMarkSide, kMarkSide}});
  // A picture of another size that a cell puts in stays at its own size.
  mark_->setContentMode(ContentMode::Center);
  addSubview(mark_);
  // Needs mark_ to exist already, so it comes last.
  showSelected(false);
}

TableViewCellEditControl::~TableViewCellEditControl() = default;

std::shared_ptr<Image> TableViewCellEditControl::ringPicture() { return markAtScreenScale(false); }

std::shared_ptr<Image> TableViewCellEditControl::tickPicture() { return markAtScreenScale(true); }

// Overwrites whatever picture a cell put in, so a cell that dresses the mark must set its own
// again after this.
void TableViewCellEditControl::showSelected(bool selected) { mark_->setImage(selected ? tickPicture() : ringPicture()); }

void TableViewCellEditControl::layoutSubviews() {
  const Rect b = bounds();
  // A control 38 wide puts the mark at x = 8; one narrower than the mark gives a negative origin,
  // with equal overhang on both sides.
  mark_->setFrame({{(b.width() - kMarkSide) / 2, (b.height() - kMarkSide) / 2}, {kMarkSide, kMarkSide}});
}

}  // namespace plat::ui
