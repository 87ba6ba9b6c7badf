// CaptureVideoPreviewLayer: a layer that shows what a capture session's
// camera sees. Headless it draws nothing; it keeps the session it shows.
#pragma once

#include <memory>

#include "platform/ui/Layer.h"

namespace plat {
class CaptureSession;
}

namespace plat::ui {

class CaptureVideoPreviewLayer : public Layer {
 public:
  static std::shared_ptr<CaptureVideoPreviewLayer> layerWithSession(std::shared_ptr<CaptureSession> session);
  explicit CaptureVideoPreviewLayer(std::shared_ptr<CaptureSession> session) : session_(std::move(session)) {}
  const std::shared_ptr<CaptureSession>& session() const { return session_; }

 private:
  std::shared_ptr<CaptureSession> session_;
};

}  // namespace plat::ui
