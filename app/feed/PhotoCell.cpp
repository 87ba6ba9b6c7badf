/*
 * Draws one album tile as a picture with three marks stacked over it: a check button, a video mark
 * and a camera mark. The grid's owner chooses what shows through the show methods and
 * setImageContent, and these must set every part again because cells are reused. The check state
 * is kept in the button itself, where doSelect flips it and isSelected reads it. The picture's x
 * position also records whether it fills the cell, which layoutSubviews relies on.
 */
#include "app/feed/PhotoCell.h"

#include "app/feed/Photo.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"

PhotoCell::PhotoCell(const plat::ui::Rect& frame) : plat::ui::CollectionViewCell(frame) {
  namespace ui = plat::ui;
  layer().setBackgroundColor(ui::Color::rgba(0.8, 0.8, 0.8, 0.5));
  photoImageView_ = std::make_shared<ui::ImageView>(bounds());
  // A photo of any shape fills its square at its own aspect, cut to it.
  photoImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  photoImageView_->setClipsToBounds(true);
  contentView()->addSubview(photoImageView_);
  buttonSelect_ = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {kSelectSide, kSelectSide}});
  // The two images follow the button's selected state, so flipping that state is enough to change
  // the check.
  buttonSelect_->setImage(ui::Image::imageNamed("check3"), ui::kControlStateNormal);
  buttonSelect_->setImage(ui::Image::imageNamed("check"), ui::kControlStateSelected);
  buttonSelect_->addTarget(this, [this](ui::Control&) { doSelect(); }, ui::kControlEventTouchUpInside);
  contentView()->addSubview(buttonSelect_);
  buttonVideo_ = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {kMarkSide, kMarkSide}});
  buttonVideo_->setImage(ui::Image::imageNamed("my-video"));
  buttonVideo_->setHidden(true);
  contentView()->addSubview(buttonVideo_);
  buttonCamera_ = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {kCameraWidth, kCameraHeight}});
  buttonCamera_->setImage(ui::Image::imageNamed("my-photo"));
  buttonCamera_->setHidden(true);
  contentView()->addSubview(buttonCamera_);
  placeMarks();
}

void PhotoCell::placeMarks() {
  const double w = bounds().width(), h = bounds().height();
  // The check keeps 2 points from the corner: in a cell 104 wide, its right edge is at 102 and its
  // left at 81.
  UIViewMorlin::setBottom(*buttonSelect_, h - 2);
  UIViewMorlin::setRight(*buttonSelect_, w - 2);
  // 12 is half of the mark's 24, which centres it. The camera's 10 and 14 are the halves of 21 and
  // 29, rounded down.
  UIViewMorlin::setBottom(*buttonVideo_, h / 2 + 12);
  UIViewMorlin::setRight(*buttonVideo_, w / 2 + 12);
  UIViewMorlin::setBottom(*buttonCamera_, h / 2 + 10);
  UIViewMorlin::setRight(*buttonCamera_, w / 2 + 14);
}

void PhotoCell::layoutSubviews() {
  plat::ui::CollectionViewCell::layoutSubviews();
  // A filling picture follows the cell's size (a reused cell changes it).
  if (photoImageView_->frame().origin.x == 0) photoImageView_->setFrame(bounds());
  placeMarks();
}

void PhotoCell::doSelect() { buttonSelect_->setSelected(!buttonSelect_->isSelected()); }

bool PhotoCell::isSelected() const { return buttonSelect_->isSelected(); }

void PhotoCell::showSelect(bool shown) {
  if (shown) {
    buttonSelect_->setHidden(false);
    // Showing the button also unchecks it, so redrawing a cell in edit mode drops its selection.
    buttonSelect_->setSelected(false);
    buttonSelect_->setNeedsDisplay();
  } else {
    buttonSelect_->setHidden(true);
  }
}

void PhotoCell::showVideo(bool shown) { buttonVideo_->setHidden(!shown); }

void PhotoCell::showCamera(bool shown) { buttonCamera_->setHidden(!shown); }

void PhotoCell::showImage(bool shown) { photoImageView_->setHidden(!shown); }

void PhotoCell::setImageContent(const plat::ui::Image::Ptr& image, bool bFill, int width, int height) {
  // A reused cell may come from the add tile, which hides the picture.
  photoImageView_->setHidden(false);
  if (bFill) {
    if (photoImageView_->frame().origin.x != 0) photoImageView_->setFrame(bounds());
  } else {
    // A box 60 wide in a cell 104 wide gets x = 52 - 30 = 22. The box must differ from the cell by
    // at least 2 points in width, or x is cut to 0 and it counts as filling.
    const int x = static_cast<int>(bounds().width() / 2 - width / 2.0);
    const int y = static_cast<int>(bounds().height() / 2 - height / 2.0);
    photoImageView_->setFrame({{static_cast<double>(x), static_cast<double>(y)},
                               {static_cast<double>(width), static_cast<double>(height)}});
  }
  photoImageView_->setImage(image);
}
