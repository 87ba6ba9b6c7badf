// LiveTipsView: the centred tip of the live rooms and the playback screen:
// a dark rounded panel (black at alpha 0.7, radius 10) with a white centred
// text of up to four lines, 50 points from each side of the view it is
// shown in (the screen when none) and centred in it vertically, 82 points
// high with the turning loading picture (the animated "loading_1.gif" of
// the resources at half its size) and 77 without; it removes itself after
// the given time (5 s by default). Held by std::shared_ptr (the view it
// lies on keeps it); main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseView.h"

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class LiveTipsView : public BaseView {
 public:
  static constexpr double kSideMargin = 50;
  static constexpr int kMaxLines = 4;
  static constexpr double kHeightWithLoading = 82;
  static constexpr double kHeightWithoutLoading = 77;
  static constexpr double kDefaultSeconds = 5;
  static constexpr const char* kLoadingPicture = "loading_1.gif";

  // Shows `text` in `view` (none: the key window, centred on the screen)
  // for `seconds`, with the loading mark when `showLoading`; answers the
  // tip (none when there is no view to show it in).
  static std::shared_ptr<LiveTipsView> showWithStr(const std::string& text, plat::ui::View* view = nullptr,
                                                   double seconds = kDefaultSeconds, bool showLoading = false);
  explicit LiveTipsView(const plat::ui::Rect& frame);

  void setMessage(const std::string& text);
  // Moves the text down for the loading picture and plays the picture,
  // centred 13 points from the top, on a clear ground and without touches.
  void showLoading();
  // On a screen 480 points high the panel grows by 10 points and its text
  // moves 5 points down; elsewhere nothing changes.
  void resetUI();

  const std::shared_ptr<plat::ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<plat::ui::Label>& textLabel() const { return labContent_; }
  const std::shared_ptr<plat::ui::ImageView>& loading() const { return loading_; }

 private:
  std::shared_ptr<plat::ui::View> bgView_;
  std::shared_ptr<plat::ui::View> imgIcon_;
  std::shared_ptr<plat::ui::Label> labContent_;
  std::shared_ptr<plat::ui::ImageView> loading_;
};
