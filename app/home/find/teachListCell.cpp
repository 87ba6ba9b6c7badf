/*
 * Lays out three teacher cards once, in the constructor, and refills the same views each time
 * setdata is called for a row. setdata first shows or hides the cards by the number of records,
 * then fills each one from its key, taking the online mark from onlineImage and the stars from
 * setstart, which asks starImage for one picture at a time. The tag it writes on a card's button
 * ties a tap to a teacher: the tap handler passes on the button alone, and the delegate reads the
 * tag. The delegate is held weakly, so a tap after it has gone does nothing.
 */
#include "app/home/find/teachListCell.h"

#include <cmath>

#include "app/core/ToolObject.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/ImageUtil.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace teachlistcell {
namespace ui = plat::ui;

constexpr const char* kCardImage = "card@3x.png";
constexpr const char* kHeadImage = "head";
constexpr const char* kOfflineImage = "off-line";
constexpr const char* kOnlineImage = "on-line";
constexpr const char* kBusyImage = "be-busy";
constexpr const char* kNameColor = "#5A5A5A";
constexpr int kOfflineStatus = 9;
constexpr int kOnlineStatus = 1;
constexpr double kMargin = 5;
constexpr double kNameY = 10;
constexpr double kNameHeight = 14;
constexpr double kAvatarSide = 65;
constexpr double kAvatarTopGap = 8;
constexpr double kMarkSide = 13;
constexpr double kMarkOffset = 15;
constexpr double kStripGap = 5;
constexpr double kStripHeight = 15;
constexpr double kStarX = 2;
constexpr double kPriceGap = 2;
constexpr double kPriceX = 2;
constexpr double kPriceHeight = 15;
constexpr double kNameFont = 12;
constexpr double kPriceFont = 13;

}  // namespace teachlistcell

teachListCell::teachListCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : plat::ui::TableViewCell(style, reuseIdentifier) {
  using namespace teachlistcell;
  const double width = ui::Screen::mainScreen().bounds().width();
  // The 20 points are four margins of 5: one before each card and one after the last. On a
  // 320-point screen w is 100, the cards start at 5, 110 and 215, and the last ends at 315.
  // Changing kMargin or kCards means changing this number too.
  const double w = (width - 20) / kCards;
  setFrame({{0, 0}, {width, kCardHeight + kMargin}});
  for (int i = 0; i < kCards; ++i) {
    Card& card = cards_[static_cast<size_t>(i)];
    const ui::Rect frame{{kMargin + i * (w + kMargin), kMargin}, {w, kCardHeight}};
    card.imgblock = std::make_shared<ui::ImageView>(frame);
    card.imgblock->setImage(ToolObject::getImage(kCardImage));
    contentView()->addSubview(card.imgblock);

    // The parts inside imgblock are placed relative to the card, each from the frame of the one
    // above: name 10 to 24, avatar 32 to 97, stars 102 to 117, price 119 to 134, within the card's
    // height of 150.
    card.labname = std::make_shared<ui::Label>(ui::Rect{{kMargin, kNameY}, {w - 2 * kMargin, kNameHeight}});
    card.labname->setTextAlignment(ui::TextAlignment::Center);
    card.labname->setFont(ui::Font::systemFontOfSize(kNameFont));
    card.labname->setTextColor(ToolObject::colorWithHexString(kNameColor).value_or(ui::Color::blackColor()));
    card.labname->setBackgroundColor(ui::Color::clearColor());
    card.imgblock->addSubview(card.labname);

    const double nameCentre = card.labname->frame().midX();
    const double avatarY = card.labname->frame().maxY() + kAvatarTopGap;
    card.imguser = std::make_shared<ui::ImageView>(
        ui::Rect{{nameCentre - kAvatarSide / 2, avatarY}, {kAvatarSide, kAvatarSide}});
    // A radius of half the side turns the square into a circle, and the mask cuts the loaded
    // picture to it.
    card.imguser->layer().setCornerRadius(kAvatarSide / 2);
    card.imguser->layer().setMasksToBounds(true);
    card.imguser->setClipsToBounds(true);
    card.imguser->setBackgroundColor(ui::Color::clearColor());
    card.imgblock->addSubview(card.imguser);

    const ui::Rect avatar = card.imguser->frame();
    card.imgonline = std::make_shared<ui::ImageView>(
        ui::Rect{{avatar.midX() + kMarkOffset, avatar.maxY() - kMarkSide}, {kMarkSide, kMarkSide}});
    card.imgblock->addSubview(card.imgonline);

    card.startview = std::make_shared<ui::View>(
        ui::Rect{{avatar.minX(), avatar.maxY() + kStripGap}, {avatar.width(), kStripHeight}});
    card.imgblock->addSubview(card.startview);
    // A fifth of the avatar's width, 13 of 65 points, so star j starts at 2 + 13 * j.
    const double star = 0.2 * avatar.width();
    for (int j = 0; j < kStars; ++j) {
      auto image = std::make_shared<ui::ImageView>(ui::Rect{{kStarX + star * j, 0}, {star, star}});
      image->setImage(ui::Image::imageNamed(kEmptyStar));
      card.startview->addSubview(image);
      card.lv_start.push_back(image);
    }

    const double priceY = card.startview->frame().maxY() + kPriceGap;
    // The price is right-aligned and ends at w / 2, exactly where the left-aligned unit label
    // starts, so the two texts meet at the card's middle however long the price is.
    card.labprice = std::make_shared<ui::Label>(ui::Rect{{kPriceX, priceY}, {w / 2 - kPriceX, kPriceHeight}});
    card.labprice->setTextAlignment(ui::TextAlignment::Right);
    card.labprice->setTextColor(ui::Color::orangeColor());
    card.labprice->setFont(ui::Font::systemFontOfSize(kPriceFont));
    card.imgblock->addSubview(card.labprice);
    card.labintext = std::make_shared<ui::Label>(
        ui::Rect{{card.labprice->frame().maxX(), priceY}, {w / 2 - kPriceX, kPriceHeight}});
    card.labintext->setTextAlignment(ui::TextAlignment::Left);
    card.labintext->setTextColor(ui::Color::grayColor());
    card.labintext->setFont(ui::Font::systemFontOfSize(kPriceFont));
    card.labintext->setText(kUnitText);
    card.imgblock->addSubview(card.labintext);

    // The button lies beside imgblock in the content view, not inside it, so hiding imgblock would
    // leave it in place and setdata has to hide it too. Its handler looks up the delegate at the
    // tap, which lets setDelegate be called after construction.
    card.btn = ui::Button::buttonWithType(ui::ButtonType::Custom);
    card.btn->setFrame(frame);
    card.btn->addTarget(
        this,
        [this](ui::Control& sender) {
          auto delegate = delegate_.lock();
          auto* button = dynamic_cast<ui::Button*>(&sender);
          if (delegate && button) delegate->btnselect(*button);
        },
        ui::kControlEventTouchUpInside);
    contentView()->addSubview(card.btn);
  }
}

