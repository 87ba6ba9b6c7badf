/*
 * Hosts the drawing surface of a video screen and runs its redraw loop. Render views sit in a map
 * by key while a separate key list gives their drawing order, so a change to one usually needs the
 * matching change to the other. initOpenGL has to run before startDisplay, because the ticks draw
 * into the buffers it makes; a tick clears, draws the listed views from bottom to top and
 * presents. The name labels are ordinary subviews of this view and take no part in the GL drawing.
 */
#include "app/viewcontroller/live/AVpair/AVGLBaseView.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "app/viewcontroller/live/AVpair/AVGLShareInstance.h"
#include "platform/gl/GLContext.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

// The drawing timer's interval: the 32-bit float 0.05 s.
constexpr float kBaseViewTickSeconds = 0.05f;

}  // namespace

AVGLBaseView::AVGLBaseView(const plat::ui::Rect& frame) : plat::ui::View(frame) {
  setBackgroundColor(plat::ui::Color::clearColor());
  setClipsToBounds(true);
}

// The timer's callback holds a plain pointer to this view, so the timer is cancelled before
// anything else goes.
AVGLBaseView::~AVGLBaseView() {
  timer_.invalidate();
  AVGLShareInstance::shareInstance().freeLoadingImagePixels();
  subViews_.clear();
  subViewsKey_.clear();
}

void AVGLBaseView::initOpenGL() {
  AVGLShareInstance& share = AVGLShareInstance::shareInstance();
  // The shared instance comes first, as the gl calls below need its context. The render buffer
  // must be bound before the layer gives it storage, and the frame buffer then takes it as its
  // colour attachment.
  share.initOpenGL();
  layerOpaque_ = true;
  setOpaque(true);
  glGenRenderbuffers(1, &renderBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, renderBuffer_);
  share.context()->renderbufferStorageFromLayer(layerHandle(),
                                                plat::ui::Screen::mainScreen().scale());
  glGenFramebuffers(1, &frameBuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderBuffer_);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

void AVGLBaseView::startDisplay() {
  // A second start cancels the running timer first, so that one view does not tick twice per
  // interval.
  if (hasTimer_) stopDisplay();
  stopDisplay_ = false;
  // The main loop's timers fire in every mode, scrolling included.
  timer_ = plat::Timer(plat::seconds(static_cast<double>(kBaseViewTickSeconds)), true,
                       [this] { display(); });
  hasTimer_ = true;
}

void AVGLBaseView::stopDisplay() {
  stopDisplay_ = true;
  timer_.invalidate();
  hasTimer_ = false;
}

void AVGLBaseView::display() {
  // Zeroed before the early returns, so a tick that draws nothing reports 0 and not the count of
  // the tick before.
  lastTickDrawCount_ = 0;
  if (stopDisplay_) return;
  AVGLShareInstance& share = AVGLShareInstance::shareInstance();
  if (!share.makeCurrent()) return;
  // Bindings belong to the context, which is shared, so this view binds its own pair again on each
  // tick.
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, renderBuffer_);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  {
    std::lock_guard<std::recursive_mutex> lock(subViewsKeyLock_);
    // A view may leave during its own draw; walk a copy of the order.
    const std::vector<std::string> order = subViewsKey_;
    for (const std::string& key : order) {
      auto it = subViews_.find(key);
      // A key whose view has gone since the copy was taken is skipped and not counted.
      if (it == subViews_.end()) continue;
      it->second->drawFrame();
      ++lastTickDrawCount_;
    }
  }
  share.context()->presentRenderbuffer(layerOpaque_);
}

// The animation timer of AVGLRenderView calls this before a step, so that movement shows sooner
// than the next regular tick. After stopDisplay it does nothing.
void AVGLBaseView::flushFrame() {
  if (hasTimer_) display();
}

void AVGLBaseView::addSubview(const AVGLRenderView::Ptr& view, const std::string& key) {
  if (!view) return;
  // The delegate hears of the first view before it is stored, so getSubviewForKey does not find it
  // yet from inside that callback.
  if (subViewsKey_.empty()) {
    if (auto d = delegate_.lock()) d->onGlViewNewAdded();
  }
  subViews_[key] = view;
  subViewsKey_.push_back(key);
  addNickName(view, key);
}

void AVGLBaseView::addNickName(const AVGLRenderView::Ptr& view, const std::string& key) {
  std::string name;
  // The name is asked for by the part of the key before the first '+': "anna+1" asks for "anna".
  // Without a '+', find gives npos and substr returns the whole key, so "master" stays as it is.
  if (auto d = delegate_.lock()) name = d->getNickName(key.substr(0, key.find('+')));
  const plat::ui::Rect v = view->frame();
  const std::shared_ptr<AVGLNickView>& n = view->nickView();
  plat::ui::Label& label = *n->nickLabel();
  label.setTextColor(plat::ui::Color::whiteColor());
  label.setLineBreakMode(plat::ui::LineBreakMode::TruncatingTail);
  label.setShadowOffset(plat::ui::Size{0.5, 0.5});
  label.setShadowColor(plat::ui::Color::grayColor());
  label.setBackgroundColor(plat::ui::Color::clearColor());
  n->setBackgroundColor(plat::ui::Color::clearColor());
  label.setText(name);
  View::addSubview(n);
  if (v.width() >= AVGLScaledLength(64)) {
    n->backGroundView()->setImage(nullptr);
    const plat::ui::Font font = plat::ui::Font::systemFontOfSize(14);
    label.setFont(font);
    label.setTextAlignment(plat::ui::TextAlignment::Center);
    // With a short side of 320 the scaling changes nothing: a name 50 wide gives 80 and a label of
    // 60, while a name 100 wide is capped at 110 with a label of 90 and loses its tail.
    const double w = AVGLScaledLength(
        std::min(font.widthOfText(name) + AVGLScaledLength(30), AVGLScaledLength(110)));
    n->setFrame(plat::ui::Rect(v.x() + 5, v.y() + 25, w, AVGLScaledLength(30)));
    n->backGroundView()->setFrame(n->bounds());
    label.setFrame(plat::ui::Rect(10, 0, w - AVGLScaledLength(20), AVGLScaledLength(30)));
  } else {
    // A view this small gets no room for its name.
    n->setFrame(plat::ui::Rect(v.x(), v.y(), 0, 0));
    n->backGroundView()->setFrame(plat::ui::Rect());
    label.setFrame(plat::ui::Rect());
  }
}

