// FollowAllCell: a row that shows a recommended user: round avatar with the
// verified-teacher badge, nickname, the user's labels as "#label " tags,
// and a follow toggle that flips the record's isFollow and tells the
// delegate. Its views come from the interface file "FollowAllCell",
// registered here. Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"

class FollowListCellModel;
namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui

class FollowListCellDelegate {
 public:
  virtual ~FollowListCellDelegate() = default;
  virtual void followListCellAddFollow() {}
};

class FollowAllCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "FollowAllCell";
  static constexpr const char* kFollowedImage = "follow";
  static constexpr const char* kNotFollowedImage = "follow2";

  using BaseCell::BaseCell;
  static void registerInterfaceFile();
  // The file's last top-level object: no selection highlight, a round
  // aspect-fill avatar, a 0.5-point separator.
  static std::shared_ptr<FollowAllCell> init();

  // "#" + piece + " " for every non-empty piece of the ","-separated text.
  static std::string tagsText(const std::string& tagsLabel);

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void layoutSubviews() override;

  void setCellModel(const std::shared_ptr<FollowListCellModel>& model);
  // The follow button's action.
  void addFollow(plat::ui::Button& sender);

  const std::shared_ptr<FollowListCellModel>& cellModel() const { return cellModel_; }
  std::shared_ptr<FollowListCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<FollowListCellDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<plat::ui::ImageView> avatarView() const { return avatarView_.lock(); }
  std::shared_ptr<plat::ui::Label> nicknameLabel() const { return nicknameLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> descriptionLabel() const { return descriptionLabel_.lock(); }
  std::shared_ptr<plat::ui::Button> followBtn() const { return followBtn_.lock(); }
  std::shared_ptr<plat::ui::ImageView> authImageView() const { return authImageView_.lock(); }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_.lock(); }
  double bottomLineHeight() const { return bottomLineHeight_; }
  void setBottomLineHeight(double h);

 private:
  std::weak_ptr<plat::ui::ImageView> avatarView_;
  std::weak_ptr<plat::ui::Label> nicknameLabel_;
  std::weak_ptr<plat::ui::Label> descriptionLabel_;
  std::weak_ptr<plat::ui::View> bottomLine_;
  double bottomLineHeight_ = 1;
  std::shared_ptr<FollowListCellModel> cellModel_;
  std::weak_ptr<plat::ui::Button> followBtn_;
  std::weak_ptr<FollowListCellDelegate> delegate_;
  std::weak_ptr<plat::ui::ImageView> authImageView_;
};
