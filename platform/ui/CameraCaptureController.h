// CameraCaptureController: the camera navigation container: a navigation
// stack (bar hidden) whose root is the capture screen its opener gives,
// which the application presents (and may push its own pages on, such as
// the publish form). The capture screen hands what it took to the
// container: a picture, or the path of a recorded video file; the
// delegate hears it and decides what follows. A cancel closes the
// container when no delegate takes it. Whether the camera may be used is
// plat::CameraAccess's business. Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace plat::ui {

class CameraCaptureController;

class CameraCaptureControllerDelegate {
 public:
  virtual ~CameraCaptureControllerDelegate() = default;
  virtual void cameraCaptureDidTakePicture(CameraCaptureController& camera, const Image::Ptr& picture) {
    (void)camera;
    (void)picture;
  }
  virtual void cameraCaptureDidRecordVideo(CameraCaptureController& camera, const std::string& path) {
    (void)camera;
    (void)path;
  }
  virtual void cameraCaptureDidCancel(CameraCaptureController& camera) { (void)camera; }
};

class CameraCaptureController : public NavigationController {
 public:
  // A new container with `root`, the capture screen, as its only screen.
  static std::shared_ptr<CameraCaptureController> make(const Ptr& root);

  void setDelegate(std::weak_ptr<CameraCaptureControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  CameraCaptureControllerDelegate* delegate() const { return delegate_.lock().get(); }
  // The capture screen (the root of the stack).
  Ptr captureScreen() const { return viewControllers().empty() ? nullptr : viewControllers().front(); }

  // ---- Results, from the capture screen ----
  // A picture taken; false without one.
  bool takePicture(const Image::Ptr& picture);
  // A video recorded into the file at `path`; false for an empty path.
  bool recordVideo(const std::string& path);
  void cancel();

 private:
  CameraCaptureController() = default;

  std::weak_ptr<CameraCaptureControllerDelegate> delegate_;
};

}  // namespace plat::ui
