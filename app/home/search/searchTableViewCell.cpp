/*
 * Shows one found user as a row: the constructor lays out the avatar and the name once, and
 * setdata afterwards changes only their content, so the same cell can be filled again for another
 * user.
 */
#include "app/home/search/searchTableViewCell.h"

#include "app/core/ToolObject.h"
#include "app/ui/ImageUtil.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace searchuserrow {
constexpr double kAvatarX = 20;
constexpr double kAvatarY = 5;
constexpr double kAvatarSide = 50;
constexpr double kNameGap = 15;
// Taken from the width right of the avatar before kNameGap shifts the label, so the margin left at
// the screen's edge is 35 - 15 = 20: on a 375-point screen the name runs from 85 to 355.
constexpr double kNameRightGap = 35;
constexpr double kNameHeight = 50;
constexpr double kNameFont = 17;
constexpr const char* kNicknameKey = "nickname";
constexpr const char* kAvatarKey = "avatar";
}  // namespace searchuserrow

searchTableViewCell::searchTableViewCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : plat::ui::TableViewCell(style, std::move(reuseIdentifier)) {
  namespace ui = plat::ui;
  using namespace searchuserrow;
  userimg_ = std::make_shared<ui::ImageView>(ui::Rect(kAvatarX, kAvatarY, kAvatarSide, kAvatarSide));
  userimg_->setBackgroundColor(ui::Color::clearColor());
  // Half the side turns the square into a circle; the mask is needed as well, since a corner
  // radius alone does not clip the picture of an image view.
  userimg_->layer().setCornerRadius(kAvatarSide / 2);
  userimg_->layer().setMasksToBounds(true);
  addSubview(userimg_);
  const double right = userimg_->frame().maxX();
  const double width = ui::Screen::mainScreen().bounds().width();
  labname_ = std::make_shared<ui::Label>(
      ui::Rect(right + kNameGap, kAvatarY, width - right - kNameRightGap, kNameHeight));
  labname_->setFont(ui::Font::systemFontOfSize(kNameFont));
  labname_->setBackgroundColor(ui::Color::clearColor());
  labname_->setTextColor(ui::Color::grayColor());
  addSubview(labname_);
}

void searchTableViewCell::setdata(const Json::Value& dic) {
  using namespace searchuserrow;
  labname_->setText(ToolObject::getStringValueInDic(dic, kNicknameKey));
  plat::net::setImageWithURL(*userimg_, ImageUtil::getFullPath(ToolObject::getStringValueInDic(dic, kAvatarKey)),
                             plat::ui::Image::imageNamed(kPlaceholderImage));
}
