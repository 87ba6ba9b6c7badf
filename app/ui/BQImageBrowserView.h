// BQImageBrowserView: the shared full-screen view of one picture, fitted
// to the screen on black. Zooming and panning come with the shared
// interface kit's own browser; this view shows the picture only. Owned by
// whoever adds it; main thread.
#pragma once

#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace plat::ui {
class ImageView;
}

class BQImageBrowserView : public plat::ui::View {
 public:
  static std::shared_ptr<BQImageBrowserView> initWithImage(const plat::ui::Image::Ptr& image);
  explicit BQImageBrowserView(const plat::ui::Image::Ptr& image);

  const plat::ui::Image::Ptr& image() const { return image_; }
  const std::shared_ptr<plat::ui::ImageView>& imageView() const { return imageView_; }

 private:
  plat::ui::Image::Ptr image_;
  std::shared_ptr<plat::ui::ImageView> imageView_;
};
