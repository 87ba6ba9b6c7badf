// BQPageControl: page dots drawn with pictures: "indicator" for the current
// page, "indicator2" for the others. One dot view per page, each holding a
// picture view, placed where the platform control puts its dots. Owned by
// its screen; main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/PageControl.h"

namespace plat::ui {
class ImageView;
}

class BQPageControl : public plat::ui::PageControl {
 public:
  explicit BQPageControl(const plat::ui::Rect& frame = plat::ui::Rect());

  void setNumberOfPages(int n);
  void setCurrentPage(int page);
  // Gives each dot its picture view (once) and its picture by the current
  // page; the dots' own background is clear.
  void setupDots();

  // The dot views, one per page, in order.
  const std::vector<std::shared_ptr<plat::ui::View>>& dots() const { return dots_; }
  // The picture a dot shows now.
  std::shared_ptr<plat::ui::ImageView> dotImageView(size_t index) const;

  void layoutSubviews() override;
  // The pictures are the dots: nothing of the platform's own.
  void drawRect(plat::ui::GraphicsContext&, const plat::ui::Rect&) override {}

 protected:
  void endTracking(const plat::ui::Touch& touch, bool inside) override;

 private:
  void syncDotCount();
  plat::ui::Image::Ptr activeImage_;
  plat::ui::Image::Ptr inactiveImage_;
  std::vector<std::shared_ptr<plat::ui::View>> dots_;
};
