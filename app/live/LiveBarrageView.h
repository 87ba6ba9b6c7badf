// LiveBarrageView: one barrage comment flying once across a live room's
// view: a translucent pill with the sender's nickname (from the user cache
// only) and the text, from just beyond the right edge to just beyond the
// left in 5 s, at a random height between 50 and 248 points. Each comment
// is its own view, owned by the view it flies over, and removes itself when
// its flight ends or is cut short; there are no lanes and no limit. The
// flight is a layer animation of the horizontal translation on the main
// loop's clock. Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseView.h"

namespace plat::ui {
struct Color;
class Label;
}  // namespace plat::ui

class LiveBarrageView : public BaseView {
 public:
  static constexpr double kHeight = 24;
  static constexpr double kFlightSeconds = 5;
  static constexpr double kTextGap = 3;
  static constexpr const char* kFlightKey = "barrageFlight";

  using BaseView::BaseView;

  // Starts one barrage over `inView` at once.
  static void showInView(plat::ui::View& inView, const std::string& fromUid, const std::string& str, double fontSize);
  // Orange, white, blue, red or purple, each as likely.
  static plat::ui::Color getColor();

  const std::shared_ptr<plat::ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<plat::ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<plat::ui::View>& background() const { return background_; }

 private:
  std::shared_ptr<plat::ui::View> background_;
  std::shared_ptr<plat::ui::Label> nameLabel_;
  std::shared_ptr<plat::ui::Label> textLabel_;
};
