// BQHeadView: a round avatar (corner radius half its width, aspect-fill,
// clipped) whose image view shows the picture "head" until the caller
// gives it another, with the two badges the caller shows or hides: the
// verified badge (`vImageView`, centred on the circle's lower-right edge)
// and the crown (`vipImageView`, just outside the upper-left edge, on
// top). Badge pictures and crown side go by the width against a 90-point
// avatar. Both badges show until the caller hides them. Owned by the view
// that adds it; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace plat::ui {
class ImageView;
}

class BQHeadView : public plat::ui::View {
 public:
  explicit BQHeadView(const plat::ui::Rect& frame);

  // "home_v_38", "home_v_34" or "home_v_27" for an avatar this wide.
  static std::string vBadgeImageName(double width);
  // The crown's side for an avatar this wide: the "crown_42" picture's own
  // width at full size, else 16 or 12.
  static double crownSide(double width);

  const std::shared_ptr<plat::ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<plat::ui::ImageView>& vImageView() const { return vImageView_; }
  const std::shared_ptr<plat::ui::ImageView>& vipImageView() const { return vipImageView_; }

 private:
  std::shared_ptr<plat::ui::ImageView> imageView_;
  std::shared_ptr<plat::ui::ImageView> vImageView_;
  std::shared_ptr<plat::ui::ImageView> vipImageView_;
};
