// LiveTipsView: a short tip over a room: a dark rounded panel with a white
// text of up to four lines, 50 points from each side of the view it is
// shown in and centred in it vertically, with a turning loading picture
// when asked; it removes itself after the given time. Held by
// std::shared_ptr (the view it lies on keeps it); main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace plat::ui {
class ActivityIndicatorView;
class Label;
}  // namespace plat::ui

class LiveTipsView : public plat::ui::View {
 public:
  static constexpr double kSideMargin = 50;
  static constexpr int kMaxLines = 4;

  // Shows `text` in `view` (none: the key window) for `seconds`, with the
  // loading picture when `showLoading`; answers the tip (none when there
  // is no view to show it in).
  static std::shared_ptr<LiveTipsView> showWithStr(const std::string& text, plat::ui::View* view, double seconds,
                                                   bool showLoading);
  explicit LiveTipsView(const plat::ui::Rect& frame);

  // On a screen 480 points high the tip grows by 10 points and its text
  // moves 5 points down; elsewhere nothing changes.
  void resetUI();

  const std::shared_ptr<plat::ui::Label>& textLabel() const { return label_; }
  const std::shared_ptr<plat::ui::ActivityIndicatorView>& loading() const { return loading_; }

 private:
  std::shared_ptr<plat::ui::Label> label_;
  std::shared_ptr<plat::ui::ActivityIndicatorView> loading_;
};
