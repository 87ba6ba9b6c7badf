// MKTextView: a text view that keeps a padding switch and four paddings
// and answers its text rectangle by them. Main thread.
#pragma once

#include "platform/ui/TextView.h"

class MKTextView : public plat::ui::TextView {
 public:
  using TextView::TextView;

  void setPadding(bool enable, float top, float right, float bottom, float left);
  bool isEnablePadding() const { return isEnablePadding_; }
  float paddingLeft() const { return paddingLeft_; }
  float paddingRight() const { return paddingRight_; }
  float paddingTop() const { return paddingTop_; }
  float paddingBottom() const { return paddingBottom_; }

  // Switch off: the rectangle as given. On: moved by the left and top
  // paddings, narrowed by the right and shortened by the bottom one.
  plat::ui::Rect textRectForBounds(const plat::ui::Rect& bounds) const override;
  plat::ui::Rect editingRectForBounds(const plat::ui::Rect& bounds) const { return textRectForBounds(bounds); }

 private:
  bool isEnablePadding_ = false;
  float paddingLeft_ = 0;
  float paddingRight_ = 0;
  float paddingTop_ = 0;
  float paddingBottom_ = 0;
};
