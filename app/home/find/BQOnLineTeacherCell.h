// BQOnLineTeacherCell: one teacher of the online-teachers grid: the round
// avatar, a hot or senior mark on its rim at the upper left (or, for
// neither, the crown of a super-student qualification just outside it),
// and under it a row with the VIP mark and the name, centred. Laid out at
// creation for the cell's width. Owned by its grid; main thread.
#pragma once

#include <memory>

#include "platform/ui/CollectionView.h"

class BQFindUserModel;

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class BQOnLineTeacherCell : public plat::ui::CollectionViewCell {
 public:
  static constexpr double kAvatarTop = 15;
  static constexpr double kMarkSide = 22;
  // The crown's centre is this much up and left of the mark's.
  static constexpr double kCrownShift = 5;
  static constexpr double kFootGap = 12;
  static constexpr double kFootHeight = 14;
  static constexpr double kNameGap = 5;

  explicit BQOnLineTeacherCell(const plat::ui::Rect& frame);

  void setModel(const std::shared_ptr<BQFindUserModel>& model);

  const std::shared_ptr<BQFindUserModel>& model() const { return model_; }
  const std::shared_ptr<plat::ui::ImageView>& headView() const { return headView_; }
  const std::shared_ptr<plat::ui::ImageView>& iconView() const { return iconView_; }
  const std::shared_ptr<plat::ui::ImageView>& lvView() const { return lvView_; }
  const std::shared_ptr<plat::ui::ImageView>& vipImageView() const { return vipImageView_; }
  const std::shared_ptr<plat::ui::Label>& title() const { return title_; }
  const std::shared_ptr<plat::ui::View>& footView() const { return footView_; }

 private:
  std::shared_ptr<plat::ui::ImageView> headView_;
  std::shared_ptr<plat::ui::ImageView> iconView_;
  std::shared_ptr<plat::ui::ImageView> lvView_;
  std::shared_ptr<plat::ui::ImageView> vipImageView_;
  std::shared_ptr<plat::ui::Label> title_;
  std::shared_ptr<plat::ui::View> footView_;
  std::shared_ptr<BQFindUserModel> model_;
};
