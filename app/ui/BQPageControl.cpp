/*
 * Keeps one dot view per page in step with the platform control and paints each by whether its
 * index is the current page. Changes go to the base class first, because the helpers read the
 * count and the current page back from it. A new count then adds or drops dots and lays them out
 * before they get pictures, since a picture view takes its dot's bounds when made.
 */
#include "app/ui/BQPageControl.h"

#include "platform/ui/ImageView.h"

BQPageControl::BQPageControl(const plat::ui::Rect& frame)
    : plat::ui::PageControl(frame),
      activeImage_(plat::ui::Image::imageNamed("indicator")),
      inactiveImage_(plat::ui::Image::imageNamed("indicator2")) {}

void BQPageControl::setNumberOfPages(int n) {
  plat::ui::PageControl::setNumberOfPages(n);
  syncDotCount();
  setupDots();
}

void BQPageControl::setCurrentPage(int page) {
  plat::ui::PageControl::setCurrentPage(page);
  setupDots();
}

void BQPageControl::endTracking(const plat::ui::Touch& touch, bool inside) {
  plat::ui::PageControl::endTracking(touch, inside);
  // The touch may have changed the page inside the base class, so the pictures are chosen again.
  setupDots();
}

void BQPageControl::syncDotCount() {
  // A negative count becomes 0; cast unclamped, -1 would turn into a huge size and the second loop
  // would go on adding dots.
  const auto pages = static_cast<size_t>(std::max(0, numberOfPages()));
  while (dots_.size() > pages) {
    dots_.back()->removeFromSuperview();
    dots_.pop_back();
  }
  while (dots_.size() < pages) {
    auto dot = std::make_shared<plat::ui::View>();
    addSubview(dot);
    dots_.push_back(dot);
  }
  layoutSubviews();
}

void BQPageControl::layoutSubviews() {
  const double dot = sizeForNumberOfPages(1).width;
  // The platform's own metrics give the spacing: if one page measures 7 wide and two measure 23,
  // the gap is 9.
  const double gap = sizeForNumberOfPages(2).width - 2 * dot;
  const double total = sizeForNumberOfPages(numberOfPages()).width;
  double x = bounds().midX() - total / 2;
  const double y = bounds().midY() - dot / 2;
  for (const auto& d : dots_) {
    d->setFrame({{x, y}, {dot, dot}});
    if (!d->subviews().empty()) d->subviews().front()->setFrame(d->bounds());
    x += dot + gap;
  }
}

void BQPageControl::setupDots() {
  for (size_t i = 0; i < dots_.size(); ++i) {
    const auto& d = dots_[i];
    if (d->subviews().empty()) {
      d->addSubview(std::make_shared<plat::ui::ImageView>(d->bounds()));
    }
    if (auto picture = std::dynamic_pointer_cast<plat::ui::ImageView>(d->subviews().front())) {
      picture->setImage(static_cast<int>(i) == currentPage() ? activeImage_ : inactiveImage_);
    }
    d->setBackgroundColor(plat::ui::Color::clearColor());
  }
}

std::shared_ptr<plat::ui::ImageView> BQPageControl::dotImageView(size_t index) const {
  if (index >= dots_.size() || dots_[index]->subviews().empty()) return nullptr;
  return std::dynamic_pointer_cast<plat::ui::ImageView>(dots_[index]->subviews().front());
}