// A rating of 3 fills stars 0 to 2 and leaves 3 and 4 empty. With 3.5, star 3 is neither at or
// past the rating nor wholly covered by it, so it is the half star; 3.1 draws the same, as the
// fraction is not rounded. Ratings of 0 or less leave all five empty, and 5 or more fill them.
const char* teachListCell::starImage(double rating, int j) {
  if (rating == std::floor(rating)) return j < rating ? kFullStar : kEmptyStar;
  if (j >= rating) return kEmptyStar;
  if (rating >= j + 1) return kFullStar;
  return kHalfStar;
}

// Busy is the fallback, not a status of its own: 9 is offline, 1 is online, and any other number
// shows as busy.
const char* teachListCell::onlineImage(const std::string& status) {
  using namespace teachlistcell;
  const int32_t value = plat::text::intValue(status);
  if (value == kOfflineStatus) return kOfflineImage;
  if (value == kOnlineStatus) return kOnlineImage;
  return kBusyImage;
}

void teachListCell::setstart(const std::string& rating, int startindex) {
  if (startindex < 0 || startindex >= kCards) return;
  double value = plat::text::doubleValue(rating);
  // Not-a-number fails every comparison in starImage and would draw five half stars, and infinity
  // would draw five full ones; as 0 both show empty stars.
  if (!std::isfinite(value)) value = 0;
  const Card& card = cards_[static_cast<size_t>(startindex)];
  for (int j = 0; j < kStars; ++j) {
    card.lv_start[static_cast<size_t>(j)]->setImage(plat::ui::Image::imageNamed(starImage(value, j)));
  }
}

void teachListCell::setdata(const Json::Value& records, const plat::ui::IndexPath& indexPath) {
  using namespace teachlistcell;
  // Anything but a dictionary counts as no records and hides the whole row. The count alone
  // decides which cards show, so the keys must run from "1" without a gap: two records have to be
  // "1" and "2".
  const int count = records.isObject() ? static_cast<int>(records.size()) : 0;
  for (int i = 0; i < kCards; ++i) {
    const Card& card = cards_[static_cast<size_t>(i)];
    const bool hidden = i >= count;
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{
             card.imgblock, card.labname, card.imguser, card.imgonline, card.startview, card.labprice,
             card.labintext, card.btn}) {
      // Set in both directions, because a reused cell may have had cards hidden for a shorter row.
      part->setHidden(hidden);
    }
  }
  for (int k = 1; k <= kCards; ++k) {
    const std::string key = std::to_string(k);
    if (!records.isObject() || !records.isMember(key)) continue;
    const Json::Value& record = records[key];
    const Card& card = cards_[static_cast<size_t>(k - 1)];
    card.labname->setText(ToolObject::getStringValueInDic(record, "nickname"));
    const std::string avatar = ToolObject::getStringValueInDic(record, "avatar");
    const auto head = ui::Image::imageNamed(kHeadImage);
    if (!avatar.empty()) {
      plat::net::setImageWithURL(*card.imguser, ImageUtil::getFullPath(avatar), head);
    } else {
      // A reused card may still be loading the previous teacher's avatar; without the cancel that
      // picture could arrive later and replace the placeholder.
      plat::net::cancelCurrentImageLoad(*card.imguser);
      card.imguser->setImage(head);
    }
    double price = plat::text::doubleValue(ToolObject::getStringValueInDic(record, "singlelive_unit_price"));
    if (!std::isfinite(price)) price = 0;
    card.labprice->setText(MoneyUtil::getUnit(price));
    card.imgonline->setImage(ui::Image::imageNamed(onlineImage(ToolObject::getStringValueInDic(record, "online_status"))));
    // The teacher's index in the whole list: the second card (k = 2) of row 2 gets 1 + 3 * 2 = 7.
    // The section is not part of it, so the list must be a single section.
    card.btn->setTag((k - 1) + kCards * indexPath.row);
    setstart(ToolObject::getStringValueInDic(record, "evaluate_star"), k - 1);
  }
}
