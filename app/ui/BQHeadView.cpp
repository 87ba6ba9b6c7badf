#include "app/ui/BQHeadView.h"

#include "app/ui/ImageUtil.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"

namespace headview {
// The badges sit on the avatar's lower right, a third of its width.
constexpr double kBadgeShare = 1.0 / 3;
}  // namespace headview

BQHeadView::BQHeadView(const plat::ui::Rect& frame) : plat::ui::View(frame) {
  const double w = frame.width();
  imageView_ = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(0, 0, w, frame.height()));
  imageView_->setImage(plat::ui::Image::imageNamed(kHeadPlaceholderImage));
  imageView_->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  imageView_->layer().setCornerRadius(w / 2);
  imageView_->layer().setMasksToBounds(true);
  addSubview(imageView_);
  const double badge = w * headview::kBadgeShare;
  const plat::ui::Rect corner(w - badge, frame.height() - badge, badge, badge);
  vImageView_ = std::make_shared<plat::ui::ImageView>(corner);
  vImageView_->setHidden(true);
  addSubview(vImageView_);
  vipImageView_ = std::make_shared<plat::ui::ImageView>(corner);
  vipImageView_->setHidden(true);
  addSubview(vipImageView_);
}