void AVGLBaseView::removeSubviewForKey(const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(subViewsKeyLock_);
  auto it = subViews_.find(key);
  if (it != subViews_.end()) {
    AVGLRenderView::Ptr view = it->second;
    // Running animations hold their listeners strongly, so the view is taken out of both kinds;
    // otherwise it would live on and keep moving until they end.
    AVGLRenderView::removeAnimation(view.get(), AVGLRenderView::kAnimationFrame);
    AVGLRenderView::removeAnimation(view.get(), AVGLRenderView::kAnimationRotate);
    view->setDelegate({});
    view->nickView()->removeFromSuperview();
    subViews_.erase(it);
  }
  auto last = std::find(subViewsKey_.rbegin(), subViewsKey_.rend(), key);
  // Drops the last entry of the key. A reverse iterator's base() points one element past it, hence
  // the std::next. From a, b, a this leaves a, b.
  if (last != subViewsKey_.rend()) subViewsKey_.erase(std::next(last).base());
  if (subViewsKey_.empty()) {
    if (auto d = delegate_.lock()) d->onGlViewAllRemoved();
  }
}

AVGLRenderView::Ptr AVGLBaseView::getSubviewForKey(const std::string& key) const {
  auto it = subViews_.find(key);
  return it == subViews_.end() ? nullptr : it->second;
}

void AVGLBaseView::changeSubviewForKey(const std::string& oldKey, const std::string& newKey) {
  auto it = subViews_.find(oldKey);
  if (it == subViews_.end()) return;
  AVGLRenderView::Ptr view = it->second;
  // The new key takes the old one's place in the order, so the view keeps its depth. A view
  // already stored under the new key is replaced.
  std::replace(subViewsKey_.begin(), subViewsKey_.end(), oldKey, newKey);
  subViews_.erase(it);
  subViews_[newKey] = view;
}

void AVGLBaseView::bringSubviewToFront(const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(subViewsKeyLock_);
  auto last = std::find(subViewsKey_.rbegin(), subViewsKey_.rend(), key);
  if (last == subViewsKey_.rend()) return;
  // The end of the order is drawn last and so lies on top. The views themselves are not touched.
  subViewsKey_.erase(std::next(last).base());
  subViewsKey_.push_back(key);
}

void AVGLBaseView::setHasBlackEdge(bool hasBlackEdge) {
  for (auto& [key, view] : subViews_) view->setHasBlackEdge(hasBlackEdge);
}

void AVGLBaseView::setCuttingEnable(bool enable) {
  for (auto& [key, view] : subViews_) view->setCuttingEnable(enable);
}

void AVGLBaseView::blockImageForKey(const std::string& key) {
  // At most one view is blocked after this call, since the others are unblocked by the same pass.
  // A key that matches no view unblocks them all.
  for (auto& [k, view] : subViews_) view->setDisplayBlock(k == key);
}

void AVGLBaseView::switchToFloatState() {
  std::lock_guard<std::recursive_mutex> lock(subViewsKeyLock_);
  for (auto& [key, view] : subViews_) view->setIsFloat(true);
}

void AVGLBaseView::switchToFullState() {
  std::lock_guard<std::recursive_mutex> lock(subViewsKeyLock_);
  for (auto& [key, view] : subViews_) view->setIsFloat(false);
}

std::optional<std::string> AVGLBaseView::smallViewsHittest(plat::ui::Point point) const {
  // Index 0 is the bottom picture and is left out. Where small views overlap, the one earlier in
  // the drawing order wins.
  for (size_t i = 1; i < subViewsKey_.size(); ++i) {
    AVGLRenderView::Ptr view = getSubviewForKey(subViewsKey_[i]);
    if (view && view->frame().contains(point)) return subViewsKey_[i];
  }
  return std::nullopt;
}

void AVGLBaseView::setBackGroundTransparent(bool transparent) {
  layerOpaque_ = !transparent;
  setOpaque(!transparent);
}

void AVGLBaseView::destroyOpenGL() {
  AVGLShareInstance& share = AVGLShareInstance::shareInstance();
  // GL deletes names in the current context, so it is made current first. The render views delete
  // their textures before the shared instance is given up.
  share.makeCurrent();
  glDeleteFramebuffers(1, &frameBuffer_);
  glDeleteRenderbuffers(1, &renderBuffer_);
  frameBuffer_ = renderBuffer_ = 0;
  for (auto& [key, view] : subViews_) view->destroyOpenGL();
  share.destroyOpenGL();
}
