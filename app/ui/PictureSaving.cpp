/*
 * Computes the watermark's place, draws it into the picture and passes the result to the photo
 * album; the outcome is shown by a separate call that the caller makes.
 */
#include "app/ui/PictureSaving.h"

#include "app/core/BaseViewController.h"
#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "platform/ui/SavedPhotosAlbum.h"

// A 100 x 40 mark at scale 2 on a 1000 x 800 picture is 200 x 80 at (780, 700). The inset is not
// scaled.
plat::ui::Rect PictureSaving::markRect(plat::ui::Size picture, plat::ui::Size mark, double markScale) {
  const double width = mark.width * markScale;
  const double height = mark.height * markScale;
  return plat::ui::Rect(picture.width - width - kMarkInset, picture.height - height - kMarkInset, width, height);
}

plat::ui::Image::Ptr PictureSaving::markedPicture(const plat::ui::Image::Ptr& picture, double markScale) {
  if (!picture) return nullptr;
  const plat::ui::Image::Ptr mark = ToolObject::getImage(kMarkFile);
  // A missing mark counts as size zero, so markRect still has a size to work with.
  const plat::ui::Size markSize = mark ? mark->size() : plat::ui::Size{};
  return ToolObject::compositePicture(picture, mark, markRect(picture->size(), markSize, markScale));
}

void PictureSaving::saveMarkedPicture(const plat::ui::Image::Ptr& picture, double markScale,
                                      std::function<void(const std::optional<std::string>& error)> finished) {
  plat::ui::writeImageToSavedPhotosAlbum(markedPicture(picture, markScale), std::move(finished));
}

void PictureSaving::showSaveResult(plat::ui::View* view, const std::optional<std::string>& error) {
  // Only the presence of an error matters; its text is not shown.
  BaseViewController::showTextHudInView(view, LangUtil::langForKey(error ? kFailedKey : kSavedKey, kTable),
                                        kResultSeconds);
}
