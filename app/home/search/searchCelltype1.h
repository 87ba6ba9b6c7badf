// searchCelltype1: the users row of the search results: four tiles of 68 x
// 110 points spread over the row with five equal gaps, each a round avatar
// with the super-student crown, the name and, on the first three, the
// verified-teacher badge beside it. With four users or more the fourth
// tile is the "more" tile: the fourth avatar blurred under a dark veil and
// the word "more". A tile's tap travels up the responder chain as `btn` of
// `searchdelegate` (the buttons are made before any delegate is known and
// bound to no target); the search screen answers it. Owned by its table;
// main thread.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/ui/BaseCell.h"

namespace plat::ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace plat::ui

class searchdelegate {
 public:
  virtual ~searchdelegate() = default;
  // A tile was tapped; the button's tag is the tile's position.
  virtual void btn(plat::ui::Button& button) = 0;
};

class searchCelltype1 : public BaseTableViewCell {
 public:
  static constexpr int kTileCount = 4;
  static constexpr int kMoreTile = 3;
  static constexpr double kTileWidth = 68;
  static constexpr double kTileHeight = 110;
  static constexpr double kAvatarTop = 10;
  static constexpr double kNameGap = 10;
  static constexpr double kNameHeight = 13;
  // The badge's width and the gap beside it, before the name.
  static constexpr double kBadgeRoom = 15.5;
  static constexpr double kBlurRadius = 5;

  struct Tile {
    std::shared_ptr<plat::ui::View> view;
    std::shared_ptr<plat::ui::ImageView> avatar;
    std::shared_ptr<plat::ui::ImageView> crown;
    std::shared_ptr<plat::ui::Label> name;
    std::shared_ptr<plat::ui::Button> button;
    // Tiles 0 to 2.
    std::shared_ptr<plat::ui::ImageView> badge;
    // Tile 3.
    std::shared_ptr<plat::ui::View> veil;
  };

  // Type 1 builds the four tiles; any other type builds nothing.
  searchCelltype1(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier, int type);

  // The tiles' gap for a row `width` wide, and tile i's x.
  static double tileGap(double width);
  static double tileX(double width, int index);

  // Fills the tiles from the user dictionaries; a tile without a user is
  // hidden, so at most four users show.
  void setdata(const Json::Value& users);

  std::weak_ptr<searchdelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<searchdelegate> delegate) { delegate_ = std::move(delegate); }
  // Empty for a row of another type.
  const std::array<Tile, kTileCount>& tiles() const { return tiles_; }

 private:
  void initviewstyle1();
  void fillUser(Tile& tile, const Json::Value& user);
  void fillMore(Tile& tile, const Json::Value& user);

  std::weak_ptr<searchdelegate> delegate_;
  std::array<Tile, kTileCount> tiles_;
};
