/*
 * Takes a picture or movie from pick() or pickMovie(), checks it against the offered media types
 * and passes it to the delegate as a PickedMediaInfo. With editing on, a picture first goes to a
 * crop screen pushed on this stack, and a private Cropping object carries the result back. The
 * crop screen and that object live in cropper_ and cropping_ until finishCropping() clears both.
 * Source availability is one process-wide table, which pick() does not consult.
 */
#include "platform/ui/ImagePickerController.h"

#include <algorithm>

#include "platform/ui/ImageCropper.h"
#include "platform/ui/MovieAsset.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace plat::ui {

namespace imagepicker {
// How far the crop lets a picture grow beyond fitting the square.
constexpr double kCropScaleLimit = 3;
}  // namespace imagepicker

// Hears the crop screen and hands its square on.
class ImagePickerController::Cropping : public ImageCropperDelegate {
 public:
  Cropping(ImagePickerController& picker, Image::Ptr original) : picker_(picker), original_(std::move(original)) {}
  void imageCropperDidFinished(ImageCropperViewController&, Image::Ptr editedImage) override {
    // finishCropping() resets cropping_, which owns this object, and the delegate may let go of
    // the picker; these two references keep both alive to the end of the method.
    auto keep = picker_.shared_from_this();
    auto self = picker_.cropping_;
    PickedMediaInfo info{kMediaTypeImage, original_, std::move(editedImage), ""};
    // The crop is cleared away before the delegate is told, so a delegate that calls pick() again
    // from its callback does not have its new crop screen reset.
    picker_.finishCropping();
    picker_.deliver(info);
  }
  void imageCropperDidCancel(ImageCropperViewController&) override {
    auto keep = picker_.shared_from_this();
    auto self = picker_.cropping_;
    picker_.finishCropping();
  }

 private:
  ImagePickerController& picker_;
  Image::Ptr original_;
};

ImagePickerController::ImagePickerController() = default;

namespace imagepicker {
// Per source, in the order of ImagePickerSourceType.
bool& sourceAvailable(ImagePickerSourceType type) {
  static bool available[2] = {true, true};
  // Returning a reference lets the getter and the setter share this one lookup.
  return available[type == ImagePickerSourceType::Camera ? 1 : 0];
}
}  // namespace imagepicker

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
  return imagepicker::sourceAvailable(type);
}

void ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType type, bool available) {
  imagepicker::sourceAvailable(type) = available;
}

void ImagePickerController::resetAvailabilityForTesting() {
  setSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary, true);
  setSourceTypeAvailable(ImagePickerSourceType::Camera, true);
}

void ImagePickerController::setCameraOverlayView(std::shared_ptr<View> v) {
  if (cameraOverlay_) cameraOverlay_->removeFromSuperview();
  cameraOverlay_ = std::move(v);
  // The overlay is attached only if the source is already the camera; setSourceType() just stores
  // the type, so it has to come before this call.
  if (cameraOverlay_ && sourceType_ == ImagePickerSourceType::Camera) view()->addSubview(cameraOverlay_);
}

bool ImagePickerController::pick(const Image::Ptr& image, const std::string& mediaType) {
  if (!image) return false;
  if (std::find(mediaTypes_.begin(), mediaTypes_.end(), mediaType) == mediaTypes_.end()) return false;
  auto keep = shared_from_this();
  if (!allowsEditing_) {
    deliver(PickedMediaInfo{mediaType, image, nullptr, ""});
    return true;
  }
  // The square crop: as wide as the screen, in its middle.
  const Rect screen = Screen::mainScreen().bounds();
  // On a 320 x 480 screen this gives a 320 x 320 square starting at y 80.
  const Rect square(0, (screen.height() - screen.width()) / 2, screen.width(), screen.width());
  cropping_ = std::make_shared<Cropping>(*this, image);
  cropper_ = std::make_shared<ImageCropperViewController>(image, square, imagepicker::kCropScaleLimit);
  // The crop screen holds its delegate weakly; cropping_ is what keeps it alive.
  cropper_->setDelegate(cropping_);
  pushViewController(cropper_, false);
  return true;
}

void ImagePickerController::finishCropping() {
  // A pop removes whatever page is on top, so it is done only when that page is the crop screen.
  if (cropper_ && topViewController() == cropper_) popViewControllerAnimated(false);
  cropper_.reset();
  // The caller holds the crop's delegate until it returns.
  cropping_.reset();
}

bool ImagePickerController::pickMovie(const std::string& path) {
  if (path.empty()) return false;
  // The default list holds only kMediaTypeImage, so movies are refused until setMediaTypes() adds
  // their type.
  if (std::find(mediaTypes_.begin(), mediaTypes_.end(), kMediaTypeMovie) == mediaTypes_.end()) return false;
  auto keep = shared_from_this();
  deliver(PickedMediaInfo{kMediaTypeMovie, nullptr, nullptr, path});
  return true;
}

void ImagePickerController::deliver(const PickedMediaInfo& info) {
  if (auto* d = delegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::cancel() {
  auto keep = shared_from_this();
  if (auto* d = delegate()) {
    // A delegate that is set takes over the dismissal; the picker closes itself only when there is
    // none.
    d->imagePickerControllerDidCancel(*this);
  } else {
    dismissViewControllerAnimated(true);
  }
}

}  // namespace plat::ui
