// LiveSuperStudentCollectionViewCell: one avatar of the super-student
// strip, a round picture filling the cell. setContent takes the user's id
// and shows the cached profile's avatar, or "default_head.jpg" when none
// is cached.
// Owned by its collection view; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionView.h"

namespace plat::ui {
class ImageView;
}

class LiveSuperStudentCollectionViewCell : public plat::ui::CollectionViewCell {
 public:
  explicit LiveSuperStudentCollectionViewCell(const plat::ui::Rect& frame = plat::ui::Rect());

  void setContent(const std::string& uid);
  // The id last given; empty while the cell waits for its user.
  const std::string& content() const { return uid_; }
  std::shared_ptr<plat::ui::ImageView> avatar() const { return avatar_; }
  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<plat::ui::ImageView> avatar_;
  std::string uid_;
};
