/*
 * Keeps a row of segments, works out where each lies, draws them and turns the end of a touch into
 * a selection. Drawing, hit testing and the selection line share rectForSegmentAtIndex, which
 * computes from the current bounds and widths at every call, so what is seen and what is tapped
 * agree. The selection is an index beside the segment list, so inserting and removing shift it to
 * stay on the same segment. Fonts and colours are looked up by state, with fallbacks, at the time
 * of drawing.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"

namespace plat::ui {

namespace {
constexpr double kSegmentHeight = 29;
constexpr double kTitleSize = 13;
constexpr double kSegmentPadding = 10;
// How far the selection line reaches past either end of its title.
constexpr double kIndicatorOverhang = 6;
}  // namespace

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles, const Rect& frame) : Control(frame) {
  // A width of 0 marks the segment as sharing the space left by the fixed ones.
  for (const auto& t : titles) segments_.push_back({t, nullptr, true, 0});
  // Drawing covers at most the selected segment, the titles and thin lines, so what lies behind
  // the control has to show through.
  setOpaque(false);
}

// An index past the end appends. With segment 1 selected, inserting at 0 or 1 moves the selection
// to 2, while inserting at 2 leaves it at 1. No selection (-1) is below every index and so stays
// as it is.
void SegmentedControl::insertSegmentWithTitle(const std::string& title, size_t index) {
  index = std::min(index, segments_.size());
  segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(index), {title, nullptr, true, 0});
  if (selected_ >= static_cast<int>(index)) ++selected_;
  setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithImage(Image::Ptr image, size_t index) {
  index = std::min(index, segments_.size());
  segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(index), {"", std::move(image), true, 0});
  if (selected_ >= static_cast<int>(index)) ++selected_;
  setNeedsDisplay();
}

// Removing the selected segment leaves none selected rather than passing the selection to a
// neighbour. With segment 2 selected, removing segment 0 makes it 1, the same segment as before.
// No event is sent.
void SegmentedControl::removeSegmentAtIndex(size_t index) {
  if (index >= segments_.size()) return;
  segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(index));
  if (selected_ == static_cast<int>(index)) selected_ = kSegmentedControlNoSegment;
  else if (selected_ > static_cast<int>(index)) --selected_;
  setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
  segments_.clear();
  selected_ = kSegmentedControlNoSegment;
}

void SegmentedControl::setTitle(const std::string& title, size_t segment) {
  if (segment < segments_.size()) segments_[segment].title = title;
  setNeedsDisplay();
}

std::string SegmentedControl::titleForSegmentAtIndex(size_t segment) const {
  return segment < segments_.size() ? segments_[segment].title : std::string();
}

void SegmentedControl::setImage(Image::Ptr image, size_t segment) {
  if (segment < segments_.size()) segments_[segment].image = std::move(image);
}

Image::Ptr SegmentedControl::imageForSegmentAtIndex(size_t segment) const {
  return segment < segments_.size() ? segments_[segment].image : nullptr;
}

void SegmentedControl::setEnabled(bool enabled, size_t segment) {
  if (segment < segments_.size()) segments_[segment].enabled = enabled;
}

bool SegmentedControl::isEnabledForSegmentAtIndex(size_t segment) const {
  return segment < segments_.size() && segments_[segment].enabled;
}

// Negative widths become 0, which puts the segment back among those that share.
void SegmentedControl::setWidth(double width, size_t segment) {
  if (segment < segments_.size()) segments_[segment].width = std::max(0.0, width);
}

double SegmentedControl::widthForSegmentAtIndex(size_t segment) const {
  return segment < segments_.size() ? segments_[segment].width : 0;
}

// An index out of range, negative or too large, clears the selection instead of being ignored, so
// selected_ is left either valid or -1. The segments must therefore exist before one is selected.
void SegmentedControl::setSelectedSegmentIndex(int index) {
  selected_ = (index >= 0 && index < static_cast<int>(segments_.size())) ? index : kSegmentedControlNoSegment;
  setNeedsDisplay();
}

// Segments lie side by side from the left edge of the bounds. In bounds 320 wide with widths 100,
// 0 and 0, the last two get (320 - 100) / 2 = 110 each and start at 100 and 210. Fixed widths are
// not scaled, so their sum may differ from the width of the bounds. An index out of range gives an
// empty rectangle.
Rect SegmentedControl::rectForSegmentAtIndex(size_t segment) const {
  const Rect b = bounds();
  double fixed = 0;
  int flexible = 0;
  for (const auto& s : segments_) {
    if (s.width > 0) fixed += s.width;
    else ++flexible;
  }
  // Fixed widths that use up all the room leave a share of 0, not a negative one; without flexible
  // segments the division is skipped.
  const double share = flexible ? std::max(0.0, b.width() - fixed) / flexible : 0;
  double x = b.x();
  for (size_t i = 0; i < segments_.size(); ++i) {
    const double w = segments_[i].width > 0 ? segments_[i].width : share;
    if (i == segment) return Rect(x, b.y(), w, b.height());
    x += w;
  }
  return Rect();
}

// Falls back from the state's own font to the normal state's, then to the system font.
Font SegmentedControl::fontFor(unsigned state) const {
  if (auto it = fonts_.find(state); it != fonts_.end()) return it->second;
  if (auto it = fonts_.find(kControlStateNormal); it != fonts_.end()) return it->second;
  return Font::systemFontOfSize(kTitleSize);
}

// The selected state is answered before the normal colour is tried: a colour set for normal titles
// alone does not reach the selected title, which stays white against the tint fill.
Color SegmentedControl::colorFor(unsigned state) const {
  if (auto it = colors_.find(state); it != colors_.end()) return it->second;
  if (state == kControlStateSelected) return Color::whiteColor();
  if (auto it = colors_.find(kControlStateNormal); it != colors_.end()) return it->second;
  return tintColor();
}

// Every segment gets the room of the widest. Contents 40.2 and 61 wide ask for 41 + 20 and 61 +
// 20, so two segments give 2 * 81 = 162. Without segments the width is 0 and the height stays.
Size SegmentedControl::sizeThatFits(Size size) const {
  (void)size;
  double widest = 0;
  const Font font = fontFor(kControlStateNormal);
  for (const auto& s : segments_) {
    const double w = s.image ? s.image->size().width : font.widthOfText(s.title);
    widest = std::max(widest, std::ceil(w) + 2 * kSegmentPadding);
  }
  return {widest * segments_.size(), kSegmentHeight};
}

// A touch that ends outside changes nothing, and one on a disabled segment is dropped.
void SegmentedControl::endTracking(const Touch& touch, bool inside) {
  if (!inside) return;
  const Point p = touch.locationInView(this);
  for (size_t i = 0; i < segments_.size(); ++i) {
    if (!rectForSegmentAtIndex(i).contains(p)) continue;
    if (!segments_[i].enabled) return;
    // An action may let go of the control's last other owner; this reference keeps it alive for
    // the read of momentary_ after the send.
    auto keep = shared();
    // Tapping the segment already selected sends nothing, except in a momentary control, where
    // every tap counts.
    const bool changed = selected_ != static_cast<int>(i) || momentary_;
    selected_ = static_cast<int>(i);
    setNeedsDisplay();
    if (changed) sendActionsForControlEvents(kControlEventValueChanged);
    // Cleared only after the send, so that the actions can still read which segment was tapped.
    if (momentary_) selected_ = kSegmentedControlNoSegment;
    return;
  }
}

void SegmentedControl::setSelectionIndicator(std::optional<Color> color, double height) {
  indicator_ = color;
  indicatorHeight_ = std::max(0.0, height);
  setNeedsDisplay();
}

// The line is centred under the content. A title 50 wide in a segment 100 wide gets 50 + 12 = 62,
// starting 19 in from the segment's left edge; a title 95 wide would get 107 and is cut to 100, so
// the line does not run under a neighbour. The title is measured in the selected font, the one it
// is drawn in.
Rect SegmentedControl::selectionIndicatorRect() const {
  if (!indicator_ || selected_ < 0 || selected_ >= static_cast<int>(segments_.size())) return Rect();
  const size_t i = static_cast<size_t>(selected_);
  const Rect r = rectForSegmentAtIndex(i);
  const double content = segments_[i].image ? segments_[i].image->size().width
                                            : std::ceil(fontFor(kControlStateSelected).widthOfText(segments_[i].title));
  const double width = std::min(r.width(), content + 2 * kIndicatorOverhang);
  return Rect(r.midX() - width / 2, bounds().maxY() - indicatorHeight_, width, indicatorHeight_);
}

void SegmentedControl::drawRect(GraphicsContext& ctx, const Rect& rect) {
  (void)rect;
  const Color tint = tintColor();
  // A line one point wide reaches half a point to either side of its path, so the inset keeps it
  // whole inside the bounds.
  BezierPath outline = BezierPath::pathWithRoundedRect(bounds().insetBy(0.5, 0.5), 4);
  for (size_t i = 0; i < segments_.size(); ++i) {
    const Rect r = rectForSegmentAtIndex(i);
    const bool selected = static_cast<int>(i) == selected_;
    // Filled before the title or image is drawn, which would otherwise be covered.
    if (selected && !indicator_) ctx.fill(BezierPath::pathWithRect(r), tint);
    const unsigned st = selected ? kControlStateSelected : kControlStateNormal;
    if (segments_[i].image) {
      const Size s = segments_[i].image->size();
      ctx.drawImage(*segments_[i].image, Rect(r.midX() - s.width / 2, r.midY() - s.height / 2, s.width, s.height));
    } else {
      TextAttributes a;
      a.font = fontFor(st);
      a.foregroundColor = colorFor(st);
      ParagraphStyle style;
      style.alignment = TextAlignment::Center;
      a.paragraphStyle = style;
      const double h = a.font->lineHeight();
      ctx.drawText(segments_[i].title, Rect(r.x(), r.midY() - h / 2, r.width(), h), a);
    }
  }
  // The indicator replaces both the fill and the outline, hence the early return.
  if (indicator_) {
    const Rect line = selectionIndicatorRect();
    if (!line.isEmpty()) ctx.fill(BezierPath::pathWithRect(line), *indicator_);
    return;
  }
  outline.setLineWidth(1);
  ctx.stroke(outline, tint);
}

// As in drawRect, an image takes the place of the title; selected=-1 means no selection.
std::string SegmentedControl::dumpDetails() const {
  std::string out = "segments=[";
  for (size_t i = 0; i < segments_.size(); ++i) {
    if (i) out += ", ";
    out += segments_[i].image ? imageForDump(segments_[i].image) : quotedForDump(segments_[i].title);
  }
  return out + "] selected=" + std::to_string(selected_);
}

}  // namespace plat::ui
