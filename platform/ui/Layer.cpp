/*
 * Keeps a tree of drawn surfaces whose model values stay untouched by animations; what shows is
 * computed from the clock whenever it is asked for. Adding an animation stores a copy with its
 * start time and, if it is finite, a timer that ends it. Ending by timer and removal both go
 * through stopRunning, which tells the delegate and the completion. Rendering reads the
 * presentation values, which fall back to the model. A superlayer owns its sublayers, while their
 * raw pointer back must be cleared whenever the link ends.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

#include "platform/MainLoop.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayerAnimation.h"

namespace plat::ui {

namespace {
double nowSeconds() { return toSeconds(Clock::current().monotonicNow()); }
bool isRotation(const std::string& k) { return k == kKeyPathRotation || k == kKeyPathRotationZ; }
}  // namespace

Layer::Ptr Layer::layer() { return std::make_shared<Layer>(); }

Layer::~Layer() {
  for (auto& [key, running] : animations_) {
    if (running.timer) MainLoop::main().cancel(running.timer);
  }
  // Sublayers may live on through other references, so their pointer to this layer must not stay
  // behind.
  for (auto& sub : sublayers_) sub->superlayer_ = nullptr;
}

Rect Layer::frame() const {
  // position_ is the centre, so the transform works around the middle. With no transform, bounds
  // of 100 x 40 at position (60, 30) give the frame (10, 10, 100, 40).
  const Rect local(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width,
                   bounds_.size.height);
  return transform_.applyToRect(local).offsetBy(position_.x, position_.y);
}

void Layer::setFrame(const Rect& f) {
  // Only the bounds' size and the position change; the bounds' origin and the transform stay.
  const Rect r = f.standardized();
  DrawnChanges::assign(bounds_.size, r.size, this);
  DrawnChanges::assign(position_, r.center(), this);
}

void Layer::addSublayer(const Ptr& layer) { insertSublayerAtIndex(layer, sublayers_.size()); }

void Layer::insertSublayerAtIndex(const Ptr& layer, size_t index) {
  if (!layer || layer.get() == this) return;
  Ptr keep = layer;
  layer->removeFromSuperlayer();
  // Clamped after the removal, because a move within the same superlayer has just shortened the
  // list: with three sublayers, index 3 becomes 2.
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
  layer->superlayer_ = this;
  DrawnChanges::note(this);
}

void Layer::removeFromSuperlayer() {
  Layer* parent = superlayer_;
  if (!parent) return;
  // Cleared before the erase, which may drop the last reference and destroy this layer; after it
  // only the local `parent` is used.
  superlayer_ = nullptr;
  auto& subs = parent->sublayers_;
  subs.erase(std::remove_if(subs.begin(), subs.end(), [this](const Ptr& p) { return p.get() == this; }),
             subs.end());
  DrawnChanges::note(parent);
}

// ---- Animations ----

Layer::Running* Layer::findRunning(const std::string& key) {
  for (auto& [k, running] : animations_) {
    if (k == key) return &running;
  }
  return nullptr;
}

void Layer::addAnimation(const std::shared_ptr<LayerAnimation>& animation, const std::string& key) {
  if (!animation) return;
  const std::string k = key.empty() ? "animation-" + std::to_string(nextAnimationKey_++) : key;
  // The replaced animation stops, and its delegate hears so, before the new one is stored.
  removeAnimationForKey(k);
  Running running;
  running.animation = animation->copy();
  running.begin = Clock::current().monotonicNow();
  const double total = running.animation->beginTimeOffset + running.animation->activeDuration();
  // An endless animation gets no timer and runs until it is removed. An offset of 0.5 s and an
  // active duration of 2 s set the timer to 2.5 s.
  if (std::isfinite(total)) {
    std::weak_ptr<Layer> weak = weak_from_this();
    running.timer = MainLoop::main().postDelayed(seconds(std::max(0.0, total)), [weak, k] {
      if (auto self = weak.lock()) self->finishAnimation(k, true);
    });
  }
  animations_.emplace_back(k, running);
  DrawnChanges::note(this);
  auto anim = running.animation;
  // Called last, so a delegate that removes the animation right here finds it in the list.
  if (auto d = anim->delegate.lock()) d->animationDidStart(*anim);
}

std::shared_ptr<LayerAnimation> Layer::animationForKey(const std::string& key) const {
  for (const auto& [k, running] : animations_) {
    if (k == key) return running.animation;
  }
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& [k, running] : animations_) keys.push_back(k);
  return keys;
}

bool Layer::isAnimatingToAnEnd() const {
  // A finite animation keeps the timer that ends it until it has ended.
  return std::any_of(animations_.begin(), animations_.end(),
                     [](const auto& keyed) { return keyed.second.timer != 0 && !keyed.second.stopped; });
}

void Layer::stopRunning(Running& running, bool finished) {
  // Keeps the delegate and completion from being told twice, for instance when an animation that
  // finished but was kept is removed later.
  if (running.stopped) return;
  running.stopped = true;
  // What shows goes back to the model value.
  DrawnChanges::note(this);
  if (running.timer) MainLoop::main().cancel(running.timer);
  running.timer = 0;
  auto anim = running.animation;
  if (auto d = anim->delegate.lock()) d->animationDidStop(*anim, finished);
  if (anim->completion) anim->completion(finished);
}

void Layer::finishAnimation(const std::string& key, bool finished) {
  for (auto it = animations_.begin(); it != animations_.end(); ++it) {
    if (it->first != key) continue;
    Running running = it->second;
    // The stored entry is marked before the callbacks run, as they may change the list. If it is
    // kept, it can still fill forward; the copy, not yet marked, carries the news to stopRunning.
    it->second.stopped = true;
    it->second.timer = 0;
    if (running.animation->removedOnCompletion) animations_.erase(it);
    running.timer = 0;
    stopRunning(running, finished);
    return;
  }
}

void Layer::removeAnimationForKey(const std::string& key) {
  for (auto it = animations_.begin(); it != animations_.end(); ++it) {
    if (it->first != key) continue;
    Running running = it->second;
    // Erased before the callbacks, so they can add a new animation under the same key.
    animations_.erase(it);
    stopRunning(running, false);
    return;
  }
}

void Layer::removeAllAnimations() {
  // Moved out first, so animations added by the callbacks go into a fresh list and are not stopped
  // by this loop.
  auto all = std::move(animations_);
  animations_.clear();
  for (auto& [k, running] : all) stopRunning(running, false);
}

double Layer::modelValue(const std::string& keyPath) const {
  // Rotation and scale are both read from the transform's first two entries: a = 0 and b = 2 give
  // a quarter turn and a scale of 2. Key paths not known here give 0.
  if (isRotation(keyPath)) return std::atan2(transform_.b, transform_.a);
  if (keyPath == kKeyPathScale) return std::sqrt(transform_.a * transform_.a + transform_.b * transform_.b);
  if (keyPath == kKeyPathOpacity) return opacity_;
  if (keyPath == kKeyPathTranslationX) return transform_.tx;
  return 0;
}

double Layer::presentationValue(const std::string& keyPath) const {
  const double now = nowSeconds();
  // Newest first; an animation that shows nothing at this moment is passed over, so an older one
  // or the model comes through. With an offset of 1 s and an active duration of 2 s, 0.4 s after
  // adding, elapsed is -0.6 and only a backward fill shows; after 3.5 s it is 2.5 and only a
  // forward fill does.
  for (auto it = animations_.rbegin(); it != animations_.rend(); ++it) {
    const Running& r = it->second;
    const LayerAnimation& a = *r.animation;
    const bool same = a.keyPath == keyPath || (isRotation(a.keyPath) && isRotation(keyPath));
    if (!same) continue;
    const double elapsed = now - toSeconds(r.begin) - a.beginTimeOffset;
    const bool fillsForward = a.fillMode == FillMode::Forwards || a.fillMode == FillMode::Both;
    const bool fillsBackward = a.fillMode == FillMode::Backwards || a.fillMode == FillMode::Both;
    if (elapsed < 0) {
      if (fillsBackward) return a.valueAt(0);
      continue;
    }
    // The time is checked too, since the timer may fire later than the exact end.
    if (r.stopped || elapsed >= a.activeDuration()) {
      if (fillsForward) return a.valueAt(a.activeDuration());
      continue;
    }
    return a.valueAt(elapsed);
  }
  return modelValue(keyPath);
}

AffineTransform Layer::presentationTransform() const {
  bool animated = false;
  bool moved = false;
  for (const auto& [k, r] : animations_) {
    const std::string& path = r.animation->keyPath;
    if (isRotation(path) || path == kKeyPathScale) animated = true;
    if (path == kKeyPathTranslationX) moved = true;
  }
  if (!animated && !moved) return transform_;
  AffineTransform t = transform_;
  if (animated) {
    const double s = presentationValue(kKeyPathScale);
    const double r = presentationValue(kKeyPathRotation);
    // Rebuilt from one uniform scale and one angle, either of which comes from the model if it is
    // not animated. The translation is put back afterwards.
    t = AffineTransform::makeScale(s, s).concat(AffineTransform::makeRotation(r));
    t.ty = transform_.ty;
  }
  t.tx = moved ? presentationValue(kKeyPathTranslationX) : transform_.tx;
  return t;
}

// ---- Drawing ----

void Layer::drawInContext(GraphicsContext& ctx) {
  if (background_ && !background_->isClear()) {
    ctx.fill(BezierPath::pathWithRoundedRect(bounds_, cornerRadius_), *background_);
  }
  if (contents_) ctx.drawImage(*contents_, bounds_);
}

void Layer::drawBorder(GraphicsContext& ctx) {
  if (borderWidth_ <= 0 || borderColor_.isClear()) return;
  // The border lies inside the bounds.
  const Rect inner = bounds_.insetBy(borderWidth_ / 2, borderWidth_ / 2);
  // A stroke is centred on its path, hence the half-width inset. A width of 4 and a corner radius
  // of 10 give a path 2 points in with radius 8, whose outer edge meets the bounds.
  BezierPath path = BezierPath::pathWithRoundedRect(inner, std::max(0.0, cornerRadius_ - borderWidth_ / 2));
  path.setLineWidth(borderWidth_);
  ctx.stroke(path, borderColor_);
}

void Layer::renderInContext(GraphicsContext& ctx) {
  if (hidden_) return;
  const double opacity = presentationValue(kKeyPathOpacity);
  // Skips the sublayers too.
  if (opacity <= 0) return;
  ctx.saveState();
  ctx.translate(position_.x, position_.y);
  ctx.concat(presentationTransform());
  // Brings the centre of the bounds to the position: bounds (0, 20, 100, 40) shift by (-50, -40),
  // so a bounds origin other than zero scrolls the content.
  ctx.translate(-bounds_.size.width / 2 - bounds_.origin.x, -bounds_.size.height / 2 - bounds_.origin.y);
  const bool group = opacity < 1;
  // The layer and its sublayers are blended once as a whole; fading each alone would let
  // overlapping ones show through.
  if (group) ctx.beginTransparencyLayer();
  // The clip lasts until restoreState, so it cuts the sublayers and the border as well.
  if (masksToBounds_) {
    ctx.beginPath();
    ctx.addPath(BezierPath::pathWithRoundedRect(bounds_, cornerRadius_));
    ctx.clip();
  }
  drawInContext(ctx);
  for (const auto& sub : sublayers_) sub->renderInContext(ctx);
  drawBorder(ctx);
  if (group) ctx.endTransparencyLayer(opacity);
  ctx.restoreState();
}

}  // namespace plat::ui
