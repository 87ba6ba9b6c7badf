/*
 * Shows the first users of a search answer as a line of round tiles, the last of which stands for
 * "more". The constructor builds the tiles once, and only for type 1; setdata then refills them
 * for each answer, hiding those without a user. User tiles carry a badge, the "more" tile carries
 * a dark veil instead, and fillUser and fillMore rely on that split. Taps do not come back to the
 * cell: the button on each tile passes them up the responder chain to a searchdelegate.
 */
#include "app/home/search/searchCelltype1.h"

#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "app/home/find/ResponderChain.h"
#include "app/home/search/SearchValues.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace searchusers {
namespace ui = plat::ui;

constexpr double kCrownOutside = 4;
constexpr double kCrownWidth = 16;
constexpr double kCrownHeight = 16.5;
constexpr double kBadgeSide = 13;
constexpr double kVeilAlpha = 0.3;
constexpr const char* kHeadImage = "head";
constexpr const char* kCrownImage = "crown";
constexpr const char* kBadgeImage = "authority4";
constexpr const char* kMoreKey = "more";
constexpr int64_t kOn = 1;

using searchvalues::integerIn;
using searchvalues::kStudentType;

double nameY() { return searchCelltype1::kAvatarTop + searchCelltype1::kTileWidth + searchCelltype1::kNameGap; }

ui::Rect plainNameFrame() {
  return {{0, nameY()}, {searchCelltype1::kTileWidth, searchCelltype1::kNameHeight}};
}

// Passes null through, so a missing picture is never asked to blur itself.
ui::Image::Ptr blurred(const ui::Image::Ptr& image) {
  return image ? image->gaussianBlur(searchCelltype1::kBlurRadius) : nullptr;
}
}  // namespace searchusers

searchCelltype1::searchCelltype1(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier, int type)
    : BaseTableViewCell(style, reuseIdentifier) {
  setBackgroundColor(plat::ui::Color::whiteColor());
  contentView()->setBackgroundColor(plat::ui::Color::whiteColor());
  // The tiles' own buttons answer taps, so the row as a whole shows no selection.
  setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  if (type == 1) initviewstyle1();
}

// Divides the width the tiles leave over into five equal parts and returns one of them.
double searchCelltype1::tileGap(double width) { return (width - kTileCount * kTileWidth) * 0.2; }

// The margin before the first tile equals the gap between two tiles. Index 2 starts after three
// gaps and two tiles.
double searchCelltype1::tileX(double width, int index) {
  const double gap = tileGap(width);
  return gap + (gap + kTileWidth) * index;
}

void searchCelltype1::initviewstyle1() {
  namespace ui = plat::ui;
  using namespace searchusers;
  const double width = ui::Screen::mainScreen().bounds().width();
  for (int i = 0; i < kTileCount; ++i) {
    Tile& tile = tiles_[static_cast<size_t>(i)];
    tile.view = std::make_shared<ui::View>(ui::Rect{{tileX(width, i), 0}, {kTileWidth, kTileHeight}});
    contentView()->addSubview(tile.view);
    tile.avatar = std::make_shared<ui::ImageView>(ui::Rect{{0, kAvatarTop}, {kTileWidth, kTileWidth}});
    tile.avatar->layer().setCornerRadius(kTileWidth / 2);
    tile.avatar->setClipsToBounds(true);
    tile.avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    tile.avatar->setImage(ui::Image::imageNamed(kHeadImage));
    tile.view->addSubview(tile.avatar);
    // The negative x puts part of the crown outside the tile's view, so it shows whole only as
    // long as that view does not clip.
    tile.crown = std::make_shared<ui::ImageView>(
        ui::Rect{{-kCrownOutside, kAvatarTop - kCrownOutside}, {kCrownWidth, kCrownHeight}});
    tile.crown->setImage(ui::Image::imageNamed(kCrownImage));
    tile.view->addSubview(tile.crown);
    tile.name = std::make_shared<ui::Label>(plainNameFrame());
    tile.name->setFont(ui::Font::systemFontOfSize(12));
    tile.name->setTextAlignment(ui::TextAlignment::Center);
    tile.view->addSubview(tile.name);
    // A tile gets either a badge or a veil, and the other pointer stays null. fillUser uses the
    // badge unchecked and so must only be given tiles that have one.
    if (i < kMoreTile) {
      tile.badge = std::make_shared<ui::ImageView>(ui::Rect{{0, nameY()}, {kBadgeSide, kBadgeSide}});
      tile.badge->setImage(ui::Image::imageNamed(kBadgeImage));
      tile.badge->layer().setCornerRadius(kBadgeSide / 2);
      tile.badge->setClipsToBounds(true);
      tile.view->addSubview(tile.badge);
    } else {
      tile.veil = std::make_shared<ui::View>(tile.avatar->frame());
      tile.veil->setBackgroundColor(ui::Color::blackColor());
      tile.veil->setAlpha(kVeilAlpha);
      tile.veil->layer().setCornerRadius(kTileWidth / 2);
      tile.veil->setUserInteractionEnabled(false);
      tile.view->addSubview(tile.veil);
    }
    // Added last so that it lies above the pictures and the name and takes taps anywhere on the
    // tile. Its tag is the tile's index, which tells the receiver which user was meant.
    tile.button = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {kTileWidth, kTileHeight}});
    tile.button->setTag(i);
    // Bound to no target: the tap goes to whoever answers it up the chain.
    tile.button->addTarget(
        nullptr,
        [](ui::Control& sender) {
          // The cast holds because this handler is attached to Buttons only. When nobody up the
          // chain answers, the tap does nothing.
          auto& button = static_cast<ui::Button&>(sender);
          if (auto* answering = ResponderChain::firstAnswering<searchdelegate>(&button)) answering->btn(button);
        },
        ui::kControlEventTouchUpInside);
    tile.view->addSubview(tile.button);
  }
}

