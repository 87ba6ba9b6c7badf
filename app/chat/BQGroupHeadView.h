// BQGroupHeadView: a group's picture drawn from its first members'
// avatars: two to five small round avatars with white rims around the
// view's centre, neighbours overlapping, the ring closed (the first avatar
// also over the last) for three and more. Every setMembers builds the
// picture again. Owned by the view that adds it; main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/View.h"

class UserModel;

namespace plat::ui {
class ImageView;
}

class BQGroupHeadView : public plat::ui::View {
 public:
  // 50 x 50 at the origin.
  BQGroupHeadView();

  // A round picture view: corner radius half its width, aspect-fill,
  // clipped.
  static std::shared_ptr<plat::ui::ImageView> imageViewWithFrame(const plat::ui::Rect& frame);

  // Empty for no members, one member, or a first entry that is no user.
  void setMembers(const std::vector<std::shared_ptr<UserModel>>& members);

  // The members' picture views in drawing order, and the view that covers
  // the last one with the first (none for two avatars).
  const std::vector<std::shared_ptr<plat::ui::ImageView>>& pictures() const { return pictures_; }
  const std::shared_ptr<plat::ui::ImageView>& coverPicture() const { return coverPicture_; }

 private:
  std::vector<std::shared_ptr<plat::ui::ImageView>> pictures_;
  std::shared_ptr<plat::ui::ImageView> coverPicture_;
};
