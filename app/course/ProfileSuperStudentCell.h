// ProfileSuperStudentCell: the profile page's row of a teacher's super
// students: a title the page sets, a horizontal strip of round avatars
// (with the verified mark of verified ones) and the plus image that offers
// the visitor to become one. Without entries a tip shows instead: on the
// teacher's own profile that he has none yet, on another teacher's an
// invitation to be the first, and then a tap anywhere on the strip starts
// the purchase. Interface file "ProfileSuperStudentCell" (registered
// here). Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/profile/ProfileCell.h"
#include "platform/ui/InterfaceFile.h"

class UserModel;
namespace plat::ui {
class ImageView;
class Label;
class ScrollView;
}  // namespace plat::ui

class ProfileSuperStudentCellDelegate {
 public:
  virtual ~ProfileSuperStudentCellDelegate() = default;
  virtual void clickBecomeSuperStudent() {}
  virtual void clickSuperStudentCell() {}
};

class ProfileSuperStudentCell : public ProfileCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "ProfileSuperStudentCell";
  static constexpr double kHeight = 90;
  // The strip's left margin without the plus image.
  static constexpr double kSelfStripLeft = 42;

  using ProfileCell::ProfileCell;
  static std::shared_ptr<ProfileSuperStudentCell> create();
  static void registerInterfaceFile();
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  void setModel(const UserModel& user);
  void setIsSelf(bool isSelf) { isSelf_ = isSelf; }
  void setDelegate(std::weak_ptr<ProfileSuperStudentCellDelegate> d) { delegate_ = std::move(d); }

  // The strip and the plus image report here.
  void stripTapped();
  void plusTapped();

  std::shared_ptr<plat::ui::Label> studentTitle() const { return studentTitle_.lock(); }
  std::shared_ptr<plat::ui::ScrollView> studentView() const { return studentView_.lock(); }
  std::shared_ptr<plat::ui::ImageView> plusView() const { return plusView_.lock(); }
  std::shared_ptr<plat::ui::Label> tipLabel() const { return tipLabel_.lock(); }
  // The avatar addresses asked for, in strip order.
  const std::vector<std::string>& avatarURLs() const { return avatarURLs_; }

 private:
  bool isSelf_ = false;
  bool stripBecomes_ = false;
  double stripLeft_ = 0;
  std::vector<std::string> avatarURLs_;
  std::weak_ptr<ProfileSuperStudentCellDelegate> delegate_;
  std::weak_ptr<plat::ui::Label> studentTitle_;
  std::weak_ptr<plat::ui::ScrollView> studentView_;
  std::weak_ptr<plat::ui::ImageView> plusView_;
  std::weak_ptr<plat::ui::Label> tipLabel_;
};
