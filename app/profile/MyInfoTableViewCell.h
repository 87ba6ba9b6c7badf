// The rows of the own-profile pages. MyInfoTableViewCell: a key on the
// left, a value on the right (ending `rightLabelTrailing` points from the
// right edge), an arrow and a bottom line. MyLogoTableViewCell: a key and
// the round avatar. MyVideoTableViewCell: a key, the video's picture (a tap
// on it runs imageViewBlock) and a bottom line. Owned by their screens;
// main thread. Both key-value rows use the system font at 16; a row
// without a base line gets a 1-point red one.
#pragma once

#include <functional>
#include <memory>

#include "app/ui/BaseCell.h"

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

// Every row's bottom line is this high.
inline constexpr double kMyInfoBottomLineHeight = 0.5;

class MyInfoTableViewCell : public BaseCell {
 public:
  MyInfoTableViewCell();

  std::shared_ptr<plat::ui::Label> keyLabel() const { return keyLabel_; }
  std::shared_ptr<plat::ui::Label> valueLabel() const { return valueLabel_; }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_; }
  std::shared_ptr<plat::ui::ImageView> arrowView() const { return arrowView_; }
  double rightLabelTrailing() const { return rightLabelTrailing_; }
  void setRightLabelTrailing(double v) { rightLabelTrailing_ = v; setNeedsLayout(); }

  void layoutSubviews() override;

 private:
  std::shared_ptr<plat::ui::Label> keyLabel_;
  std::shared_ptr<plat::ui::Label> valueLabel_;
  std::shared_ptr<plat::ui::View> bottomLine_;
  std::shared_ptr<plat::ui::ImageView> arrowView_;
  double rightLabelTrailing_ = 30;
  std::shared_ptr<plat::ui::View> redBaseLine_;
};

class MyLogoTableViewCell : public BaseCell {
 public:
  MyLogoTableViewCell();
  // The other ways of making one all make the same cell.
  static std::shared_ptr<MyLogoTableViewCell> initWithOption() { return std::make_shared<MyLogoTableViewCell>(); }
  bool isModLogo() const { return isModLogo_; }
  void setIsModLogo(bool on) { isModLogo_ = on; }
  double bottomLineHeight() const { return kMyInfoBottomLineHeight; }
  std::shared_ptr<plat::ui::Label> keyLabel() const { return keyLabel_; }
  std::shared_ptr<plat::ui::ImageView> valueImageView() const { return valueImageView_; }

 private:
  std::shared_ptr<plat::ui::Label> keyLabel_;
  std::shared_ptr<plat::ui::ImageView> valueImageView_;
  std::shared_ptr<plat::ui::View> baseLineView_;
  bool isModLogo_ = false;
};

class MyVideoTableViewCell : public BaseCell {
 public:
  MyVideoTableViewCell();
  std::shared_ptr<plat::ui::Label> keyLabel() const { return keyLabel_; }
  std::shared_ptr<plat::ui::ImageView> videoImageView() const { return videoImageView_; }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_; }
  const std::function<void()>& imageViewBlock() const { return imageViewBlock_; }
  void setImageViewBlock(std::function<void()> b) { imageViewBlock_ = std::move(b); }

 private:
  std::shared_ptr<plat::ui::Label> keyLabel_;
  std::shared_ptr<plat::ui::ImageView> videoImageView_;
  std::shared_ptr<plat::ui::View> bottomLine_;
  std::function<void()> imageViewBlock_;
};