// With two users the first two tiles show and the others are hidden; users beyond the last tile
// are ignored. Anything but an array counts as no users and hides every tile.
void searchCelltype1::setdata(const Json::Value& users) {
  const int count = users.isArray() ? static_cast<int>(users.size()) : 0;
  for (int i = 0; i < kTileCount; ++i) {
    Tile& tile = tiles_[static_cast<size_t>(i)];
    // A cell made with another type has no tiles, and nothing is filled.
    if (!tile.view) continue;
    if (i >= count) {
      tile.view->setHidden(true);
      continue;
    }
    tile.view->setHidden(false);
    const Json::Value& user = users[static_cast<Json::ArrayIndex>(i)];
    // This tile appears only if the answer has a user at its index, and it uses that user's avatar
    // as its picture.
    if (i == kMoreTile) {
      fillMore(tile, user);
    } else {
      fillUser(tile, user);
    }
  }
}

void searchCelltype1::fillMore(Tile& tile, const Json::Value& user) {
  namespace ui = plat::ui;
  using namespace searchusers;
  tile.name->setText(searchvalues::text(kMoreKey));
  // Tiles are built with the crown visible, so it has to be hidden here.
  tile.crown->setHidden(true);
  const std::string url =
      ImageUtil::getFullPath(NSStringUtils::getThumbnailImageURL(ToolObject::getStringValueInDic(user, "avatar")));
  std::weak_ptr<ui::ImageView> avatar = tile.avatar;
  plat::net::setImageWithURL(*tile.avatar, url, ui::Image::imageNamed(kHeadImage), 0, {},
                             [avatar](ui::Image::Ptr image, const plat::net::ImageResult&) {
                               // The load may finish after the cell is gone. If it brought no
                               // picture, the default head is blurred in its place, so the tile
                               // looks alike either way.
                               auto view = avatar.lock();
                               if (!view) return;
                               view->setImage(blurred(image ? image : ui::Image::imageNamed(kHeadImage)));
                             });
}

void searchCelltype1::fillUser(Tile& tile, const Json::Value& user) {
  namespace ui = plat::ui;
  using namespace searchusers;
  plat::net::setImageWithURL(*tile.avatar, ImageUtil::getFullPath(ToolObject::getStringValueInDic(user, "avatar")),
                             ui::Image::imageNamed(kHeadImage));
  tile.crown->setHidden(integerIn(user, "had_superstudent_qualify") != kOn);
  tile.name->setText(ToolObject::getStringValueInDic(user, "nickname"));
  // Measures the name at its natural width. The frame is set again below, but the width is needed
  // to centre the name with its badge.
  tile.name->sizeToFit();
  const double nameWidth = tile.name->frame().size.width;
  // The badge is for users who are not students and whose vip_status is 1. Otherwise the name goes
  // back to the full tile width, as a reused tile may still have it moved aside for a badge.
  if (integerIn(user, "user_type") == kStudentType || integerIn(user, "vip_status") != kOn) {
    tile.badge->setHidden(true);
    tile.name->setFrame(plainNameFrame());
    return;
  }
  tile.badge->setHidden(false);
  // Centres badge and name as one group. Taking for illustration a tile 60 wide, a badge room of
  // 16 and a name of 30, the group is 46 wide and starts at 7, which puts the name at 23 and
  // leaves 7 free on the right.
  double nameX = kTileWidth / 2 - (nameWidth + kBadgeRoom) / 2 + kBadgeRoom;
  double shownWidth = nameWidth;
  // A group wider than the tile starts at its left edge and the name is cut to the rest. With the
  // same figures, a name of 50 starts at 16 and is shown 44 wide.
  if (nameWidth + kBadgeRoom > kTileWidth) {
    nameX = kBadgeRoom;
    shownWidth = kTileWidth - kBadgeRoom;
  }
  tile.name->setFrame({{nameX, nameY()}, {shownWidth, kNameHeight}});
  ui::Rect badge = tile.badge->frame();
  // Only x moves; the badge keeps the height on the name's line that it was built with.
  badge.origin.x = nameX - kBadgeRoom;
  tile.badge->setFrame(badge);
}
