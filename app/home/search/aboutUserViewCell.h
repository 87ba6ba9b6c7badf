// aboutUserViewCell: one row of the related users: the round avatar with
// the VIP mark and the crown, the nickname, the user's labels as "#a #b"
// and a follow button (hidden on the signed-in user's own row). The button
// follows the user through FollowMgr, and every follow change posted as
// "ATTENTIONCHANCE" for the row's user turns it, from the cell's creation
// to its release. Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "platform/NotificationCenter.h"
#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui

class aboutUserViewCell : public plat::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "searchTableViewCell";
  static constexpr const char* kFollowedImage = "follow";
  static constexpr const char* kFollowImage = "follow2";

  aboutUserViewCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  ~aboutUserViewCell() override;

  // The labels ("a,b") as tags ("#a #b"); empty pieces are skipped.
  static std::string tagsText(const std::string& label);

  // Fills the row from a user dictionary.
  void setdata(const Json::Value& dic);
  // The follow button's action.
  void fav();
  // A follow change: {"target_uid", "content"}.
  void datachance(const plat::Notification& notification);

  const std::string& struid() const { return struid_; }
  std::shared_ptr<plat::ui::ImageView> imgview() const { return imgview_; }
  std::shared_ptr<plat::ui::ImageView> crownimg() const { return crownimg_; }
  std::shared_ptr<plat::ui::ImageView> vipicon() const { return vipicon_; }
  std::shared_ptr<plat::ui::Label> labname() const { return labname_; }
  std::shared_ptr<plat::ui::Label> labtitle() const { return labtitle_; }
  std::shared_ptr<plat::ui::Button> btnfav() const { return btnfav_; }

 private:
  void showFollowed(bool followed);

  std::string struid_;
  std::shared_ptr<plat::ui::ImageView> imgview_;
  std::shared_ptr<plat::ui::ImageView> crownimg_;
  std::shared_ptr<plat::ui::ImageView> vipicon_;
  std::shared_ptr<plat::ui::Label> labname_;
  std::shared_ptr<plat::ui::Label> labtitle_;
  std::shared_ptr<plat::ui::Button> btnfav_;
};
