// AVGLRenderView: one picture (the own camera, the partner's camera, a
// screen picture, or the loading picture) drawn into a rectangle of a video
// container's OpenGL layer. Not a view: a plain object with a frame in the
// container's coordinates, its own four textures and its own vertices,
// drawn with the shared context and program when the container's timer
// asks. Each display image is uploaded into the textures inside setImage()
// straight from its bytes; the vertices and texture coordinates fit, crop
// or letter-box the picture. It places a small name label (AVGLNickView)
// at its top left corner, and offers a class-wide animation transaction
// that moves frames and rotations in 20 timer steps.
//
// Also here: the size helpers of the video views (AVGLScreenShortSide,
// AVGLScaledLength). Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/viewcontroller/live/AVpair/AVGLImage.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class AVGLBaseView;

// The shorter side of the main screen in whole points, computed once; a
// side of 768 or more counts as 320/768 of it.
int AVGLScreenShortSide();
// A length designed for a 320-point-wide screen scaled to this screen,
// truncated to whole points.
double AVGLScaledLength(double x);

// The name label of a render view.
class AVGLNickView : public plat::ui::View {
 public:
  explicit AVGLNickView(const plat::ui::Rect& frame = plat::ui::Rect());
  ~AVGLNickView() override;
  const std::shared_ptr<plat::ui::ImageView>& backGroundView() const { return backGroundView_; }
  const std::shared_ptr<plat::ui::Label>& nickLabel() const { return nickLabel_; }

 private:
  std::shared_ptr<plat::ui::ImageView> backGroundView_;
  std::shared_ptr<plat::ui::Label> nickLabel_;
};

// Consulted at the end of a frame animation.
class AVGLRenderViewDelegate {
 public:
  virtual ~AVGLRenderViewDelegate() = default;
  virtual bool isControllPanelShow() { return false; }
  virtual void showAllSmallNickName() {}
};

class AVGLRenderView : public std::enable_shared_from_this<AVGLRenderView> {
 public:
  using Ptr = std::shared_ptr<AVGLRenderView>;
  // Animation types.
  static constexpr int kAnimationFrame = 0;
  static constexpr int kAnimationRotate = 2;
  // One vertex: position x, y, z, texture s, t.
  using Vertex = std::array<float, 5>;

  // Needs a current shared context for its textures (the container's
  // setup makes one).
  static Ptr initWithFrame(const plat::ui::Rect& frame);
  ~AVGLRenderView();
  AVGLRenderView(const AVGLRenderView&) = delete;
  AVGLRenderView& operator=(const AVGLRenderView&) = delete;

