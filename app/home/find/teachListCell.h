// teachListCell: one row of the filtered teacher grid: three cards, each
// with the teacher's name, round avatar, online mark, five stars, price per
// minute and a button over the card that reports taps to the list (its tag
// is the teacher's index in the list). Owned by its table; main thread.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui

class teachlistdelegate {
 public:
  virtual ~teachlistdelegate() = default;
  virtual void btnselect(plat::ui::Button& button) = 0;
};

class teachListCell : public plat::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "teachListCell";
  static constexpr int kCards = 3;
  static constexpr int kStars = 5;
  static constexpr double kCardHeight = 150;
  static constexpr const char* kUnitText = "/分钟";
  static constexpr const char* kFullStar = "evaluate2";
  static constexpr const char* kEmptyStar = "evaluate";
  static constexpr const char* kHalfStar = "evaluate3";

  struct Card {
    std::shared_ptr<plat::ui::ImageView> imgblock;
    std::shared_ptr<plat::ui::Label> labname;
    std::shared_ptr<plat::ui::ImageView> imguser;
    std::shared_ptr<plat::ui::ImageView> imgonline;
    std::shared_ptr<plat::ui::View> startview;
    std::vector<std::shared_ptr<plat::ui::ImageView>> lv_start;
    std::shared_ptr<plat::ui::Label> labprice;
    std::shared_ptr<plat::ui::Label> labintext;
    std::shared_ptr<plat::ui::Button> btn;
  };

  teachListCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  // Fills the cards from a dictionary of up to three records under "1",
  // "2" and "3" (card k - 1 for key k); the cards without a record hide.
  void setdata(const Json::Value& records, const plat::ui::IndexPath& indexPath);
  // Draws the stars of card `startindex` from the rating text.
  void setstart(const std::string& rating, int startindex);

  const std::array<Card, kCards>& cards() const { return cards_; }
  void setDelegate(std::weak_ptr<teachlistdelegate> d) { delegate_ = std::move(d); }

  // The picture of star j (0 to 4) for a rating: a whole rating fills the
  // stars below it; any other also shows the half star it falls in.
  static const char* starImage(double rating, int j);
  // The online mark of an "online_status" text.
  static const char* onlineImage(const std::string& status);

 private:
  std::array<Card, kCards> cards_;
  std::weak_ptr<teachlistdelegate> delegate_;
};
