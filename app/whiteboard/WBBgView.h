// WBBgView: the picture behind the drawing view: the plain "2D3132"
// surface, or a background picture loaded through the image kit from the
// resource server ("user/image/" and the path) or from a full "http"
// address. Follows "Wb_BackgroundImgUrl" and "Wb_doBackgroundImgUrl"
// ("must_ch" above 0 loads the same picture again), returns to the plain
// surface on "CLEAR_WB_BACKGROUND", and posts "Wb_BGImage_Chance" with the
// size of each picture loaded. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"

namespace plat {
struct Notification;
}

class WBBgView : public plat::ui::ImageView {
 public:
  explicit WBBgView(const plat::ui::Rect& frame, const std::optional<std::string>& defaultBgUrl = std::nullopt);
  ~WBBgView() override;

  void onOperationChangeBkgImg(const plat::Notification& notification);
  void loadImageFromURL(const std::string& value, bool mustUpdate = false);
  void handlerClearBackground();
  const std::optional<std::string>& getCurImageUrl() const { return curImageUrl_; }
  void removePageObserver();
  // The address a value loads from.
  static std::string addressFor(const std::string& value);

 private:
  bool isWillDestroy_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::optional<std::string> curImageUrl_;
};