  void setImage(const AVGLImage& image);
  void drawFrame();
  void setFrame(const plat::ui::Rect& frame);
  plat::ui::Rect frame() const { return frame_; }
  void setIsFloat(bool isFloat);
  bool isFloat() const { return isFloat_; }
  void setHasBlackEdge(bool hasBlackEdge);
  void setCuttingEnable(bool enable) { enableCutting_ = enable; }
  void setBoundsWithWidth(double width) { boundWidth_ = width; }
  void setDisplayBlock(bool blocked) { isDisplayBlocked_ = blocked; }
  void setDisplayStop(bool stopped) { isDisplayStoped_ = stopped; }
  bool isDisplayBlocked() const { return isDisplayBlocked_; }
  bool isDisplayStoped() const { return isDisplayStoped_; }
  void setNeedMirrorReverse(bool mirror);
  void setRotate(int degrees);
  void showNikeName();
  void hideNickName();
  void setNickNameHidden(bool hidden);
  void setNickName(const std::string& name);
  const std::shared_ptr<AVGLNickView>& nickView() const { return nickView_; }
  void setNickView(std::shared_ptr<AVGLNickView> v) { nickView_ = std::move(v); }
  // The last uploaded image (its bytes are not valid any more); null first.
  const AVGLImage* image() const { return hasImage_ ? &image_ : nullptr; }
  std::weak_ptr<AVGLRenderViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<AVGLRenderViewDelegate> d) { delegate_ = std::move(d); }
  int nickPosition() const { return nickPosition_; }
  void setNickPosition(int p) { nickPosition_ = p; }
  // Deletes the four textures.
  void destroyOpenGL();
  // The next spinner angle: 3 degrees a step, one turn in 121 steps.
  float getAutoRotateAngle();

  // Read-outs of the state the drawing uses.
  const std::array<Vertex, 4>& vertexs() const { return vertexs_; }
  bool needDisplayLoading() const { return needDisplayLoading_; }
  bool onlyDisplayBackGround() const { return onlyDisplayBackGround_; }
  int textueDisplayType() const { return textueDisplayType_; }
  double yRotateAngle() const { return yRotateAngle_; }
  double currentAnimationStep() const { return currentAnimationStep_; }
  const unsigned* planarTextureHandles() const { return planarTextureHandles_.data(); }
  bool isShowNickName() const { return isShowNickName_; }
  // Passes drawn by the last drawFrame(): "background", "picture", "loading".
  const std::string& lastDrawnPasses() const { return lastDrawnPasses_; }

  // The texture uploads: width × height texels at level 0 into the
  // view's texture of that index (0 to 3).
  void textureYUV(const uint8_t* data, int width, int height, int index);
  void textureNV12(const uint8_t* data, int width, int height, int index);
  void textureRGB(const uint8_t* data, int width, int height, int index);

  // The animation transaction, class-wide.
  static void beginAnimations(const std::string& animationID, void* context);
  static void setAnimationDuration(double seconds);
  static void setAnimationCurve(int curve);
  static void setAnimationDelegate(std::weak_ptr<void> delegate);
  static void setAnimationDidStopSelector(std::function<void()> selector);
  static void setAnimationBaseView(std::shared_ptr<AVGLBaseView> baseView);
  static void commitAnimations();
  static void resetAnimation();
  static void removeAllAnimation();
  static bool isAnimating();
  static int getAnimationStatus();
  static bool checkAnimation(const Ptr& view, int animationType);
  static void registerAnimation(const Ptr& view, int animationType);
  static void removeAnimation(const AVGLRenderView* view, int animationType);
  static double getStepLengthAtIndex(int step, int animationType);
  static void onRenderTimer(const std::string& key);
  void animationAtStepIndex(int step, int animationType);
  void animationEndWithAnimationType(int animationType);
  void setAnimationStep(double step) { currentAnimationStep_ = step; }

 private:
  AVGLRenderView() = default;
  void updateTexCoord();
  void updateVertexs();
  void updateLodingVertex();
  void updateNickFrame();
  void updateNickView();
  void applyRotationWithDegree(double degrees, int axis, int type);
  void updateVBOWithDrawType(int type);
  void bindAndPointAttributes();
  void drawTexture();
  void drawBackground();
  void drawLoading();
  void uploadTexture(const uint8_t* data, int width, int height, int index, unsigned format);

  AVGLImage image_;
  bool hasImage_ = false;
  std::array<Vertex, 4> vertexs_{};
  plat::ui::Rect frame_;
  std::array<unsigned, 4> planarTextureHandles_{};
  bool texturesMade_ = false;
  int textueDisplayType_ = 0;
  bool needDisplayLoading_ = true;
  bool onlyDisplayBackGround_ = false;
  bool isDisplayBlocked_ = false;
  bool isDisplayStoped_ = false;
  bool hasBlackEdge_ = false;
  bool enableCutting_ = false;
  bool isFloat_ = false;
  double boundWidth_ = 0;
  double yRotateAngle_ = 180;
  double xRotateAngle_ = 0;
  std::array<float, 16> yRotateMatrix_{};
  std::array<float, 4> textureRotateMatrix_{1, 0, 0, 1};
  std::array<float, 4> textureBoundMatrix_{};
  std::array<float, 4> textureScaleMatrix_{};
  int glTextureRotateAngle_ = 0;
  std::shared_ptr<AVGLNickView> nickView_;
  bool isShowNickName_ = false;
  int nickPosition_ = 0;
  std::weak_ptr<AVGLRenderViewDelegate> delegate_;
  double currentAnimationStep_ = 0;
  std::array<double, 4> animationCoordDeviation_{};
  plat::ui::Rect destinationFrame_;
  double animationRotateDeviation_ = 0;
  std::string lastDrawnPasses_;
};
