/*
 * Turns the picture handed to a render view into textures on a quad, and moves or turns the view
 * in timed steps. setImage uploads the planes and, when size or angle changes, works out which
 * part of the picture shows and which part of the view it covers; drawFrame draws with both.
 * Vertex buffer and uniforms belong to the shared instance, so the draw passes load their own
 * values before drawing. Between beginAnimations and commitAnimations, setFrame and setRotate
 * record a change instead of making it, and one class-wide timer per animation type then applies
 * it to its listeners.
 */
#include "app/viewcontroller/live/AVpair/AVGLRenderView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "app/viewcontroller/live/AVpair/AVGLBaseView.h"
#include "app/viewcontroller/live/AVpair/AVGLShareInstance.h"
#include "platform/ConsoleLog.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

// The spinner's counter runs from 0 to 120 at 3 degrees a step, so its last value, 360, is a full
// turn.
constexpr int kRenderSpinnerSteps = 120;
// Moving ticks per animation; the tick after them finishes it. getStepLengthAtIndex has a divisor
// worked out for exactly 20 steps, so the two must change together.
constexpr int kRenderAnimationSteps = 20;
constexpr const char* kRenderAnimationIdLog = "animationID:%s";

// One running animation of the class-wide transaction.
struct AVGLAnimationObject {
  // Ticks so far: 1 to 20 move the listeners, 21 ends the animation.
  int animationSetp = 0;
  double animationDuration = 0;
  // 0 starts and ends slowly; any other value moves evenly.
  int animationCurve = 1;
  // Held weakly: the stop selector runs only if this object is still alive at the end.
  std::weak_ptr<void> animationDelegate;
  std::function<void()> animationStopSelector;
  int animationType = 0;
  plat::Timer animationTimer;
  // Strong references, so a listener lives at least until the animation ends or it is removed from
  // the list.
  std::vector<AVGLRenderView::Ptr> animationListener;
  std::string animationKey;
  std::shared_ptr<AVGLBaseView> animationBaseView;
};

// The class-wide animation state: the pending transaction and the running
// animations by key.
struct RenderAnimationState {
  // 0 when no transaction is open, 1 between begin and commit, 2 while commit builds the running
  // animation.
  int status = 0;
  double duration = 0;
  int curve = 1;
  std::weak_ptr<void> delegate;
  bool hasDelegate = false;
  std::function<void()> stopSelector;
  std::shared_ptr<AVGLBaseView> baseView;
  std::vector<AVGLRenderView::Ptr> pending;
  int type = 0;
  std::string key;
  // Set by checkAnimation when no animation of the type is running. Commit starts a timer only
  // then; otherwise the views have already joined the running one.
  bool newAnimation = false;
  // The key is the animation type in decimal, so at most one animation of each type runs, shared
  // by all the views it moves.
  std::map<std::string, std::shared_ptr<AVGLAnimationObject>> running;
};

// Allocated once and not destroyed at exit, so a late timer or view does not meet a dead state
// object.
RenderAnimationState& renderAnimationState() {
  static RenderAnimationState* state = new RenderAnimationState();
  return *state;
}

float renderScreenAspect() {
  const plat::ui::Rect b = plat::ui::Screen::mainScreen().bounds();
  return static_cast<float>(b.width()) / static_cast<float>(b.height());
}

}  // namespace

// Worked out on the first call and kept, so a later change of the screen's bounds has no effect.
// From 768 up, the side is scaled down so that 768 counts as 320: 1024 gives 426, while 375 stays
// 375.
int AVGLScreenShortSide() {
  static const int side = [] {
    const plat::ui::Rect b = plat::ui::Screen::mainScreen().bounds();
    int s = static_cast<int>(std::min(b.width(), b.height()));
    if (s >= 768) s = static_cast<int>(static_cast<float>(s) / 768.0f * 320.0f);
    return s;
  }();
  return side;
}

// Cuts to whole points: with a short side of 375, 64 gives 75 and 80 gives 93 instead of 93.75.
// The layout code compares frame widths with these results by ==, so a frame meant to count as
// small must take its width from this function.
double AVGLScaledLength(double x) {
  return static_cast<double>(static_cast<int>(x / 320.0 * AVGLScreenShortSide()));
}

AVGLNickView::AVGLNickView(const plat::ui::Rect& frame) : plat::ui::View(frame) {
  backGroundView_ = std::make_shared<plat::ui::ImageView>(frame);
  nickLabel_ = std::make_shared<plat::ui::Label>(plat::ui::Rect());
  addSubview(backGroundView_);
  addSubview(nickLabel_);
}

AVGLNickView::~AVGLNickView() {
  backGroundView_->removeFromSuperview();
  nickLabel_->removeFromSuperview();
}

