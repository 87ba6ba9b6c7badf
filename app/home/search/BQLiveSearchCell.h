// BQLiveSearchCell: one live course found by the course search: its
// picture with the state badge ("直播中", "回放", "已取消") or the "未开始"
// mark beside, the title and the teacher's nickname with the searched word
// in red, the length in minutes and the price in coins or "免费". `key`
// is set before the record. Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseCell.h"

class LiveModel;

namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui

class BQLiveSearchCell : public BaseCell {
 public:
  static constexpr double kRowHeight = 103;
  static constexpr const char* kNotStartedText = "未开始";
  static constexpr const char* kFreeText = "免费";

  BQLiveSearchCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  // The price shown for a charge in hundredths of a coin.
  static std::string priceText(double courseCharge);

  void setModel(std::shared_ptr<LiveModel> model);
  // The badge's title; the badge fits it and sits in the picture's
  // lower-right corner.
  void setBtnSize(const std::string& title);

  const std::string& key() const { return key_; }
  void setKey(const std::string& key) { key_ = key; }
  const std::shared_ptr<LiveModel>& model() const { return model_; }
  std::shared_ptr<plat::ui::ImageView> headView() const { return headView_; }
  std::shared_ptr<plat::ui::Label> title() const { return title_; }
  std::shared_ptr<plat::ui::Label> detail() const { return detail_; }
  std::shared_ptr<plat::ui::Label> duration() const { return duration_; }
  std::shared_ptr<plat::ui::Label> stutasLabel() const { return stutasLabel_; }
  std::shared_ptr<plat::ui::Button> stutasButton() const { return stutasButton_; }
  std::shared_ptr<plat::ui::Label> price() const { return price_; }

 private:
  std::shared_ptr<plat::ui::ImageView> headView_;
  std::shared_ptr<plat::ui::Label> title_;
  std::shared_ptr<plat::ui::Label> detail_;
  std::shared_ptr<plat::ui::Label> duration_;
  std::shared_ptr<plat::ui::Label> stutasLabel_;
  std::shared_ptr<plat::ui::Button> stutasButton_;
  std::shared_ptr<plat::ui::Label> price_;
  std::shared_ptr<LiveModel> model_;
  std::string key_;
};
