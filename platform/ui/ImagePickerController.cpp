#include "platform/ui/ImagePickerController.h"

#include <algorithm>

namespace plat::ui {

ImagePickerController::ImagePickerController() = default;

bool ImagePickerController::pick(const Image::Ptr& image, const std::string& mediaType) {
  if (!image) return false;
  if (std::find(mediaTypes_.begin(), mediaTypes_.end(), mediaType) == mediaTypes_.end()) return false;
  auto keep = shared_from_this();
  PickedMediaInfo info{mediaType, image};
  if (auto* d = delegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
  return true;
}

void ImagePickerController::cancel() {
  auto keep = shared_from_this();
  if (auto* d = delegate()) {
    d->imagePickerControllerDidCancel(*this);
  } else {
    dismissViewControllerAnimated(true);
  }
}

}  // namespace plat::ui
