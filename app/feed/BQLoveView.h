// BQLoveView: the floating heart where the user praised something. The
// caller makes it, adds it to a view and shows it at a point of that view;
// the running animation keeps it, and at its end it leaves the view. The
// heart's picture and its rising, swaying path come with the feed's
// screens; until then the view stands at the point for the animation's
// time and then leaves. Main thread.
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/ImageView.h"

class BQLoveView : public plat::ui::ImageView {
 public:
  // How long the view stays after showWithPoint.
  static constexpr double kShowSeconds = 1;

  BQLoveView();

  // Centres the view on the point (in its superview's coordinates) and
  // takes it off its superview kShowSeconds later.
  void showWithPoint(plat::ui::Point point);
  // The point it was last shown at; none before.
  const std::optional<plat::ui::Point>& shownAt() const { return shownAt_; }

 private:
  std::optional<plat::ui::Point> shownAt_;
};
