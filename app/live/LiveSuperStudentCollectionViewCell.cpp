/*
 * Shows one user's avatar as a circle that fills the cell. setContent picks the user,
 * prepareForReuse clears the id and picture for the next one, and layoutSubviews fits the circle
 * to the current size.
 */
#include "app/live/LiveSuperStudentCollectionViewCell.h"

#include "app/account/UserUtil.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"


LiveSuperStudentCollectionViewCell::LiveSuperStudentCollectionViewCell(const plat::ui::Rect& frame)
    : CollectionViewCell(frame) {
  setBackgroundColor(plat::ui::Color::clearColor());
  avatar_ = std::make_shared<plat::ui::ImageView>(bounds());
  avatar_->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
  avatar_->setAutoresizingMask(plat::ui::kAutoresizingFlexibleWidth | plat::ui::kAutoresizingFlexibleHeight);
  avatar_->setClipsToBounds(true);
  // Half the width makes a circle of a square cell: 40 × 40 gets a radius of 20.
  avatar_->layer().setCornerRadius(bounds().width() / 2);
  avatar_->layer().setBorderWidth(0);
  contentView()->addSubview(avatar_);
}

void LiveSuperStudentCollectionViewCell::setContent(const std::string& uid) {
  uid_ = uid;
  // The cached profile's avatar, or the placeholder "default_head.jpg".
  UserUtil::sharedInstance().setInfoByUID(uid, avatar_.get(), nullptr);
}

void LiveSuperStudentCollectionViewCell::prepareForReuse() {
  uid_.clear();
  avatar_->setImage(nullptr);
}

void LiveSuperStudentCollectionViewCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  avatar_->setFrame(bounds());
  // The radius does not follow the frame, so it is set again with each layout.
  avatar_->layer().setCornerRadius(bounds().width() / 2);
}
