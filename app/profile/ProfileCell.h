// The profile page's row cells, laid out in code. ProfileCell: an icon, a
// key, a value (wrapping), an arrow, a bottom line and the wallet's red
// notice mark; MyProfileCell: a key and up to two value labels (the
// teaching directions); MyProfileVideoCell: a key and the introduction
// video's picture (a tap runs `option`); IntroduceTextviewCell: a key and
// the read-only introduction text with its pictures. Each row measures its
// own height (`cellheight`). Owned by the profile page; main thread.
#pragma once

#include <memory>

#include "app/ui/BaseCell.h"

class BQTextView;
namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class ProfileCell : public BaseCell {
 public:
  static constexpr double kTeacherMargin = 42;
  static constexpr double kIconMargin = 81;

  using BaseCell::BaseCell;
  static std::shared_ptr<ProfileCell> create();

  // A teacher's page: margin 42, no icon; a student's own page: the icon
  // and margin 81; otherwise 42. Then the cell measures itself.
  void update(bool isSelf, bool isTeacher);
  void updateWalletTitleMarginLeft(bool wide);
  void layoutSubviews() override;

  std::shared_ptr<plat::ui::ImageView> iconView() const { return iconView_; }
  std::shared_ptr<plat::ui::Label> keyLabel() const { return keyLabel_; }
  std::shared_ptr<plat::ui::Label> valueLabel() const { return valueLabel_; }
  std::shared_ptr<plat::ui::ImageView> arrowView() const { return arrowView_; }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_; }
  std::shared_ptr<plat::ui::View> moneyTipsView() const { return moneyTipsView_; }
  double walletTitleMarginLeft() const { return margin_; }
  double cellheight() const { return cellheight_; }

 private:
  void setMargin(double margin);
  void build();

  std::shared_ptr<plat::ui::ImageView> iconView_;
  std::shared_ptr<plat::ui::Label> keyLabel_;
  std::shared_ptr<plat::ui::Label> valueLabel_;
  std::shared_ptr<plat::ui::ImageView> arrowView_;
  std::shared_ptr<plat::ui::View> bottomLine_;
  std::shared_ptr<plat::ui::View> moneyTipsView_;
  double margin_ = kTeacherMargin;
  double cellheight_ = 0;
};

class MyProfileCell : public BaseCell {
 public:
  using BaseCell::BaseCell;
  static std::shared_ptr<MyProfileCell> create();
  void update(bool isSelf, bool isTeacher);
  void updateWalletTitleMarginLeft(bool wide);
  void layoutSubviews() override;

  std::shared_ptr<plat::ui::Label> keyLabel() const { return keyLabel_; }
  std::shared_ptr<plat::ui::Label> valueLabel() const { return valueLabel_; }
  std::shared_ptr<plat::ui::Label> valueLabel2() const { return valueLabel2_; }
  double keyLabelLeftConstraint() const { return margin_; }
  double cellheight() const { return cellheight_; }

 private:
  void setMargin(double margin);
  std::shared_ptr<plat::ui::Label> keyLabel_;
  std::shared_ptr<plat::ui::Label> valueLabel_;
  std::shared_ptr<plat::ui::Label> valueLabel2_;
  double margin_ = ProfileCell::kTeacherMargin;
  double cellheight_ = 0;
};

class MyProfileVideoCell : public BaseCell {
 public:
  static constexpr double kHeight = 223;
  using BaseCell::BaseCell;
  static std::shared_ptr<MyProfileVideoCell> create();
  std::shared_ptr<plat::ui::Label> keyLabel() const { return keyLabel_; }
  std::shared_ptr<plat::ui::ImageView> videoImageView() const { return videoImageView_; }
  double width() const { return width_; }

 private:
  std::shared_ptr<plat::ui::Label> keyLabel_;
  std::shared_ptr<plat::ui::ImageView> videoImageView_;
  double width_ = 0;
};

class IntroduceTextviewCell : public BaseCell {
 public:
  using BaseCell::BaseCell;
  static std::shared_ptr<IntroduceTextviewCell> create();
  std::shared_ptr<plat::ui::Label> keyLabel() const { return keyLabel_; }
  std::shared_ptr<BQTextView> textView() const { return textView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<plat::ui::Label> keyLabel_;
  std::shared_ptr<BQTextView> textView_;
};
