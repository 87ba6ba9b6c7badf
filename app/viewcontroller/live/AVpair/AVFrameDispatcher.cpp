#include "app/viewcontroller/live/AVpair/AVFrameDispatcher.h"

#include "app/viewcontroller/live/AVpair/AVGLBaseView.h"
#include "app/viewcontroller/live/AVpair/AVGLImage.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoFrame.h"
#include <algorithm>
#include <string>

namespace {

// Remote frames are turned relative to the device held upright.
constexpr int kDispatcherSelfAngle = 1;
const float kDispatcherAngles[4] = {-180.0f, -90.0f, 0.0f, 90.0f};

}  // namespace

size_t AVSingleFrameDispatcher::planeBytes(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  const size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t chroma = static_cast<size_t>(width / 2) * static_cast<size_t>(height / 2);
  // The render view reads V from luma × 5 / 4 onwards.
  return std::max(luma + 2 * chroma, luma * 5 / 4 + chroma);
}

float AVSingleFrameDispatcher::calcRotateAngle(int rotation, int selfAngle) const {
  const int i = (rotation + selfAngle + 3) % 4;
  if (i < 0) return 0.0f;
  return kDispatcherAngles[i];
}

bool AVSingleFrameDispatcher::calcFullScr(int rotation, int selfAngle) const {
  return (rotation % 2 == 0) == (selfAngle % 2 == 0);
}

void AVSingleFrameDispatcher::dispatchVideoFrame(const HVXVideoFrame& frame, bool isSubFrame) {
  (void)isSubFrame;
  if (!imageView_) return;
  const std::string key = frame.identifier + std::to_string(frame.frameDesc.srcType);
  AVGLRenderView::Ptr view = imageView_->getSubviewForKey(key);
  if (!view) return;
  const int width = frame.frameDesc.width;
  const int height = frame.frameDesc.height;
  // The textures take width × height worth of planes straight from the
  // frame: a frame that does not hold them is not drawn.
  const size_t need = planeBytes(width, height);
  if (need == 0 || frame.data == nullptr || frame.dataSize < need) return;
  const int r = frame.frameDesc.rotate % 4;
  AVGLImage image;
  image.angle = static_cast<int32_t>(calcRotateAngle(r, kDispatcherSelfAngle));
  image.data = frame.data;
  image.width = width;
  image.height = height;
  image.isFullScreenShow = calcFullScr(r, kDispatcherSelfAngle);
  image.viewStatus = kAVGLViewStatusYUV;
  image.dataFormat = kAVGLDataFormatThreePlanes;
  view->setImage(image);
}
