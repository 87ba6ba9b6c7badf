/*
 * Lays out a picture and two badges once, in the constructor, from the frame it is given. The two
 * static functions turn the avatar's width into a badge picture and a crown side, and the
 * constructor uses both so that names and geometry follow the same scale. The badges are added
 * after the picture, so they draw above it.
 */
#include "app/ui/BQHeadView.h"

#include "app/ui/ImageUtil.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"

namespace headview {
// cos 45°: the badges sit on the circle's edge on the diagonals.
constexpr double kDiagonal = 0.7071067811865476;
constexpr double kFullWidth = 90;
constexpr const char* kCrownImage = "crown_42";

double imageWidth(const plat::ui::Image::Ptr& image) { return image ? image->size().width : 0; }
}  // namespace headview

std::string BQHeadView::vBadgeImageName(double width) {
  // A width of 81 points or more takes the largest picture, above 54 up to 81 the middle one, and
  // 54 or less the smallest.
  const double s = width / headview::kFullWidth;
  if (s >= 0.9) return "home_v_38";
  if (s > 0.6) return "home_v_34";
  return "home_v_27";
}

double BQHeadView::crownSide(double width) {
  const double s = width / headview::kFullWidth;
  // If the picture can't be loaded this side is 0; the two fixed sides below don't depend on it.
  // The step from 16 to 12 falls at 40.5 points.
  if (s >= 0.9) return headview::imageWidth(plat::ui::Image::imageNamed(headview::kCrownImage));
  if (s > 0.45) return 16;
  return 12;
}

BQHeadView::BQHeadView(const plat::ui::Rect& frame) : plat::ui::View(frame) {
  const double w = frame.width();
  imageView_ = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(0, 0, w, frame.height()));
  imageView_->setImage(plat::ui::Image::imageNamed(kHeadPlaceholderImage));
  imageView_->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  // Clipping is set on the image view and not on this view, so the badges may overhang the circle
  // without being cut. The radius uses the width alone, so a true circle needs a square frame.
  imageView_->layer().setCornerRadius(w / 2);
  imageView_->layer().setMasksToBounds(true);
  addSubview(imageView_);

  const double cx = w / 2;
  const double cy = frame.height() / 2;
  // Horizontal and vertical distance from the centre to the circle's edge on a diagonal: for a
  // width of 90 it is 45 * 0.7071, about 31.8, which puts the badge's centre at 76.8.
  const double d = (w / 2) * headview::kDiagonal;

  auto vImage = plat::ui::Image::imageNamed(vBadgeImageName(w));
  const plat::ui::Size vSize = vImage ? vImage->size() : plat::ui::Size{0, 0};
  vImageView_ = std::make_shared<plat::ui::ImageView>(
      plat::ui::Rect(cx + d - vSize.width / 2, cy + d - vSize.height / 2, vSize.width, vSize.height));
  vImageView_->setImage(vImage);
  addSubview(vImageView_);

  auto crown = plat::ui::Image::imageNamed(headview::kCrownImage);
  const double crownWidth = headview::imageWidth(crown);
  const double side = crownSide(w);
  // Pushes the crown outwards by 5 points at its picture's own size and proportionally less when
  // drawn smaller. At width 90 side equals crownWidth, so k is 5 and the crown's centre lies at 45
  // - 31.8 - 5, about 8.2. The test avoids dividing by zero when the picture is absent.
  const double k = crownWidth > 0 ? 5 * side / crownWidth : 0;
  const double crownX = cx - d - k;
  const double crownY = cy - d - k;
  vipImageView_ = std::make_shared<plat::ui::ImageView>(
      plat::ui::Rect(crownX - side / 2, crownY - side / 2, side, side));
  vipImageView_->setImage(crown);
  addSubview(vipImageView_);
}