AVGLRenderView::Ptr AVGLRenderView::initWithFrame(const plat::ui::Rect& frame) {
  Ptr v(new AVGLRenderView());
  // Stored directly before setFrame is called. If a transaction is open, setFrame only records the
  // difference, which is then zero, and the view still has its rectangle.
  v->frame_ = frame;
  v->nickView_ = std::make_shared<AVGLNickView>(plat::ui::Rect());
  v->vertexs_[0] = {0, 0, 0, 1, 0};
  v->vertexs_[1] = {0, 0, 0, 1, 1};
  v->vertexs_[2] = {0, 0, 0, 0, 1};
  v->vertexs_[3] = {0, 0, 0, 0, 0};
  // Needs a current GL context. Textures 0 to 2 take the picture's planes, or 0 alone an RGBA
  // picture; 3 is kept for the loading picture.
  glGenTextures(4, v->planarTextureHandles_.data());
  v->texturesMade_ = true;
  v->setFrame(frame);
  v->applyRotationWithDegree(90, 2, 0);
  // Besides setting the uniform, this fills yRotateMatrix_, which drawTexture uploads again for
  // this view.
  v->applyRotationWithDegree(v->yRotateAngle_, 1, 0);
  v->applyRotationWithDegree(0, 0, 0);
  return v;
}

AVGLRenderView::~AVGLRenderView() = default;

void AVGLRenderView::destroyOpenGL() {
  // The flag makes a second call harmless and also turns later uploads and draws into no-ops, so
  // the zeroed names are not used.
  if (!texturesMade_) return;
  glDeleteTextures(4, planarTextureHandles_.data());
  planarTextureHandles_ = {};
  texturesMade_ = false;
}

float AVGLRenderView::getAutoRotateAngle() {
  glTextureRotateAngle_ = glTextureRotateAngle_ < kRenderSpinnerSteps ? glTextureRotateAngle_ + 1 : 0;
  return static_cast<float>(glTextureRotateAngle_ * 3);
}

// --- images -----------------------------------------------------------

