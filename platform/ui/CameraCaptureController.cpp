#include "platform/ui/CameraCaptureController.h"

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace plat::ui {

namespace cameracapture {
// The capture screen: the camera's picture over black.
class CaptureScreen : public ViewController {
 public:
  void viewDidLoad() override {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::blackColor());
  }
};
}  // namespace cameracapture

std::shared_ptr<CameraCaptureController> CameraCaptureController::make() {
  std::shared_ptr<CameraCaptureController> camera(new CameraCaptureController());
  camera->setViewControllers({std::make_shared<cameracapture::CaptureScreen>()});
  camera->setNavigationBarHidden(true);
  return camera;
}

bool CameraCaptureController::takePicture(const Image::Ptr& picture) {
  if (!picture) return false;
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
  if (auto* d = delegate()) {
    d->cameraCaptureDidCancel(*this);
  } else {
    dismissViewControllerAnimated(true);
  }
}

}  // namespace plat::ui
