/*
 * Makes the preview layer for a capture session, handing the session pointer on to it.
 */
#include "platform/ui/CaptureVideoPreviewLayer.h"

namespace plat::ui {

std::shared_ptr<CaptureVideoPreviewLayer> CaptureVideoPreviewLayer::layerWithSession(
    std::shared_ptr<CaptureSession> session) {
  return std::make_shared<CaptureVideoPreviewLayer>(std::move(session));
}

}  // namespace plat::ui
