#include "app/ui/BQImageBrowserView.h"

#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

std::shared_ptr<BQImageBrowserView> BQImageBrowserView::initWithImage(const plat::ui::Image::Ptr& image) {
  return std::make_shared<BQImageBrowserView>(image);
}

BQImageBrowserView::BQImageBrowserView(const plat::ui::Image::Ptr& image)
    : plat::ui::View(plat::ui::Screen::mainScreen().bounds()), image_(image) {
  namespace ui = plat::ui;
  setBackgroundColor(ui::Color::blackColor());
  imageView_ = std::make_shared<ui::ImageView>(bounds());
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  imageView_->setImage(image);
  addSubview(imageView_);
}
