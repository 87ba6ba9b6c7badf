#include "app/live/LiveSuperStudentCollectionViewCell.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"

namespace {
namespace superstudentcell {
constexpr const char* kPlaceholder = "head";
}
}  // namespace

LiveSuperStudentCollectionViewCell::LiveSuperStudentCollectionViewCell(const plat::ui::Rect& frame)
    : CollectionViewCell(frame) {
  avatar_ = std::make_shared<plat::ui::ImageView>(bounds());
  avatar_->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
  avatar_->setClipsToBounds(true);
  contentView()->addSubview(avatar_);
}

void LiveSuperStudentCollectionViewCell::setContent(const std::string& uid) {
  uid_ = uid;
  avatar_->setImage(plat::ui::Image::imageNamed(superstudentcell::kPlaceholder));
}

void LiveSuperStudentCollectionViewCell::prepareForReuse() {
  uid_.clear();
  avatar_->setImage(nullptr);
}

void LiveSuperStudentCollectionViewCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  avatar_->setFrame(bounds());
  avatar_->layer().setCornerRadius(bounds().width() / 2);
}
