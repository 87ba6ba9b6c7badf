// BQSearchFriendCell: one conversation found by the friend search: the
// peer's round avatar (light grey until it loads) and the nickname with
// the searched word in red. `key` is set before the record. Owned by its
// table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseCell.h"

class BQChatModel;

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class BQSearchFriendCell : public BaseTableViewCell {
 public:
  static constexpr double kRowHeight = 65;

  BQSearchFriendCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  void setContent(const BQChatModel& model);

  const std::string& key() const { return key_; }
  void setKey(const std::string& key) { key_ = key; }
  std::shared_ptr<plat::ui::ImageView> headView() const { return headView_; }
  std::shared_ptr<plat::ui::Label> nameLabel() const { return nameLabel_; }

 private:
  std::shared_ptr<plat::ui::ImageView> headView_;
  std::shared_ptr<plat::ui::Label> nameLabel_;
  std::string key_;
};
