// ContainerView: the root view of a container screen (navigation and
// tab-bar controllers): a plain view that hands its layout pass to its
// screen. Main thread.
#pragma once

#include <functional>

#include "platform/ui/View.h"

namespace plat::ui {

class ContainerView : public View {
 public:
  explicit ContainerView(const Rect& frame, std::function<void()> layout)
      : View(frame), layout_(std::move(layout)) {}
  void layoutSubviews() override {
    if (layout_) layout_();
  }
  void dropLayout() { layout_ = {}; }

 private:
  std::function<void()> layout_;
};

}  // namespace plat::ui
