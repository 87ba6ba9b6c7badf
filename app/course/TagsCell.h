// TagsCell: the row of a teacher's teaching tags: a key label on the left,
// one or two value lines on the right with a middle line between them, and
// a bottom line. Owned by its screen; main thread.
#pragma once

#include <memory>

#include "app/ui/BaseCell.h"

namespace plat::ui {
class Label;
}

class TagsCell : public BaseCell {
 public:
  TagsCell();

  std::shared_ptr<plat::ui::Label> keyLabel() const { return keyLabel_; }
  std::shared_ptr<plat::ui::Label> valueLabel() const { return valueLabel_; }
  std::shared_ptr<plat::ui::Label> valueLabel2() const { return valueLabel2_; }
  std::shared_ptr<plat::ui::View> midLine() const { return midLine_; }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_; }
  // The middle line's width (its width constraint).
  double midLineWidth() const { return midLineWidth_; }
  void setMidLineWidth(double w) { midLineWidth_ = w; }

  // Places the value lines under each other, each as high as its text at
  // the preferred width, starting 15 points from the top.
  void layoutSubviews() override;

 private:
  std::shared_ptr<plat::ui::Label> keyLabel_;
  std::shared_ptr<plat::ui::Label> valueLabel_;
  std::shared_ptr<plat::ui::Label> valueLabel2_;
  std::shared_ptr<plat::ui::View> midLine_;
  std::shared_ptr<plat::ui::View> bottomLine_;
  double midLineWidth_ = 0;
};
