// FollowTableViewCell: the row of the follow menu's follow and fans tables:
// the user's round avatar and nickname from the user cache, over a thin
// separator. A fans row shows the relation's follower, a follow row its
// followed user. Its views come from the interface file
// "FollowTableViewCell", registered here. Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableViewCell.h"

class FollowCellModel;
namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class FollowTableViewCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "FollowTableViewCell";
  static constexpr const char* kReuseIdentifier = "FollowCell";
  static constexpr double kRowHeight = 88;

  using plat::ui::TableViewCell::TableViewCell;
  static void registerInterfaceFile();
  // The file's last top-level object, its outlets bound to it.
  static std::shared_ptr<FollowTableViewCell> loadFromFile(plat::ui::Responder* owner);

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void layoutSubviews() override;

  void updateWithFollowCellModel(const std::shared_ptr<FollowCellModel>& model);

  std::shared_ptr<plat::ui::ImageView> avatarImage() const { return avatarImage_.lock(); }
  std::shared_ptr<plat::ui::Label> labName() const { return labName_.lock(); }
  std::shared_ptr<plat::ui::View> separator() const { return separator_.lock(); }
  bool isFans() const { return isFans_; }
  void setIsFans(bool on) { isFans_ = on; }
  // The separator line's height.
  double lineHeight() const { return lineHeight_; }
  void setLineHeight(double h);

 private:
  std::weak_ptr<plat::ui::ImageView> avatarImage_;
  std::weak_ptr<plat::ui::Label> labName_;
  std::weak_ptr<plat::ui::View> separator_;
  bool isFans_ = false;
  double lineHeight_ = 1;
};
