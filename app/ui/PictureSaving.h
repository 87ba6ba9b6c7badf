// PictureSaving: how the full-screen picture viewers keep a picture in the
// photo album: the application's watermark ("mark@3x.png" of the
// resources) drawn into the picture's bottom-right corner, 20 points in
// (at its own size or larger), the marked picture written to the saved-
// photos album, and the result told for 2 s in a text overlay ("saveSuccess"
// or "saveFail" of table "tobrek"). No state; main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace plat::ui {
class View;
}

class PictureSaving {
 public:
  static constexpr const char* kMarkFile = "mark@3x.png";
  static constexpr double kMarkInset = 20;
  static constexpr double kResultSeconds = 2;
  static constexpr const char* kTable = "tobrek";
  static constexpr const char* kSaveKey = "save";
  static constexpr const char* kCancelKey = "cancel";
  static constexpr const char* kSavedKey = "saveSuccess";
  static constexpr const char* kFailedKey = "saveFail";

  // Where a mark of size `mark`, drawn `markScale` times its size, goes on
  // a picture of size `picture`.
  static plat::ui::Rect markRect(plat::ui::Size picture, plat::ui::Size mark, double markScale);
  // The picture with the watermark drawn in; the picture unmarked when the
  // resources have no watermark; null for no picture.
  static plat::ui::Image::Ptr markedPicture(const plat::ui::Image::Ptr& picture, double markScale);
  // Writes the marked picture to the album; `finished` hears the album's
  // answer on the main loop.
  static void saveMarkedPicture(const plat::ui::Image::Ptr& picture, double markScale,
                                std::function<void(const std::optional<std::string>& error)> finished);
  // The result's text over `view`, for 2 s.
  static void showSaveResult(plat::ui::View* view, const std::optional<std::string>& error);
};
