// FollowCell: one row of the follow and fans lists (a user: round avatar
// with the verified-teacher badge and the super-student crown, the red mark
// of an unseen fan, the nickname, a 0.5-point separator) and of the label
// choice screen (a label's picture and name, with the check button shown).
// Its views come from the interface file "FollowCell", registered here.
// Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableViewCell.h"

// The string table of the follow lists', the label choice's and the
// related users' texts.
inline constexpr const char* kFollowTextsTable = "dravin";

class FollowCellModel;
struct TagsModel;
namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui

class FollowCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "FollowCell";
  static constexpr const char* kReuseIdentifier = "followCellID";
  static constexpr double kRowHeight = 71;
  static constexpr const char* kAllLabelId = "all";

  using plat::ui::TableViewCell::TableViewCell;
  // The file's last top-level object: round avatar and red mark, a 0.5
  // separator, the check button hidden.
  static std::shared_ptr<FollowCell> init();
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;
  void layoutSubviews() override;

  // Shows the record's fan (isFans) or followed user from the user cache.
  void setCellModel(const std::shared_ptr<FollowCellModel>& model);
  // Shows a label: its picture under the resource base ("world" for the
  // "all" row, "filter_phone" for others while it loads) and its name.
  void setTagsModel(const TagsModel& model);

  bool isFans() const { return isFans_; }
  void setIsFans(bool on) { isFans_ = on; }
  const std::shared_ptr<FollowCellModel>& cellModel() const { return cellModel_; }
  const std::shared_ptr<TagsModel>& tagsModel() const { return tagsModel_; }

  // The crown's centre offset from the avatar's centre, by both
  // coordinates, for an avatar and a crown of these widths: on the avatar's
  // upper-left edge along the diagonal.
  static double crownCenterOffset(double avatarWidth, double crownWidth);
  double crownCenterX() const { return crownCenterX_; }
  double crownCenterY() const { return crownCenterY_; }
  double bottomLineHeight() const { return bottomLineHeight_; }
  void setBottomLineHeight(double h);

  std::shared_ptr<plat::ui::ImageView> avatarView() const { return avatarView_.lock(); }
  std::shared_ptr<plat::ui::ImageView> tipView() const { return tipView_.lock(); }
  std::shared_ptr<plat::ui::Label> nicknameLabel() const { return nicknameLabel_.lock(); }
  std::shared_ptr<plat::ui::Button> checkBtn() const { return checkBtn_.lock(); }
  std::shared_ptr<plat::ui::ImageView> authImageView() const { return authImageView_.lock(); }
  std::shared_ptr<plat::ui::ImageView> crownView() const { return crownView_.lock(); }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_.lock(); }

 private:
  void placeCrown();

  bool isFans_ = false;
  double crownCenterX_ = 0;
  double crownCenterY_ = 0;
  double bottomLineHeight_ = 1;
  std::shared_ptr<FollowCellModel> cellModel_;
  std::shared_ptr<TagsModel> tagsModel_;
  std::weak_ptr<plat::ui::ImageView> avatarView_;
  std::weak_ptr<plat::ui::ImageView> tipView_;
  std::weak_ptr<plat::ui::Label> nicknameLabel_;
  std::weak_ptr<plat::ui::Button> checkBtn_;
  std::weak_ptr<plat::ui::ImageView> authImageView_;
  std::weak_ptr<plat::ui::ImageView> crownView_;
  std::weak_ptr<plat::ui::View> bottomLine_;
};
