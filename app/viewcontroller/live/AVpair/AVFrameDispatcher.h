// AVFrameDispatcher: hands each decoded remote frame to the render view
// that shows its sender and source. The base dispatches nothing;
// AVSingleFrameDispatcher finds the render view of its video container by
// the key identifier plus source type, turns the frame into a display image
// that points at the frame's bytes (no copy) with the angle and full-screen
// rule of the rotation, and uploads it before the call returns. Frames
// without a container, without a render view or with fewer bytes than
// their planes need are dropped silently. Main thread, inside the AV kit's
// frame callback.
#pragma once

#include <cstddef>
#include <memory>

class AVGLBaseView;
struct HVXVideoFrame;

class AVFrameDispatcher {
 public:
  virtual ~AVFrameDispatcher() = default;
  virtual void dispatchVideoFrame(const HVXVideoFrame& frame, bool isSubFrame) {
    (void)frame;
    (void)isSubFrame;
  }
};

class AVSingleFrameDispatcher : public AVFrameDispatcher {
 public:
  void dispatchVideoFrame(const HVXVideoFrame& frame, bool isSubFrame) override;
  float calcRotateAngle(int rotation, int selfAngle) const;
  bool calcFullScr(int rotation, int selfAngle) const;
  // The bytes a three-plane picture of this size needs; 0 for a size that
  // is not positive.
  static size_t planeBytes(int width, int height);

  const std::shared_ptr<AVGLBaseView>& imageView() const { return imageView_; }
  void setImageView(std::shared_ptr<AVGLBaseView> view) { imageView_ = std::move(view); }

 private:
  std::shared_ptr<AVGLBaseView> imageView_;
};
