// TeacherTableViewCell: the header cell of a user's page: avatar, name,
// age and sex, and for a teacher the stars and the online status with its
// switch; for the signed-in user the balance and the way to become a
// teacher, for another user the price per minute, the message and the
// follow buttons. It opens nothing itself: every tap goes to the delegate.
// Its views come from the interface file "TeacherTableViewCell",
// registered here. Set delegate, isSelf and isTeacher before the user.
// Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/account/UserModel.h"
#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class Button;
class Control;
class GestureRecognizer;
class ImageView;
class Label;
}  // namespace plat::ui

class TeacherInfoDelegate {
 public:
  virtual ~TeacherInfoDelegate() = default;
  virtual void teacherInfoAvatar() = 0;
  virtual void teacherInfoEdit() = 0;
  virtual void teacherInfoWallet() = 0;
  virtual void becomeTeacher() = 0;
};

class TeacherTableViewCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "TeacherTableViewCell";
  static constexpr const char* kReuseIdentifier = "TeacherTableViewCell";
  static constexpr const char* kBecomeTeacherText = "成为老师";
  static constexpr double kHeight = 200;
  static constexpr int kStars = 5;

  explicit TeacherTableViewCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                                std::string reuseIdentifier = {})
      : BaseCell(style, std::move(reuseIdentifier)) {}
  // The file's last top-level object, without selection style, its avatar
  // round with a translucent black ring; null when the file yields none.
  static std::shared_ptr<TeacherTableViewCell> init();
  static std::shared_ptr<TeacherTableViewCell> initWithOption() { return init(); }
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;

  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  // Keeps the user and draws the cell for it.
  void setUserModel(const std::shared_ptr<UserModel>& model);
  bool isSelf() const { return isSelf_; }
  void setIsSelf(bool on) { isSelf_ = on; }
  bool isTeacher() const { return isTeacher_; }
  void setIsTeacher(bool on) { isTeacher_ = on; }
  void setDelegate(std::weak_ptr<TeacherInfoDelegate> d) { delegate_ = std::move(d); }

  void avatarTap(plat::ui::GestureRecognizer& recognizer);
  void editAction(plat::ui::Control& sender);
  void walletAction(plat::ui::Control& sender);
  void becomeAction(plat::ui::Control& sender);

  std::shared_ptr<plat::ui::ImageView> avatarView() const { return avatarView_.lock(); }
  std::shared_ptr<plat::ui::Label> nicknameLabel() const { return nicknameLabel_.lock(); }
  std::shared_ptr<plat::ui::Button> editBtn() const { return editBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> walletBtn() const { return walletBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> becomeBtn() const { return becomeBtn_.lock(); }
  std::shared_ptr<plat::ui::Label> MoneyLabel() const { return MoneyLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> onlineStatusLabel() const { return onlineStatusLabel_.lock(); }
  std::shared_ptr<plat::ui::Button> onlineStatusBtn() const { return onlineStatusBtn_.lock(); }
  std::shared_ptr<plat::ui::Label> levelLabel() const { return levelLabel_.lock(); }
  std::shared_ptr<plat::ui::View> evaluateView() const { return evaluateView_.lock(); }
  const std::vector<std::shared_ptr<plat::ui::Button>>& starCollection() const { return starCollection_; }
  std::shared_ptr<plat::ui::Button> sexBtn() const { return sexBtn_.lock(); }

 private:
  void drawSex(const UserModel& m);
  void drawStars(const UserModel& m);
  void drawByCase(const UserModel& m);

  std::weak_ptr<TeacherInfoDelegate> delegate_;
  std::weak_ptr<plat::ui::ImageView> avatarView_;
  std::weak_ptr<plat::ui::Label> nicknameLabel_;
  std::weak_ptr<plat::ui::Button> editBtn_;
  std::weak_ptr<plat::ui::Button> walletBtn_;
  std::weak_ptr<plat::ui::Button> becomeBtn_;
  std::weak_ptr<plat::ui::Label> MoneyLabel_;
  std::weak_ptr<plat::ui::Label> onlineStatusLabel_;
  std::weak_ptr<plat::ui::Button> onlineStatusBtn_;
  std::weak_ptr<plat::ui::Label> levelLabel_;
  std::weak_ptr<plat::ui::View> evaluateView_;
  std::vector<std::shared_ptr<plat::ui::Button>> starCollection_;
  std::weak_ptr<plat::ui::Button> sexBtn_;
  std::shared_ptr<UserModel> userModel_;
  bool isSelf_ = false;
  bool isTeacher_ = false;
};
