/*
 * Lays out an avatar and a single name line once in the constructor, both centred on the row's
 * height; setContent then swaps only the text and the picture, so a reused cell needs no new
 * layout.
 */
#include "app/home/search/BQSearchFriendCell.h"

#include "app/chat/BQChatModel.h"
#include "app/home/search/SearchFieldLayout.h"
#include "app/ui/ImageUtil.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace friendsearchcell {
constexpr double kAvatarSide = 45;
constexpr double kNameX = 65;
// Covers the 65 points left of the name and 80 kept free on its right: a 320-point cell gives a
// 175-point label.
constexpr double kNameWidthInset = 145;
constexpr double kNameFontSize = 14;
constexpr const char* kHeadImage = "head";
}  // namespace friendsearchcell

BQSearchFriendCell::BQSearchFriendCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : BaseTableViewCell(style, reuseIdentifier) {
  namespace ui = plat::ui;
  using namespace friendsearchcell;
  ui::Rect frame = this->frame();
  frame.size.height = kRowHeight;
  setFrame(frame);
  headView_ = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {kAvatarSide, kAvatarSide}});
  // Centred at 32.5 both ways, the 45-point avatar spans 10 to 55, which leaves 10 points before
  // the name at 65.
  headView_->setCenter({kRowHeight / 2, kRowHeight / 2});
  // A radius of half the side makes the square a circle; the picture is cut to it only because the
  // layer masks to its bounds.
  headView_->layer().setCornerRadius(kAvatarSide / 2);
  headView_->layer().setMasksToBounds(true);
  headView_->setBackgroundColor(ui::Color::lightGrayColor());
  contentView()->addSubview(headView_);
  const double nameHeight = ui::Font::systemFontOfSize(kNameFontSize).lineHeight();
  nameLabel_ = std::make_shared<ui::Label>(ui::Rect{
      {kNameX, (kRowHeight - nameHeight) / 2}, {frame.size.width - kNameWidthInset, nameHeight}});
  nameLabel_->setFont(ui::Font::systemFontOfSize(kNameFontSize));
  nameLabel_->setTextColor(ui::Color::blackColor());
  contentView()->addSubview(nameLabel_);
}

void BQSearchFriendCell::setContent(const BQChatModel& model) {
  using namespace friendsearchcell;
  nameLabel_->setAttributedText(
      searchlayout::markedText(model.nickname, key_, kNameFontSize, plat::ui::Color::blackColor()));
  plat::net::setImageWithURL(*headView_, ImageUtil::getFullPath(model.avatar), plat::ui::Image::imageNamed(kHeadImage));
}
