// Slider: a value between a minimum and a maximum chosen by dragging a
// thumb along a track; value-changed while dragging (continuous) or on
// lift. Track and thumb colours and images. Main thread.
#pragma once

#include <map>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace plat::ui {

// The setters keep the value inside the range and the minimum no greater than the maximum; the
// geometry and the touch mapping rely on both.
class Slider : public Control {
 public:
  explicit Slider(const Rect& frame = Rect());

  float value() const { return value_; }
  // Clamps v into the range and sends no event; animated has no effect.
  void setValue(float v, bool animated = false);
  float minimumValue() const { return min_; }
  void setMinimumValue(float v);
  float maximumValue() const { return max_; }
  void setMaximumValue(float v);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool on) { continuous_ = on; }
  Color minimumTrackTintColor() const { return minTrack_; }
  void setMinimumTrackTintColor(const Color& c) { minTrack_ = c; }
  Color maximumTrackTintColor() const { return maxTrack_; }
  void setMaximumTrackTintColor(const Color& c) { maxTrack_ = c; }
  Color thumbTintColor() const { return thumbColor_; }
  void setThumbTintColor(const Color& c) { thumbColor_ = c; }
  void setThumbImage(Image::Ptr image, unsigned state);
  Image::Ptr thumbImageForState(unsigned state) const;
  void setMinimumTrackImage(Image::Ptr image, unsigned state);
  void setMaximumTrackImage(Image::Ptr image, unsigned state);

  // Drawing and touch mapping both start from this rectangle, so an override moves the two
  // together.
  virtual Rect trackRectForBounds(const Rect& bounds) const;
  // Places the thumb for the value passed in, not the stored one. followTouch does not call it, so
  // an override changes the picture but not how touches map to values.
  virtual Rect thumbRectForBounds(const Rect& bounds, const Rect& trackRect, float value) const;

  Size sizeThatFits(Size size) const override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  std::string dumpDetails() const override;

 protected:
  bool beginTracking(const Touch& touch) override;
  bool continueTracking(const Touch& touch) override;
  void endTracking(const Touch& touch, bool inside) override;

 private:
  void followTouch(const Touch& touch);
  // Size of the thumb image for the current state, or 28 by 28 without one. It also gives the
  // height in sizeThatFits and the usable length of the track.
  Size thumbSize() const;
  float value_ = 0;
  float min_ = 0;
  float max_ = 1;
  bool continuous_ = true;
  Color minTrack_ = Color::fromBytes(0, 122, 255);
  Color maxTrack_ = Color::fromBytes(183, 183, 183);
  Color thumbColor_ = Color::whiteColor();
  // Keyed by control state; a state without an entry uses the image of the normal state.
  std::map<unsigned, Image::Ptr> thumbs_;
  std::map<unsigned, Image::Ptr> minTracks_;
  std::map<unsigned, Image::Ptr> maxTracks_;
};

}  // namespace plat::ui
