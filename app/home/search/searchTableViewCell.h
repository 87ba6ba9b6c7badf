// searchTableViewCell: a plain table row for one user: a round 50-point
// avatar and the nickname in grey, filled from a user dictionary of the
// application server ("nickname", "avatar"). Row height and selection are
// the hosting list's. Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class searchTableViewCell : public plat::ui::TableViewCell {
 public:
  static constexpr const char* kPlaceholderImage = "chat_more_icons_camera";

  searchTableViewCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier);

  void setdata(const Json::Value& dic);

  const std::shared_ptr<plat::ui::ImageView>& userimg() const { return userimg_; }
  const std::shared_ptr<plat::ui::Label>& labname() const { return labname_; }

 private:
  std::shared_ptr<plat::ui::ImageView> userimg_;
  std::shared_ptr<plat::ui::Label> labname_;
};
