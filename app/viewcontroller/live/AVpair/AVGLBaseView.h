// AVGLBaseView: the view that hosts the OpenGL ES drawing of a video
// screen. It owns the drawable layer's render buffer and frame buffer and
// the render views kept under text keys in a drawing order ("master" for
// the own camera, identifier plus source type for remote pictures). A
// repeating 0.05 s timer clears the drawing, lets every render view draw
// into its rectangle and presents the result into the view's layer. The
// order is also the drawing's lock (a recursive monitor), held while
// drawing, removing, bringing to front and switching the floating state.
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/viewcontroller/live/AVpair/AVGLRenderView.h"
#include "platform/MainLoop.h"
#include "platform/ui/View.h"

// Told when the first render view is added and the last removed, and asked
// for the names shown in the name labels.
class AVGLBaseViewDelegate {
 public:
  virtual ~AVGLBaseViewDelegate() = default;
  virtual void onGlViewNewAdded() {}
  virtual void onGlViewAllRemoved() {}
  virtual std::string getNickName(const std::string& key) = 0;
};

class AVGLBaseView : public plat::ui::View {
 public:
  explicit AVGLBaseView(const plat::ui::Rect& frame = plat::ui::Rect());
  ~AVGLBaseView() override;

  // Builds the shared context and program, the render buffer with the
  // layer's storage and the frame buffer; clears to opaque black.
  void initOpenGL();
  void startDisplay();
  void stopDisplay();
  bool isDisplay() const { return !stopDisplay_; }
  // One drawing tick (the timer's).
  void display();
  // A tick at once while the timer exists.
  void flushFrame();

  void addSubview(const AVGLRenderView::Ptr& view, const std::string& key);
  using plat::ui::View::addSubview;
  void removeSubviewForKey(const std::string& key);
  AVGLRenderView::Ptr getSubviewForKey(const std::string& key) const;
  // The old key must be present.
  void changeSubviewForKey(const std::string& oldKey, const std::string& newKey);
  void bringSubviewToFront(const std::string& key);
  bool hasSmallView() const { return subViews_.size() > 1; }
  void setHasBlackEdge(bool hasBlackEdge);
  void setCuttingEnable(bool enable);
  void blockImageForKey(const std::string& key);
  void switchToFloatState();
  void switchToFullState();
  // The first key after the bottom one whose render view's frame holds the
  // point; none otherwise.
  std::optional<std::string> smallViewsHittest(plat::ui::Point point) const;
  void setBackGroundTransparent(bool transparent);
  void destroyOpenGL();

  std::weak_ptr<AVGLBaseViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<AVGLBaseViewDelegate> d) { delegate_ = std::move(d); }

  const std::vector<std::string>& subViewsKey() const { return subViewsKey_; }
  // Render views drawn by the last tick, in order (a key twice: twice).
  size_t lastTickDrawCount() const { return lastTickDrawCount_; }
  unsigned renderBuffer() const { return renderBuffer_; }
  unsigned frameBuffer() const { return frameBuffer_; }

 private:
  void addNickName(const AVGLRenderView::Ptr& view, const std::string& key);

  std::map<std::string, AVGLRenderView::Ptr> subViews_;
  std::vector<std::string> subViewsKey_;
  mutable std::recursive_mutex subViewsKeyLock_;
  plat::Timer timer_;
  bool hasTimer_ = false;
  bool stopDisplay_ = true;
  bool layerOpaque_ = false;
  unsigned renderBuffer_ = 0;
  unsigned frameBuffer_ = 0;
  size_t lastTickDrawCount_ = 0;
  std::weak_ptr<AVGLBaseViewDelegate> delegate_;
};
