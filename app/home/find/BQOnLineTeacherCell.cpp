/*
 * Builds every subview once, from the cell's width, and then refills the same views for each
 * model. The constructor fixes the avatar, the marks and the row under them; setModel only
 * switches marks on or off, swaps images and text, and narrows the row to its content so that it
 * can be centred. The VIP mark's frame from the constructor is what setModel later measures the
 * name against.
 */
#include "app/home/find/BQOnLineTeacherCell.h"

#include <algorithm>

#include "app/chat/BQFindUserModel.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace onlineteachercell {
namespace ui = plat::ui;

constexpr const char* kHotImage = "find_hot";
constexpr const char* kSeniorImage = "find_senior";
constexpr const char* kVipImage = "home_v_27";
constexpr const char* kCrownImage = "crown_42";
constexpr double kNameFont = 12;
// The mark sits on the rim at the upper-left 45-degree point.
constexpr double kRimFactor = 0.7071;
constexpr int32_t kVipStatus = 1;

// An image that can't be found counts as zero by zero, so its view takes no room and no null
// pointer is read.
ui::Size imageSize(const ui::Image::Ptr& image) { return image ? image->size() : ui::Size{}; }
}  // namespace onlineteachercell

BQOnLineTeacherCell::BQOnLineTeacherCell(const plat::ui::Rect& frame) : plat::ui::CollectionViewCell(frame) {
  using namespace onlineteachercell;
  const double w = frame.width();
  headView_ = std::make_shared<ui::ImageView>(ui::Rect(0, kAvatarTop, w, w));
  headView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  // Half the width as radius turns the square view into a circle; the clipping below is what cuts
  // the picture to it.
  headView_->layer().setCornerRadius(w / 2);
  headView_->setClipsToBounds(true);
  headView_->setImage(ui::Image::imageNamed(kHeadPlaceholderImage));
  contentView()->addSubview(headView_);

  const ui::Point centre = headView_->center();
  // For a width of 100 the avatar's centre is (50, 65) and rim is 35.355, so the mark's centre
  // lands at about (14.6, 29.6).
  const double rim = w / 2 * kRimFactor;
  iconView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kMarkSide, kMarkSide));
  iconView_->setCenter(ui::Point{centre.x - rim, centre.y - rim});
  iconView_->setImage(ui::Image::imageNamed(kHotImage));
  contentView()->addSubview(iconView_);

  const auto crown = ui::Image::imageNamed(kCrownImage);
  const double crownSide = imageSize(crown).width;
  vipImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, crownSide, crownSide));
  vipImageView_->setImage(crown);
  // Measured from the mark's centre, so iconView_ has to be placed before this.
  vipImageView_->setCenter(ui::Point{iconView_->center().x - kCrownShift, iconView_->center().y - kCrownShift});
  contentView()->addSubview(vipImageView_);

  footView_ = std::make_shared<ui::View>(ui::Rect(0, headView_->frame().maxY() + kFootGap, w, kFootHeight));
  const auto vip = ui::Image::imageNamed(kVipImage);
  const ui::Size vipSize = imageSize(vip);
  lvView_ = std::make_shared<ui::ImageView>(ui::Rect(0, (kFootHeight - vipSize.height) / 2, vipSize.width, vipSize.height));
  lvView_->setImage(vip);
  footView_->addSubview(lvView_);
  title_ = std::make_shared<ui::Label>(ui::Rect(0, 0, w, kFootHeight));
  title_->setFont(ui::Font::systemFontOfSize(kNameFont));
  title_->setTextColor(ui::Color::blackColor());
  footView_->addSubview(title_);
  contentView()->addSubview(footView_);
}

void BQOnLineTeacherCell::setModel(const std::shared_ptr<BQFindUserModel>& model) {
  using namespace onlineteachercell;
  model_ = model;
  // A reused cell still shows the marks of its last teacher, so all three are hidden before any is
  // chosen.
  lvView_->setHidden(true);
  iconView_->setHidden(true);
  vipImageView_->setHidden(true);
  if (!model) return;
  // Hot wins over best, and the crown is considered only when neither applies, so the rim never
  // carries two marks.
  if (model->is_hot) {
    iconView_->setHidden(false);
    iconView_->setImage(ui::Image::imageNamed(kHotImage));
  } else if (model->is_best) {
    iconView_->setHidden(false);
    iconView_->setImage(ui::Image::imageNamed(kSeniorImage));
  } else {
    vipImageView_->setHidden(!model->had_superstudent_qualify);
  }
  lvView_->setHidden(model->vip_status != kVipStatus);

  const double w = bounds().width();
  // Hiding the mark leaves its frame alone, hence the separate vip flag that decides whether its
  // width counts.
  const double markWidth = lvView_->frame().width();
  const bool vip = !lvView_->isHidden();
  const double x = vip ? lvView_->frame().maxX() + kNameGap : 0;
  // With a cell of 100 and a mark 20 wide, the name starts at 25 and may take 75. A 40-point name
  // then makes the row 65 wide, set at x 17.5. The lower bound of zero keeps a very narrow cell
  // from giving a negative width.
  const double room = std::max(0.0, vip ? w - markWidth - kNameGap : w);
  title_->setText(model->nickname);
  const double nameWidth = std::min(NSStringUtils::sizeWithFont(model->nickname, title_->font()).width, room);
  title_->setFrame(ui::Rect(x, 0, nameWidth, kFootHeight));
  ui::Rect foot = footView_->frame();
  foot.size.width = title_->frame().maxX();
  foot.origin.x = (w - foot.size.width) / 2;
  footView_->setFrame(foot);

  ImageUtil::showThumbnail(*headView_, model->avatar, ui::Image::imageNamed(kHeadPlaceholderImage));
}
