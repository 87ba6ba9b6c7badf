/*
 * Passes taken pictures, recorded videos and cancels on to a delegate, from a controller that
 * hides its navigation bar.
 */
#include "platform/ui/CameraCaptureController.h"

namespace plat::ui {

std::shared_ptr<CameraCaptureController> CameraCaptureController::make(const Ptr& root) {
  std::shared_ptr<CameraCaptureController> camera(new CameraCaptureController());
  if (root) camera->setViewControllers({root});
  camera->setNavigationBarHidden(true);
  return camera;
}

bool CameraCaptureController::takePicture(const Image::Ptr& picture) {
  if (!picture) return false;
  // The delegate may release the controller during the call; the extra reference keeps it alive
  // until the method returns.
  auto keep = shared_from_this();
  if (auto* d = delegate()) d->cameraCaptureDidTakePicture(*this, picture);
  return true;
}

bool CameraCaptureController::recordVideo(const std::string& path) {
  if (path.empty()) return false;
  auto keep = shared_from_this();
  if (auto* d = delegate()) d->cameraCaptureDidRecordVideo(*this, path);
  return true;
}

void CameraCaptureController::cancel() {
  auto keep = shared_from_this();
  // With a delegate, dismissing is left to it; without one the controller dismisses itself.
  if (auto* d = delegate()) {
    d->cameraCaptureDidCancel(*this);
  } else {
    dismissViewControllerAnimated(true);
  }
}

}  // namespace plat::ui
