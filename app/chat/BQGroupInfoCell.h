// BQGroupInfoCell: one member in the group information screen's grid: the
// round avatar (with the "V" and super-student badges) and the nickname
// under it, from a member record or from a uid through UserMgr. Owned by
// its grid; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionView.h"

class BQHeadView;
class GroupUserModel;
class UserModel;

namespace plat::ui {
class Label;
}

class BQGroupInfoCell : public plat::ui::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "cell";

  explicit BQGroupInfoCell(const plat::ui::Rect& frame = plat::ui::Rect());

  const std::shared_ptr<GroupUserModel>& user() const { return user_; }
  void setUser(const std::shared_ptr<GroupUserModel>& user);
  const std::string& uid() const { return uid_; }
  // Fills the cell from the user's record once UserMgr has it.
  void setUid(const std::string& uid);

  const std::shared_ptr<BQHeadView>& headView() const { return headView_; }
  const std::shared_ptr<plat::ui::Label>& title() const { return title_; }

  void layoutSubviews() override;
  void prepareForReuse() override;

 private:
  void fill(const UserModel& user);

  std::string uid_;
  std::shared_ptr<GroupUserModel> user_;
  std::shared_ptr<BQHeadView> headView_;
  std::shared_ptr<plat::ui::Label> title_;
};
