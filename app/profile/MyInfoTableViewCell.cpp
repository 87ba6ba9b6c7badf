/*
 * Builds three kinds of profile row as table cells that take their starting width from the main
 * screen. Constructors create the subviews, add them to the content view and register a base line
 * with the base class. The key-value row leaves its subviews' frames to `layoutSubviews`, which
 * works from the current bounds, while the avatar and video rows compute theirs once, for fixed
 * heights of 50 and 120.
 */
#include "app/profile/MyInfoTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
constexpr double kMyInfoSide = 15;
constexpr double kMyInfoKeyWidth = 100;
// With the 15-point side margin the arrow takes up the last 27 points of the row, so a value label
// ending 30 points from the edge clears it by 3.
constexpr double kMyInfoArrowSide = 12;
constexpr double kMyInfoLine = 0.5;
constexpr double kMyLogoSide = 36;
constexpr double kMyVideoImageWidth = 160;
constexpr double kMyVideoImageHeight = 90;

plat::ui::Color myInfoLineColor() { return plat::ui::Color::fromBytes(240, 240, 240); }
double myInfoWidth() { return plat::ui::Screen::mainScreen().bounds().width(); }
}  // namespace

MyInfoTableViewCell::MyInfoTableViewCell() : BaseCell(plat::ui::TableViewCellStyle::Default, "MyInfoTableViewCell") {
  setFrame({{0, 0}, {myInfoWidth(), 50}});
  keyLabel_ = std::make_shared<plat::ui::Label>();
  valueLabel_ = std::make_shared<plat::ui::Label>();
  valueLabel_->setTextAlignment(plat::ui::TextAlignment::Right);
  bottomLine_ = std::make_shared<plat::ui::View>();
  bottomLine_->setBackgroundColor(myInfoLineColor());
  arrowView_ = std::make_shared<plat::ui::ImageView>(plat::ui::Image::imageNamed("CellArrow"));
  arrowView_->setContentMode(plat::ui::ContentMode::ScaleAspectFit);
  // The list's type is spelled out because the elements are pointers to different view classes,
  // from which a plain braced list could not deduce one type.
  for (const auto& v : std::initializer_list<std::shared_ptr<plat::ui::View>>{keyLabel_, valueLabel_, bottomLine_,
                                                                              arrowView_}) {
    contentView()->addSubview(v);
  }
  // A row without a base line of its own gets a 1-point red one as wide as
  // the screen (kept here; the cell never shows it itself).
  if (!baseLine()) {
    redBaseLine_ = std::make_shared<plat::ui::View>(plat::ui::Rect{{0, 0}, {myInfoWidth(), 1}});
    redBaseLine_->setBackgroundColor(plat::ui::Color::redColor());
    setBaseLine(redBaseLine_);
  }
  keyLabel_->setFont(plat::ui::Font::systemFontOfSize(16));
  valueLabel_->setFont(plat::ui::Font::systemFontOfSize(16));
}

void MyInfoTableViewCell::layoutSubviews() {
  // The base layout runs first so that the frames set below are the ones that remain.
  BaseCell::layoutSubviews();
  const plat::ui::Rect b = bounds();
  // A long key takes the room it needs, up to half the row.
  const double keyWidth =
      std::min(std::max(kMyInfoKeyWidth, std::ceil(keyLabel_->sizeThatFits({b.width(), b.height()}).width)), b.width() / 2);
  keyLabel_->setFrame({{kMyInfoSide, 0}, {keyWidth, b.height()}});
  const double valueX = kMyInfoSide + keyWidth;
  valueLabel_->setFrame({{valueX, 0}, {b.width() - rightLabelTrailing_ - valueX, b.height()}});
  arrowView_->setFrame(
      {{b.width() - kMyInfoSide - kMyInfoArrowSide, (b.height() - kMyInfoArrowSide) / 2}, {kMyInfoArrowSide, kMyInfoArrowSide}});
  bottomLine_->setFrame({{0, b.height() - kMyInfoLine}, {b.width(), kMyInfoLine}});
}

MyLogoTableViewCell::MyLogoTableViewCell() : BaseCell(plat::ui::TableViewCellStyle::Default, "cellID") {
  const double width = myInfoWidth();
  setFrame({{0, 0}, {width, 50}});
  keyLabel_ = std::make_shared<plat::ui::Label>(plat::ui::Rect{{kMyInfoSide, 0}, {kMyInfoKeyWidth, 50}});
  valueImageView_ = std::make_shared<plat::ui::ImageView>(
      plat::ui::Rect{{width - 30 - kMyLogoSide, (50 - kMyLogoSide) / 2}, {kMyLogoSide, kMyLogoSide}});
  setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  // Half the side, 18, turns the square into a circle; masking is needed as well, since the
  // aspect-fill picture can spill past its frame.
  valueImageView_->layer().setCornerRadius(kMyLogoSide / 2);
  valueImageView_->layer().setMasksToBounds(true);
  valueImageView_->setClipsToBounds(true);
  valueImageView_->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
  baseLineView_ = std::make_shared<plat::ui::View>(plat::ui::Rect{{0, 50 - kMyInfoLine}, {width, kMyInfoLine}});
  baseLineView_->setBackgroundColor(myInfoLineColor());
  contentView()->addSubview(keyLabel_);
  contentView()->addSubview(valueImageView_);
  contentView()->addSubview(baseLineView_);
  setBaseLine(baseLineView_);
}

MyVideoTableViewCell::MyVideoTableViewCell()
    : BaseCell(plat::ui::TableViewCellStyle::Default, "MyVideoTableViewCell") {
  const double width = myInfoWidth();
  setFrame({{0, 0}, {width, 120}});
  keyLabel_ = std::make_shared<plat::ui::Label>(plat::ui::Rect{{kMyInfoSide, 0}, {kMyInfoKeyWidth, 120}});
  // The picture ends 30 points from the right edge and is centred in height: (120 - 90) / 2 leaves
  // 15 above and below.
  videoImageView_ = std::make_shared<plat::ui::ImageView>(plat::ui::Rect{
      {width - 30 - kMyVideoImageWidth, (120 - kMyVideoImageHeight) / 2}, {kMyVideoImageWidth, kMyVideoImageHeight}});
  videoImageView_->setUserInteractionEnabled(true);
  // The handler reads the callback at tap time, so it can be set or replaced after construction,
  // and a tap with none set does nothing. It captures a plain `this`, as an owning pointer would
  // make the cell keep itself alive through its own image view.
  videoImageView_->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
      [this](plat::ui::GestureRecognizer&) {
        if (imageViewBlock_) imageViewBlock_();
      }));
  bottomLine_ = std::make_shared<plat::ui::View>(plat::ui::Rect{{0, 120 - kMyInfoLine}, {width, kMyInfoLine}});
  bottomLine_->setBackgroundColor(myInfoLineColor());
  contentView()->addSubview(keyLabel_);
  contentView()->addSubview(videoImageView_);
  contentView()->addSubview(bottomLine_);
  setBaseLine(bottomLine_);
}
