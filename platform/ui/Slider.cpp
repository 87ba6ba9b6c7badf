/*
 * Turns a drag into a value and the value into a picture, both from the same track rectangle and
 * thumb size. The tracking calls go through followTouch, which maps the finger to a value and
 * stores it with setValue, where it is clamped and a redraw is requested. Drawing then places the
 * thumb from the stored value. Images are looked up by control state and take the place of the
 * plain coloured shapes.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/Text.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"

namespace plat::ui {

namespace {
constexpr double kTrackHeight = 2;
constexpr double kThumbSide = 28;

// Falls back from the exact state to the normal one; null leaves the caller to its plain shape or
// default size.
Image::Ptr forState(const std::map<unsigned, Image::Ptr>& table, unsigned state) {
  if (auto it = table.find(state); it != table.end()) return it->second;
  if (auto it = table.find(kControlStateNormal); it != table.end()) return it->second;
  return nullptr;
}
}  // namespace

Slider::Slider(const Rect& frame) : Control(frame) { setOpaque(false); }

void Slider::setValue(float v, bool animated) {
  (void)animated;
  value_ = std::clamp(v, min_, max_);
  setNeedsDisplay();
}

// Pushes the maximum up when the new minimum passes it, since std::clamp in setValue needs min_ <=
// max_. From the range 0 to 1, a minimum of 5 gives 5 to 5 and the value becomes 5.
void Slider::setMinimumValue(float v) {
  min_ = v;
  if (max_ < min_) max_ = min_;
  setValue(value_);
}

void Slider::setMaximumValue(float v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  setValue(value_);
}

void Slider::setThumbImage(Image::Ptr image, unsigned state) { thumbs_[state] = std::move(image); }
Image::Ptr Slider::thumbImageForState(unsigned state) const { return forState(thumbs_, state); }
void Slider::setMinimumTrackImage(Image::Ptr image, unsigned state) { minTracks_[state] = std::move(image); }
void Slider::setMaximumTrackImage(Image::Ptr image, unsigned state) { maxTracks_[state] = std::move(image); }

Size Slider::thumbSize() const {
  if (auto img = thumbImageForState(state())) return img->size();
  return {kThumbSide, kThumbSide};
}

Rect Slider::trackRectForBounds(const Rect& b) const {
  return Rect(b.x(), b.midY() - kTrackHeight / 2, b.width(), kTrackHeight);
}

Rect Slider::thumbRectForBounds(const Rect& b, const Rect& track, float value) const {
  (void)b;
  const Size t = thumbSize();
  // An empty range puts the thumb at the left end instead of dividing by zero. With a track 128
  // wide, a thumb 28 wide and 0.25 in the range 0 to 1, the offset is 0.25 * 100 = 25.
  const double span = max_ > min_ ? (value - min_) / (max_ - min_) : 0;
  const double x = track.x() + span * std::max(0.0, track.width() - t.width);
  return Rect(x, track.midY() - t.height / 2, t.width, t.height);
}

Size Slider::sizeThatFits(Size size) const { return {size.width, thumbSize().height}; }

void Slider::followTouch(const Touch& touch) {
  const Rect track = trackRectForBounds(bounds());
  const double usable = std::max(1.0, track.width() - thumbSize().width);
  // Half a thumb is taken off so that the thumb's centre follows the finger: for that same track a
  // touch at 39 gives 39 - 14 = 25, and 25 / 100 is 0.25 again.
  const double x = touch.locationInView(this).x - track.x() - thumbSize().width / 2;
  const float v = static_cast<float>(min_ + std::clamp(x / usable, 0.0, 1.0) * (max_ - min_));
  if (v == value_) return;
  setValue(v);
  if (continuous_) sendActionsForControlEvents(kControlEventValueChanged);
}

bool Slider::beginTracking(const Touch& touch) {
  followTouch(touch);
  return true;
}

bool Slider::continueTracking(const Touch& touch) {
  followTouch(touch);
  return true;
}

void Slider::endTracking(const Touch& touch, bool inside) {
  (void)inside;
  followTouch(touch);
  // The single event of a slider that is not continuous is sent even if the value stayed the same
  // or the finger lifted outside.
  if (!continuous_) sendActionsForControlEvents(kControlEventValueChanged);
}

void Slider::drawRect(GraphicsContext& ctx, const Rect& rect) {
  (void)rect;
  const Rect track = trackRectForBounds(bounds());
  const Rect thumb = thumbRectForBounds(bounds(), track, value_);
  // The two parts of the track meet at the thumb's centre, and the thumb is drawn last, over the
  // seam.
  const Rect left(track.x(), track.y(), thumb.midX() - track.x(), track.height());
  const Rect right(thumb.midX(), track.y(), track.maxX() - thumb.midX(), track.height());
  if (auto img = forState(minTracks_, state())) ctx.drawImage(*img, left);
  else ctx.fill(BezierPath::pathWithRoundedRect(left, 1), minTrack_);
  if (auto img = forState(maxTracks_, state())) ctx.drawImage(*img, right);
  else ctx.fill(BezierPath::pathWithRoundedRect(right, 1), maxTrack_);
  if (auto img = thumbImageForState(state())) ctx.drawImage(*img, thumb);
  else ctx.fill(BezierPath::pathWithOvalInRect(thumb), thumbColor_);
}

std::string Slider::dumpDetails() const {
  return "value=" + text::textFromFloat(value_) + " range=" + text::textFromFloat(min_) + "..." +
         text::textFromFloat(max_);
}

}  // namespace plat::ui
