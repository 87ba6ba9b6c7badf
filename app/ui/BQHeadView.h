// BQHeadView: a round avatar (corner radius half its width, aspect-fill,
// clipped) whose image view shows the picture "head" until the caller
// gives it another, with the two badges the caller shows or hides: the
// verified badge (`vImageView`) and the super-student badge
// (`vipImageView`). Owned by the view that adds it; main thread.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace plat::ui {
class ImageView;
}

class BQHeadView : public plat::ui::View {
 public:
  explicit BQHeadView(const plat::ui::Rect& frame);

  const std::shared_ptr<plat::ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<plat::ui::ImageView>& vImageView() const { return vImageView_; }
  const std::shared_ptr<plat::ui::ImageView>& vipImageView() const { return vipImageView_; }

 private:
  std::shared_ptr<plat::ui::ImageView> imageView_;
  std::shared_ptr<plat::ui::ImageView> vImageView_;
  std::shared_ptr<plat::ui::ImageView> vipImageView_;
};