void AVGLRenderView::uploadTexture(const uint8_t* data, int width, int height, int index,
                                   unsigned format) {
  if (index < 0 || index > 3 || !texturesMade_) return;
  glBindTexture(GL_TEXTURE_2D, planarTextureHandles_[index]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // OpenGL ES 2 samples a texture whose sides are not powers of two only with edge clamping and a
  // filter without mipmaps; video sizes such as 640 by 480 need both.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The rows are packed without padding. With GL's default alignment of 4, a chroma row of 90
  // bytes would be read as 92 and the picture would slant.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // ES 2 wants the internal format equal to the data format. Null data still allocates the
  // texture, with undefined content.
  glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, data);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void AVGLRenderView::textureYUV(const uint8_t* data, int width, int height, int index) {
  uploadTexture(data, width, height, index, GL_LUMINANCE);
}

void AVGLRenderView::textureNV12(const uint8_t* data, int width, int height, int index) {
  // Two bytes per texel: the shader finds the first in the colour channels and the second in
  // alpha, which is how one texture carries interleaved U and V.
  uploadTexture(data, width, height, index, GL_LUMINANCE_ALPHA);
}

void AVGLRenderView::textureRGB(const uint8_t* data, int width, int height, int index) {
  uploadTexture(data, width, height, index, GL_RGBA);
}

void AVGLRenderView::setImage(const AVGLImage& image) {
  onlyDisplayBackGround_ = false;
  switch (image.viewStatus) {
    case kAVGLViewStatusRGBA:
      needDisplayLoading_ = false;
      textueDisplayType_ = 0;
      break;
    case kAVGLViewStatusLoading:
      // The display type stays as it was, so the last picture goes on being drawn beneath the
      // spinner.
      needDisplayLoading_ = true;
      break;
    case kAVGLViewStatusYUV:
      needDisplayLoading_ = false;
      textueDisplayType_ = 1;
      break;
    case kAVGLViewStatusBackground:
      onlyDisplayBackGround_ = true;
      break;
    default:
      break;
  }
  // Compared before image_ is overwritten below. Repeated frames of the same size and angle then
  // skip the geometry work.
  const bool changed = !hasImage_ || image_.width != image.width ||
                       image_.height != image.height || image_.angle != image.angle;
  if (needDisplayLoading_) {
    // Goes to texture 3 and returns before image_ is replaced, so the picture's textures and
    // geometry survive the loading state.
    const AVGLImage& loading = AVGLShareInstance::shareInstance().loadingImage();
    textureRGB(loading.data, loading.width, loading.height, 3);
    return;
  }
  image_ = image;
  hasImage_ = true;
  const int iw = image.width;
  const int ih = image.height;
  if (textueDisplayType_ == 1) {
    textureYUV(image.data, iw, ih, 0);
    // Plane offsets for 640 by 480: luma takes 307200 bytes, so U starts at 307200 and V at 384000
    // (five quarters of luma), each 320 by 240. With two planes, one 320 by 240 texture of byte
    // pairs starts at 307200. The cast keeps the product out of int.
    const size_t luma = static_cast<size_t>(iw) * ih;
    if (image.dataFormat == kAVGLDataFormatThreePlanes) {
      textureYUV(image.data ? image.data + luma : nullptr, iw / 2, ih / 2, 1);
      textureYUV(image.data ? image.data + luma * 5 / 4 : nullptr, iw / 2, ih / 2, 2);
    } else {
      textureNV12(image.data ? image.data + luma : nullptr, iw / 2, ih / 2, 1);
    }
  } else {
    textureRGB(image.data, iw, ih, 0);
  }
  // The bytes belong to the frame: keep the geometry only.
  image_.data = nullptr;
  if (changed) {
    updateTexCoord();
    updateVertexs();
  }
}

// --- geometry ---------------------------------------------------------

void AVGLRenderView::updateTexCoord() {
  // Works out tx and ty, the shares of the picture cut from each side in its own width and height;
  // 0 shows it whole. With any side zero there is no ratio to compute and the previous coordinates
  // stay.
  const double W = frame_.width(), H = frame_.height();
  const double iw = image_.width, ih = image_.height;
  if (W == 0 || H == 0 || iw == 0 || ih == 0) return;
  const float sr = renderScreenAspect();
  const double s64 = AVGLScaledLength(64), s80 = AVGLScaledLength(80),
               s120 = AVGLScaledLength(120);
  const bool full = image_.isFullScreenShow;
  double tx = 0, ty = 0;
  if (textueDisplayType_ == 0) {
    tx = ty = 0;
  } else if (!full && hasBlackEdge_) {
    tx = ty = 0;
  } else if (!hasBlackEdge_ && (!full || !enableCutting_)) {
    // Only a view exactly the small width is cropped here, to be filled without distortion. The
    // picture is taken as turned a quarter, its height along the view's width. In a 64 by 80 view,
    // 640 by 480 has 0.8 > 0.75, so tx = (1 - 1.25 * 0.75) / 2 = 0.03125: 20 of 640 columns go at
    // each end.
    if (W != s64) {
      tx = ty = 0;
    } else if (W / H <= ih / iw) {
      tx = 0;
      ty = (1 - (W / H) * iw / ih) / 2;
    } else {
      ty = 0;
      tx = (1 - (H / W) * ih / iw) / 2;
    }
  } else if (!hasBlackEdge_) {  // full-screen show, cutting on
    // Cuts the picture's height to the screen's aspect, again for a quarter turn. On a 320 by 480
    // screen, 640 by 480 gives ty = (1 - 0.667 * 1.333) / 2, about 0.056.
    ty = (1 - sr * iw / ih) / 2;
    if (isFloat_ && W != s64) {
      tx = (1 - s120 * sr / s80) / 2;
    } else if (W == s64) {
      tx = (1 - H * sr / W) / 2;
    } else {
      tx = 0;
    }
  } else if (static_cast<float>(sr * iw / ih) > 1.0f) {  // full-screen show, black edge
    // The picture is longer than the screen, so ty would be negative and the cut moves to its
    // width. On a 320 by 480 screen, 640 by 360 gives tx = (1 - 1.5 * 0.5625) / 2, about 0.078.
    const plat::ui::Rect b = plat::ui::Screen::mainScreen().bounds();
    const double k = isFloat_ ? s120 / s80 : b.height() / b.width();
    ty = 0;
    tx = (1 - k * ih / iw) / 2;
  } else {
    ty = (1 - sr * iw / ih) / 2;
    if (isFloat_) {
      tx = (1 - s120 * sr / s80) / 2;
    } else if (W == s80) {
      tx = (1 - H * sr / W) / 2;
    } else {
      tx = 0;
    }
  }
  const float ftx = static_cast<float>(tx), fty = static_cast<float>(ty);
  // The corners must stay in the same order as in updateVertexs, as each row holds position and
  // texture coordinate of one corner.
  vertexs_[0][3] = 1 - ftx, vertexs_[0][4] = fty;
  vertexs_[1][3] = 1 - ftx, vertexs_[1][4] = 1 - fty;
  vertexs_[2][3] = ftx, vertexs_[2][4] = 1 - fty;
  vertexs_[3][3] = ftx, vertexs_[3][4] = fty;
}

// Works out how far the picture reaches from the view's centre, in GL's range of -1 to 1: x = y =
// -1 covers the view, a smaller size leaves bars on both sides. Depends on frame, picture,
// floating state and the edge and cutting flags.
void AVGLRenderView::updateVertexs() {
  const double W = frame_.width(), H = frame_.height();
  const double iw = image_.width, ih = image_.height;
  const double s64 = AVGLScaledLength(64), s80 = AVGLScaledLength(80),
               s120 = AVGLScaledLength(120);
  double x = -1, y = -1;
  // A picture without a size has no aspect: it takes the whole view.
  const bool sized = iw != 0 && ih != 0 && H != 0;
  if (textueDisplayType_ == 0 || !sized) {
    x = y = -1;
  } else if (!image_.isFullScreenShow) {
    if (!hasBlackEdge_ && W <= s64) {
      x = y = -1;
    } else if (!hasBlackEdge_ && isFloat_) {
      x = -1;
      y = -(s80 / s120) * ih / iw;
    } else {
      x = -1;
      // Fits the width and leaves bars above and below: 640 by 480 in a 320 by 480 view gives
      // 0.667 * 0.75 = 0.5, so half the height. Pictures at least 1.5 times as tall as wide fill
      // the view instead.
      y = ih / iw >= 1.5 ? -1 : -(W / H) * ih / iw;
    }
  } else if (hasBlackEdge_ || enableCutting_) {
    x = y = -1;
  } else if (isFloat_) {
    x = -(s80 / s120) * iw / ih;
    y = -1;
  } else if (W <= s64) {
    x = y = -1;
  } else {
    // Fits a picture turned a quarter, whose width runs along the view's height: 640 by 480 in a
    // 320 by 480 view gives about 0.889, or 427 of the 480 points.
    x = -(W / H) * iw / ih;
    y = -1;
  }
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  vertexs_[0][0] = fx, vertexs_[0][1] = -fy;
  vertexs_[1][0] = fx, vertexs_[1][1] = fy;
  vertexs_[2][0] = -fx, vertexs_[2][1] = fy;
  vertexs_[3][0] = -fx, vertexs_[3][1] = -fy;
  for (Vertex& v : vertexs_) v[2] = 0;
}

void AVGLRenderView::updateLodingVertex() {
  const AVGLImage& loading = AVGLShareInstance::shareInstance().loadingImage();
  const double W = frame_.width(), H = frame_.height();
  // Places the loading picture at half its pixel size in the middle of the view. A picture 32 wide
  // in a view 64 wide gives e = 0.25: bounds 0.375 to 0.625 and a scale of 4, which stretches that
  // quarter over the whole texture.
  const float e = static_cast<float>(loading.width / W * 0.5);
  const float f = static_cast<float>(loading.height / H * 0.5);
  textureBoundMatrix_ = {(1 - e) / 2, (1 + e) / 2, (1 - f) / 2, (1 + f) / 2};
  textureScaleMatrix_ = {1 / e, 0, 0, 1 / f};
}

void AVGLRenderView::setFrame(const plat::ui::Rect& frame) {
  RenderAnimationState& st = renderAnimationState();
  // Inside a transaction frame_ stays as it is; the way to go and the target are stored for the
  // steps. If a frame animation is already running, checkAnimation adds the view to it and nothing
  // is registered.
  if (st.status == 1) {
    animationCoordDeviation_ = {frame.x() - frame_.x(), frame.y() - frame_.y(),
                                frame.width() - frame_.width(), frame.height() - frame_.height()};
    destinationFrame_ = frame;
    Ptr self = shared_from_this();
    if (checkAnimation(self, kAnimationFrame)) registerAnimation(self, kAnimationFrame);
    return;
  }
  frame_ = frame;
  updateLodingVertex();
  updateTexCoord();
  updateVertexs();
  updateNickFrame();
  // During a frame animation the label only follows the view; its full layout waits until the step
  // counter is back at 0.
  if (currentAnimationStep_ == 0) updateNickView();
}

void AVGLRenderView::setIsFloat(bool isFloat) {
  // Both the cut and the covered area depend on the floating state, so both are computed again.
  isFloat_ = isFloat;
  updateTexCoord();
  updateVertexs();
}

void AVGLRenderView::setHasBlackEdge(bool hasBlackEdge) {
  hasBlackEdge_ = hasBlackEdge;
  // A label hidden by hideNickName stays hidden, whatever the edge setting.
  if (isShowNickName_) nickView_->setHidden(hasBlackEdge);
}

// --- name label -------------------------------------------------------

void AVGLRenderView::showNikeName() {
  isShowNickName_ = true;
  nickView_->setHidden(false);
}

void AVGLRenderView::hideNickName() {
  isShowNickName_ = false;
  nickView_->setHidden(true);
}

void AVGLRenderView::setNickNameHidden(bool hidden) {
  if (isShowNickName_) nickView_->setHidden(hidden);
}

void AVGLRenderView::setNickName(const std::string& name) { nickView_->nickLabel()->setText(name); }

void AVGLRenderView::updateNickFrame() {
  const plat::ui::Font font = plat::ui::Font::systemFontOfSize(12);
  plat::ui::Label& label = *nickView_->nickLabel();
  label.setFont(font);
  // With a short side of 320, a name 20 wide gives 30 and one 60 wide is capped at 40. This
  // replaces the larger label frame that AVGLBaseView set when the view was added.
  const double w = AVGLScaledLength(
      std::min(font.widthOfText(label.text()) + AVGLScaledLength(10), AVGLScaledLength(40)));
  nickView_->setFrame(plat::ui::Rect(frame_.x() + 5, frame_.y() + 5, w, font.lineHeight()));
}

void AVGLRenderView::updateNickView() {
  updateNickFrame();
  const plat::ui::Font font = plat::ui::Font::systemFontOfSize(12);
  nickView_->backGroundView()->setImage(nullptr);
  nickView_->nickLabel()->setTextAlignment(plat::ui::TextAlignment::Left);
  const double w = nickView_->frame().width();
  nickView_->nickLabel()->setFrame(plat::ui::Rect(0, 0, w, font.lineHeight()));
  nickView_->backGroundView()->setFrame(nickView_->bounds());
}

// --- drawing ----------------------------------------------------------

void AVGLRenderView::applyRotationWithDegree(double degrees, int axis, int type) {
  // Writes uniforms of the shared program, so the last call before a draw counts, whichever view
  // made it. The type matters only for axis 2: 0 turns the picture, 1 turns the texture
  // coordinates for the spinner.
  AVGLShareInstance& sh = AVGLShareInstance::shareInstance();
  const float theta = static_cast<float>(degrees * 3.14159 / 180);
  const float c = std::cos(theta), s = std::sin(theta);
  static const GLfloat identity2[4] = {1, 0, 0, 1};
  if (axis == 2 && type == 0) {
    const GLfloat z[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    sh.setUniformMatrix2(AVGLShareInstance::kTextureRotateMatrix, identity2);
    sh.setUniformMatrix4(AVGLShareInstance::kRotateZMatrix, z);
  } else if (axis == 2) {
    textureRotateMatrix_ = {c, s, -s, c};
    sh.setUniformMatrix2(AVGLShareInstance::kTextureRotateMatrix, textureRotateMatrix_.data());
    sh.setUniformMatrix4(AVGLShareInstance::kRotateZMatrix, yRotateMatrix_.data());
  } else if (axis == 1) {
    // Only the cells that depend on the angle and the outer diagonal are written. At 180 degrees
    // the diagonal is about 1, -1, -1, 1; at 0 it is the identity.
    yRotateMatrix_[0] = 1, yRotateMatrix_[5] = c, yRotateMatrix_[6] = s;
    yRotateMatrix_[9] = -s, yRotateMatrix_[10] = c, yRotateMatrix_[15] = 1;
    sh.setUniformMatrix2(AVGLShareInstance::kTextureRotateMatrix, identity2);
    sh.setUniformMatrix4(AVGLShareInstance::kRotateYMatrix, yRotateMatrix_.data());
  } else if (axis == 0) {
    const GLfloat r[4] = {c, s, -s, c};
    const GLfloat x[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    sh.setUniformMatrix2(AVGLShareInstance::kTextureRotateMatrix, r);
    sh.setUniformMatrix4(AVGLShareInstance::kRotateXMatrix, x);
  }
}

void AVGLRenderView::setNeedMirrorReverse(bool mirror) {
  // The angle is kept in the view, so it is also the starting point of a later rotation animation.
  yRotateAngle_ = mirror ? 0 : 180;
  applyRotationWithDegree(yRotateAngle_, 1, 0);
}

void AVGLRenderView::setRotate(int degrees) {
  if (renderAnimationState().status == 1) {
    Ptr self = shared_from_this();
    if (checkAnimation(self, kAnimationRotate)) {
      // Within a transaction the number is the amount to turn by, spread over the steps; outside
      // one it is the angle itself. A view that joins a running rotation keeps its earlier amount.
      animationRotateDeviation_ = degrees;
      registerAnimation(self, kAnimationRotate);
    }
    return;
  }
  applyRotationWithDegree(degrees, 1, 0);
}

void AVGLRenderView::updateVBOWithDrawType(int type) {
  AVGLShareInstance& sh = AVGLShareInstance::shareInstance();
  static const GLfloat fullQuad[20] = {-1, 1, 0, 0, 0, -1, -1, 0, 0, 1,
                                       1, -1, 0, 1, 1, 1,  1,  0, 1, 0};
  const GLfloat* data = nullptr;
  if (type == 0) {
    // The four corners lie one after another as 20 floats, five per corner, and are copied in one
    // piece. An unknown type leaves the buffer untouched.
    data = vertexs_[0].data();
  } else if (type == 1 || type == 2) {
    data = fullQuad;
  } else {
    return;
  }
  glBindBuffer(GL_ARRAY_BUFFER, sh.vetexBuffer());
  glBufferData(GL_ARRAY_BUFFER, sizeof(GLfloat) * 20, data, GL_DYNAMIC_DRAW);
}

void AVGLRenderView::bindAndPointAttributes() {
  AVGLShareInstance& sh = AVGLShareInstance::shareInstance();
  // The attribute pointers take the array buffer bound at the time of the call; without one, GL
  // would read 0 and 12 as memory addresses.
  glBindBuffer(GL_ARRAY_BUFFER, sh.vetexBuffer());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sh.indexBuffer());
  const GLuint pos = sh.positionAttributeLocation(), tex = sh.texCoordAttributeLocation();
  // A corner is five 4-byte floats, hence the stride of 20: three for the position, then two
  // texture coordinates at byte 12.
  glVertexAttribPointer(pos, 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(0));
  glEnableVertexAttribArray(pos);
  glVertexAttribPointer(tex, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));
  glEnableVertexAttribArray(tex);
}

void AVGLRenderView::drawTexture() {
  AVGLShareInstance& sh = AVGLShareInstance::shareInstance();
  updateVBOWithDrawType(0);
  // The order of the rotations matters: this call resets the texture rotation to the identity, and
  // the call for axis 0 below sets it again, so that one has to come last.
  applyRotationWithDegree(image_.angle, 2, 0);
  bindAndPointAttributes();
  sh.setUniform1i(AVGLShareInstance::kDrawType, 0);
  sh.setUniform1i(AVGLShareInstance::kVertexDrawType, 0);
  sh.setUniformMatrix4(AVGLShareInstance::kRotateYMatrix, yRotateMatrix_.data());
  sh.setUniform1f(AVGLShareInstance::kLayerBoundsWidth, static_cast<GLfloat>(boundWidth_ / frame_.width()));
  applyRotationWithDegree(xRotateAngle_, 0, 0);
  const unsigned* samplers = sh.textureUniforms();
  if (textueDisplayType_ == 1) {
    const bool three = image_.dataFormat == kAVGLDataFormatThreePlanes;
    sh.setUniform1i(AVGLShareInstance::kDisplayType, 0);
    sh.setUniform1i(AVGLShareInstance::kYuvType, three ? 0 : 1);
    const int planes = three ? 3 : 2;
    for (int i = 0; i < planes; ++i) {
      // Plane i is bound to texture unit i, and its sampler is told that number. Two-plane
      // pictures leave unit 2 alone.
      glActiveTexture(GL_TEXTURE0 + i);
      glBindTexture(GL_TEXTURE_2D, planarTextureHandles_[i]);
      if (samplers != nullptr) sh.setUniform1i(static_cast<AVGLShareInstance::Uniform>(AVGLShareInstance::kSamplerY + i), i);
    }
  } else {
    sh.setUniform1i(AVGLShareInstance::kDisplayType, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, planarTextureHandles_[0]);
    if (samplers != nullptr) sh.setUniform1i(AVGLShareInstance::kSamplerY, 0);
  }
  sh.drawQuad();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void AVGLRenderView::drawBackground() {
  AVGLShareInstance& sh = AVGLShareInstance::shareInstance();
  updateVBOWithDrawType(1);
  applyRotationWithDegree(image_.angle, 2, 0);
  bindAndPointAttributes();
  sh.setUniform1i(AVGLShareInstance::kDrawType, 1);
  sh.setUniform1i(AVGLShareInstance::kVertexDrawType, 1);
  sh.setUniform1f(AVGLShareInstance::kLayerBoundsWidth, static_cast<GLfloat>(boundWidth_ / frame_.width()));
  sh.drawQuad();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void AVGLRenderView::drawLoading() {
  AVGLShareInstance& sh = AVGLShareInstance::shareInstance();
  updateVBOWithDrawType(2);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sh.indexBuffer());
  // Each draw moves the spinner on by 3 degrees, so its speed follows the drawing rate: at one
  // draw per 0.05 s a turn takes about 6 s.
  applyRotationWithDegree(getAutoRotateAngle(), 2, 1);
  bindAndPointAttributes();
  sh.setUniform1i(AVGLShareInstance::kDrawType, 0);
  sh.setUniform1i(AVGLShareInstance::kVertexDrawType, 1);
  sh.setUniform1i(AVGLShareInstance::kDisplayType, 2);
  sh.setUniformMatrix2(AVGLShareInstance::kTextureScaleMatrix, textureScaleMatrix_.data());
  sh.setUniformMatrix2(AVGLShareInstance::kTextureBoundsMatrix, textureBoundMatrix_.data());
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, planarTextureHandles_[3]);
  if (sh.textureUniforms() != nullptr) sh.setUniform1i(AVGLShareInstance::kSamplerA, 3);
  // Lets the picture show through the transparent parts of the spinner. Blending is switched off
  // again so that the next view's passes overwrite what lies below.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  sh.drawQuad();
  glDisable(GL_BLEND);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void AVGLRenderView::drawFrame() {
  lastDrawnPasses_.clear();
  if (isDisplayBlocked_ || isDisplayStoped_) return;
  // Without the shared context nothing can be drawn.
  if (!AVGLShareInstance::shareInstance().makeCurrent() || !texturesMade_) return;
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  const double s = plat::ui::Screen::mainScreen().scale();
  const double longer = std::max(screen.width(), screen.height());
  // GL counts from the bottom left in pixels, frames from the top left in points. On a 320 by 480
  // screen at scale 2, a 64 by 80 frame at (10, 20) gives x 40 / 2 = 20 and y 2 * (480 - 80 - 20)
  // = 760, sized 128 by 160.
  glViewport(static_cast<GLint>(s * frame_.x()),
             static_cast<GLint>(s * (longer - frame_.height() - frame_.y())),
             static_cast<GLsizei>(s * frame_.width()), static_cast<GLsizei>(s * frame_.height()));
  if (onlyDisplayBackGround_) {
    drawBackground();
    lastDrawnPasses_ = "background";
    return;
  }
  // A YUV picture may leave bars, so the background is drawn over the whole viewport first.
  if (textueDisplayType_ == 1) {
    drawBackground();
    drawTexture();
    lastDrawnPasses_ = "background picture";
  } else {
    drawTexture();
    lastDrawnPasses_ = "picture";
  }
  const double W = frame_.width();
  // The spinner shows only in views of exactly these two scaled widths; others keep the bare
  // picture.
  if (needDisplayLoading_ && (W == AVGLScaledLength(64) || W == AVGLScaledLength(80))) {
    drawLoading();
    lastDrawnPasses_ += " loading";
  }
}

// --- animation transaction --------------------------------------------

void AVGLRenderView::beginAnimations(const std::string& animationID, void* context) {
  (void)context;
  plat::ConsoleLog::log(plat::text::format(kRenderAnimationIdLog, animationID.c_str()));
  RenderAnimationState& st = renderAnimationState();
  // Cleared here because resetAnimation leaves it alone; an empty transaction then commits without
  // starting a timer.
  st.newAnimation = false;
  st.status = 1;
}

void AVGLRenderView::setAnimationDuration(double seconds) { renderAnimationState().duration = seconds; }
void AVGLRenderView::setAnimationCurve(int curve) { renderAnimationState().curve = curve; }
void AVGLRenderView::setAnimationDelegate(std::weak_ptr<void> delegate) {
  renderAnimationState().delegate = std::move(delegate);
  renderAnimationState().hasDelegate = true;
}
void AVGLRenderView::setAnimationDidStopSelector(std::function<void()> selector) {
  renderAnimationState().stopSelector = std::move(selector);
}
void AVGLRenderView::setAnimationBaseView(std::shared_ptr<AVGLBaseView> baseView) {
  renderAnimationState().baseView = std::move(baseView);
}

bool AVGLRenderView::isAnimating() { return !renderAnimationState().running.empty(); }
int AVGLRenderView::getAnimationStatus() { return renderAnimationState().status; }

// Tells the caller whether to register the view for a new animation. If one of the type is
// running, the view joins its listeners once, takes over its step count, and the running animation
// gets this transaction's delegate and stop selector in place of its own.
bool AVGLRenderView::checkAnimation(const Ptr& view, int animationType) {
  RenderAnimationState& st = renderAnimationState();
  st.key = std::to_string(animationType);
  auto it = st.running.find(st.key);
  if (it == st.running.end()) {
    st.newAnimation = true;
    return true;
  }
  AVGLAnimationObject& running = *it->second;
  if (std::find(running.animationListener.begin(), running.animationListener.end(), view) ==
      running.animationListener.end()) {
    running.animationListener.push_back(view);
  }
  running.animationDelegate = st.delegate;
  running.animationStopSelector = st.stopSelector;
  view->currentAnimationStep_ = running.animationSetp;
  return false;
}

void AVGLRenderView::registerAnimation(const Ptr& view, int animationType) {
  RenderAnimationState& st = renderAnimationState();
  if (st.status == 0) return;
  // The view is queued here and handed to the new animation by commit.
  st.pending.push_back(view);
  st.type = animationType;
}

void AVGLRenderView::removeAnimation(const AVGLRenderView* view, int animationType) {
  RenderAnimationState& st = renderAnimationState();
  auto it = st.running.find(std::to_string(animationType));
  if (it == st.running.end()) return;
  auto& l = it->second->animationListener;
  // The animation itself runs on for its other listeners, or to its end without any.
  l.erase(std::remove_if(l.begin(), l.end(), [view](const Ptr& p) { return p.get() == view; }),
          l.end());
}

void AVGLRenderView::commitAnimations() {
  RenderAnimationState& st = renderAnimationState();
  if (st.status != 1) return;
  if (st.newAnimation) {
    st.status = 2;
    auto obj = std::make_shared<AVGLAnimationObject>();
    obj->animationDuration = st.duration;
    obj->animationCurve = st.curve;
    obj->animationDelegate = st.delegate;
    obj->animationStopSelector = st.stopSelector;
    obj->animationType = st.type;
    obj->animationListener = st.pending;
    obj->animationKey = st.key;
    obj->animationBaseView = st.baseView;
    const std::string key = st.key;
    // The callback holds the key and not the object, which owns the timer; a tick after removal
    // finds no entry and returns. A duration of 0.3 s ticks every 15 ms and ends on the 21st tick,
    // after 0.315 s.
    obj->animationTimer = plat::Timer(plat::seconds(st.duration / kRenderAnimationSteps), true,
                                      [key] { AVGLRenderView::onRenderTimer(key); });
    st.running[key] = obj;
  }
  resetAnimation();
}

// Clears the pending transaction only. Running animations have their own copies of these values
// and go on.
void AVGLRenderView::resetAnimation() {
  RenderAnimationState& st = renderAnimationState();
  st.pending.clear();
  st.baseView.reset();
  st.key.clear();
  st.curve = 1;
  st.delegate.reset();
  st.hasDelegate = false;
  st.stopSelector = nullptr;
  st.status = 0;
  st.duration = 0;
}

// Stops at once: views stay where the last step left them, and neither the end handling nor a stop
// selector runs.
void AVGLRenderView::removeAllAnimation() {
  RenderAnimationState& st = renderAnimationState();
  for (auto& [key, obj] : st.running) {
    obj->animationTimer.invalidate();
    obj->animationListener.clear();
    obj->animationBaseView.reset();
  }
  st.running.clear();
  st.pending.clear();
  resetAnimation();
}

double AVGLRenderView::getStepLengthAtIndex(int step, int animationType) {
  RenderAnimationState& st = renderAnimationState();
  auto it = st.running.find(std::to_string(animationType));
  const int curve = it == st.running.end() ? 1 : it->second->animationCurve;
  if (curve != 0) return 1.0 / kRenderAnimationSteps;
  // The shares grow to the middle and shrink again: 20/1540 for step 1, 110/1540 for steps 10 and
  // 11, 20/1540 for step 20. The sum of step * (21 - step) over 1 to 20 is 1540, so together they
  // make 1.
  return static_cast<double>(step) * (21 - step) / 1540.0;
}

void AVGLRenderView::onRenderTimer(const std::string& key) {
  RenderAnimationState& st = renderAnimationState();
  auto it = st.running.find(key);
  if (it == st.running.end()) return;
  // A reference of its own keeps the object alive past the erase at the end.
  std::shared_ptr<AVGLAnimationObject> obj = it->second;
  obj->animationSetp += 1;
  const int step = obj->animationSetp;
  if (step <= kRenderAnimationSteps) {
    // Drawn before the step is applied, so this shows the positions the previous step reached.
    if (obj->animationBaseView) obj->animationBaseView->flushFrame();
    // A copy, because a listener may be removed from the list while the loop runs.
    const std::vector<Ptr> listeners = obj->animationListener;
    for (const Ptr& v : listeners) v->animationAtStepIndex(step, obj->animationType);
    return;
  }
  const std::vector<Ptr> listeners = obj->animationListener;
  for (const Ptr& v : listeners) v->animationEndWithAnimationType(obj->animationType);
  if (obj->animationStopSelector && obj->animationDelegate.lock()) {
    std::weak_ptr<void> delegate = obj->animationDelegate;
    std::function<void()> selector = obj->animationStopSelector;
    // Posted instead of called, so the selector runs after this animation has left the running map
    // and can start a new one of the same type. The delegate is tested again, as it may be gone by
    // then.
    plat::MainLoop::main().postDelayed(plat::Duration(0), [delegate, selector] {
      if (delegate.lock()) selector();
    });
  }
  obj->animationDelegate.reset();
  obj->animationStopSelector = nullptr;
  obj->animationTimer.invalidate();
  obj->animationListener.clear();
  obj->animationBaseView.reset();
  st.running.erase(key);
}

void AVGLRenderView::animationAtStepIndex(int step, int animationType) {
  const double length = getStepLengthAtIndex(step, animationType);
  currentAnimationStep_ = step;
  if (animationType == kAnimationRotate) {
    // Adds this step's share to the current angle: a turn by 180 at even speed adds 9 degrees per
    // step.
    yRotateAngle_ += length * animationRotateDeviation_;
    if (yRotateAngle_ == 360) yRotateAngle_ = 0;
    applyRotationWithDegree(yRotateAngle_, 1, 0);
  } else if (animationType == kAnimationFrame) {
    const auto& d = animationCoordDeviation_;
    // The full distance stays fixed while frame_ moves by shares of it: from width 320 to 64 at
    // even speed, each step takes off 12.8. With no transaction open, setFrame applies the frame
    // directly.
    setFrame(plat::ui::Rect(frame_.x() + length * d[0], frame_.y() + length * d[1],
                            frame_.width() + length * d[2], frame_.height() + length * d[3]));
    updateTexCoord();
  }
}

void AVGLRenderView::animationEndWithAnimationType(int animationType) {
  // Reset before setFrame below, which lays out the label fully only at step 0.
  currentAnimationStep_ = 0;
  if (animationType != kAnimationFrame) return;
  // Sets the exact target. Summed fractions could miss it slightly, and a view that joined late
  // has not covered the whole way; the width tests by == need the precise value.
  setFrame(destinationFrame_);
  updateNickView();
  if (!hasBlackEdge_) {
    std::shared_ptr<AVGLRenderViewDelegate> d = delegate_.lock();
    const double W = frame_.width(), s64 = AVGLScaledLength(64);
    const bool panel = d && d->isControllPanelShow();
    // Small names are asked for when a small view is unblocked or the control panel shows, when a
    // view of another width ends without the panel, or when the view floats. The name must be
    // switched on and the delegate alive; a missing delegate counts as no panel.
    if (((W == s64 && (!isDisplayBlocked_ || panel)) || (W != s64 && !panel) || isFloat_) &&
        isShowNickName_ && d) {
      d->showAllSmallNickName();
    }
  }
  updateTexCoord();
}
