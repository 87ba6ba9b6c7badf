/*
 * Keeps a tree of views and carries geometry, tint, layout, touches and drawing through it. A
 * parent owns its subviews through shared pointers, while the pointer back to the parent is raw
 * and is cleared on detaching or when the parent dies. Bounds, centre and transform are the stored
 * geometry, copied to the layer after each change. The subview list runs from back to front:
 * drawing walks it forwards and hit-testing backwards. Layout requests gather into one main-loop
 * pass, and the state of animation blocks is shared by all views.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

#include "platform/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

// The phone's default tint, the system blue.
const Color kDefaultTint = Color::fromBytes(0, 122, 255);

// Counts the animation blocks now running, nested ones included; it is back to 0 once the
// outermost block returns.
int gAnimationDepth = 0;
bool gAnimationsEnabled = true;
// Animations whose end timer has not fired yet. Repeating ones are not counted.
size_t gPendingAnimations = 0;
// The timing of the innermost animations block that runs.
double gAnimationDuration = 0;
double gAnimationDelay = 0;
// The pending layout pass of the windows, if one is scheduled.
TimerId gLayoutPass = 0;

// Moves one axis of a subview's frame after its superview's size along
// that axis went from `oldSuper` to `newSuper`: the flexible parts among
// the leading margin, the size and the trailing margin share the change in
// proportion to their present lengths (evenly when all are zero).
void resizeAxis(double& origin, double& length, double oldSuper, double newSuper,
                bool flexLead, bool flexSize, bool flexTrail) {
  // Example: the superview grows from 100 to 140 around a part with margins 20 and 20 and size 60.
  // With size and trailing margin flexible, the size gets 40 * 60 / 80 = 30 and becomes 90; the
  // trailing margin gets the other 10. The leading margin stays 20.
  const double delta = newSuper - oldSuper;
  if (delta == 0 || !(flexLead || flexSize || flexTrail)) return;
  double lead = origin;
  double size = length;
  // The trailing margin is negative when the subview sticks out; it then counts as zero in the
  // shares.
  double trail = oldSuper - origin - length;
  double total = 0;
  int count = 0;
  if (flexLead) total += std::max(lead, 0.0), ++count;
  if (flexSize) total += std::max(size, 0.0), ++count;
  if (flexTrail) total += std::max(trail, 0.0), ++count;
  auto share = [&](double part) {
    // count is at least 1 here, because the early return has ruled out the case with no flexible
    // part.
    return total > 0 ? delta * std::max(part, 0.0) / total : delta / count;
  };
  const double dLead = flexLead ? share(lead) : 0;
  const double dSize = flexSize ? share(size) : 0;
  origin = lead + dLead;
  length = std::max(0.0, size + dSize);
}

}  // namespace

// The fields are set directly, not through setFrame(), so no resize hook runs during construction.
View::View(const Rect& frame) : layer_(Layer::layer()) {
  layer_->view_ = this;
  bounds_ = Rect(0, 0, frame.size.width, frame.size.height);
  center_ = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
  updateLayerGeometry();
}

View::~View() {
  // The layer may outlive the view (a handle kept elsewhere).
  layer_->view_ = nullptr;
  // Subviews and recognizers can be held elsewhere and outlive this view, so their raw pointers
  // back to it must be cleared.
  for (auto& sub : subviews_) sub->superview_ = nullptr;
  for (auto& g : gestureRecognizers_) g->setView(nullptr);
}

// Null when no shared pointer owns the view, since the weak reference then has nothing to lock.
View::Ptr View::shared() { return std::static_pointer_cast<View>(weak_from_this().lock()); }

// ---- Geometry ----

Rect View::frame() const {
  // The frame is not stored. It is the bounds' size centred on zero, transformed, then moved to
  // the centre: 100 by 50 at centre (60, 40) gives origin (10, 15), and with a scale of 2 it is
  // 200 by 100 at (-40, -10).
  const Rect local(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width,
                   bounds_.size.height);
  if (transform_.isIdentity()) return local.offsetBy(center_.x, center_.y);
  return transform_.applyToRect(local).offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& f) {
  const Rect r = f.standardized();
  Size size = r.size;
  if (!transform_.isIdentity()) {
    // A pure scale can be undone: a frame 200 wide under a scale of 2 needs bounds 100 wide. With
    // rotation or skew the frame does not determine one size, so the bounds keep theirs and only
    // the centre moves.
    if (transform_.b == 0 && transform_.c == 0 && transform_.a != 0 && transform_.d != 0) {
      size = {r.size.width / std::fabs(transform_.a), r.size.height / std::fabs(transform_.d)};
    } else {
      size = bounds_.size;
    }
  }
  // The centre is set before setBounds(), so the hooks called from there already see the new
  // position.
  center_ = r.center();
  setBounds(Rect(bounds_.origin, size));
  updateLayerGeometry();
}

void View::setBounds(const Rect& b) {
  const Size old = bounds_.size;
  bounds_ = b;
  updateLayerGeometry();
  // Moving only the bounds' origin, as scrolling does, resizes nothing and asks for no layout. On
  // a size change the subviews are resized first, so boundsSizeDidChange() finds them adjusted.
  if (old != b.size) {
    resizeSubviews(old);
    setNeedsLayout();
    boundsSizeDidChange(old);
  }
}

void View::setCenter(Point c) {
  center_ = c;
  updateLayerGeometry();
}

void View::setTransform(const AffineTransform& t) {
  transform_ = t;
  updateLayerGeometry();
}

void View::updateLayerGeometry() {
  layer_->setBounds(bounds_);
  layer_->setPosition(center_);
  layer_->setAffineTransform(transform_);
}

void View::resizeSubviews(Size oldSize) {
  if (!autoresizesSubviews_) return;
  // A copy is walked because a resize hook may add or remove subviews.
  const auto subs = subviews_;
  for (const auto& sub : subs) sub->applyAutoresizing(oldSize, bounds_.size);
}

void View::applyAutoresizing(Size oldSuper, Size newSuper) {
  const unsigned m = autoresizingMask_;
  if (m == kAutoresizingNone) return;
  Rect f = frame();
  resizeAxis(f.origin.x, f.size.width, oldSuper.width, newSuper.width,
             m & kAutoresizingFlexibleLeftMargin, m & kAutoresizingFlexibleWidth,
             m & kAutoresizingFlexibleRightMargin);
  resizeAxis(f.origin.y, f.size.height, oldSuper.height, newSuper.height,
             m & kAutoresizingFlexibleTopMargin, m & kAutoresizingFlexibleHeight,
             m & kAutoresizingFlexibleBottomMargin);
  // Going through setFrame() passes the change on, so this view's own subviews are resized in
  // turn.
  setFrame(f);
}

// ---- Appearance ----

double View::alpha() const { return layer_->opacity(); }
void View::setAlpha(double a) { layer_->setOpacity(std::clamp(a, 0.0, 1.0)); }
void View::setHidden(bool hidden) {
  hidden_ = hidden;
  layer_->setHidden(hidden);
}
Color View::backgroundColor() const { return layer_->backgroundColor().value_or(Color::clearColor()); }
void View::setBackgroundColor(const Color& color) {
  layer_->setBackgroundColor(color);
  setNeedsDisplay();
}
bool View::clipsToBounds() const { return layer_->masksToBounds(); }
void View::setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
void View::setContentMode(ContentMode mode) {
  contentMode_ = mode;
  setNeedsDisplay();
}

Color View::tintColor() const {
  // The nearest view up the tree with its own tint decides; the default applies only when none has
  // one.
  if (hasTint_) return tint_;
  if (superview_) return superview_->tintColor();
  return kDefaultTint;
}

void View::setTintColor(const Color& color) {
  hasTint_ = true;
  tint_ = color;
  tintChanged();
}

void View::setTintColorInherited() {
  hasTint_ = false;
  tintChanged();
}

void View::tintChanged() {
  tintColorDidChange();
  for (const auto& sub : subviews_) {
    // A subview with its own tint is unaffected, and so is everything below it that inherits from
    // it.
    if (!sub->hasTint_) sub->tintChanged();
  }
}

// ---- The tree ----

Window* View::window() const {
  // The window is found by climbing on each call, so nothing has to be updated when a subtree
  // moves. The result is null when the topmost view is not a Window.
  const View* top = this;
  while (top->superview_) top = top->superview_;
  return dynamic_cast<Window*>(const_cast<View*>(top));
}

size_t View::indexOfSubview(const View* view) const {
  for (size_t i = 0; i < subviews_.size(); ++i) {
    if (subviews_[i].get() == view) return i;
  }
  // The largest size_t stands for "not found"; callers must test for it before using the index.
  return static_cast<size_t>(-1);
}

bool View::isDescendantOfView(const View* view) const {
  // The walk starts at the view itself, so a view counts as its own descendant.
  for (const View* v = this; v; v = v->superview_) {
    if (v == view) return true;
  }
  return false;
}

void View::addSubview(const Ptr& view) { insertSubview(view, subviews_.size()); }

void View::insertSubviewAtIndex(const Ptr& view, size_t index) { insertSubview(view, index); }

void View::insertSubviewAboveSubview(const Ptr& view, const View* sibling) {
  const size_t i = indexOfSubview(sibling);
  // An unknown sibling puts the view in front of all the others.
  insertSubview(view, i == static_cast<size_t>(-1) ? subviews_.size() : i + 1);
}

void View::insertSubviewBelowSubview(const Ptr& view, const View* sibling) {
  const size_t i = indexOfSubview(sibling);
  insertSubview(view, i == static_cast<size_t>(-1) ? subviews_.size() : i);
}

void View::insertSubview(const Ptr& view, size_t index) {
  // Adding a view to itself or to one of its own descendants would close a loop in the tree, and
  // the walks up to the root would never end.
  if (!view || view.get() == this || isDescendantOfView(view.get())) return;
  // Taking the view out of its old place may drop the last other reference to it.
  Ptr keep = view;
  if (view->superview_ == this) {
    // Only the order changes.
    const size_t at = indexOfSubview(view.get());
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(at));
    // The index refers to the list before the removal, so places behind the old one shift down by
    // one. In [A, B, C], moving A to index 2 becomes index 1 of [B, C] and gives [B, A, C].
    if (index > at) --index;
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    setNeedsLayout();
    return;
  }
  // Both windows and the old tint are read before the tree changes, as all of them are found
  // through the superview chain. The "will" hooks then run in the old place and the "did" hooks in
  // the new one.
  Window* from = view->window();
  Window* to = window();
  const Color tintBefore = view->tintColor();
  view->willMoveToSuperview(this);
  if (from != to) view->notifyWindowChange(from, to, true);
  // With notify false, the old parent's willRemoveSubview() is not called for a move between
  // parents.
  if (view->superview_) view->detachFromSuperview(false);
  // The hooks above may have changed the list, so the index is limited again just before use.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->superview_ = this;
  // A view that inherits its tint takes the one of its new place, as the
  // controls built before they are added (a bar's items) draw with it.
  if (!view->hasTint_ && !(view->tintColor() == tintBefore)) view->tintChanged();
  view->didMoveToSuperview();
  if (from != to) view->notifyWindowChange(from, to, false);
  didAddSubview(view.get());
  setNeedsLayout();
  view->setNeedsLayout();
}

void View::detachFromSuperview(bool notify) {
  View* parent = superview_;
  if (!parent) return;
  if (notify) parent->willRemoveSubview(this);
  const size_t at = parent->indexOfSubview(this);
  superview_ = nullptr;
  if (at != static_cast<size_t>(-1)) {
    // This may release the parent's reference, so callers hold their own while they go on using
    // the view.
    parent->subviews_.erase(parent->subviews_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  parent->setNeedsLayout();
}

void View::removeFromSuperview() {
  if (!superview_) return;
  // Keeps the view alive through the remaining hooks after its parent has let go of it.
  Ptr keep = shared();
  Window* from = window();
  // Editing ends while the view is still in the tree, because the descendant test needs an intact
  // superview chain.
  if (auto* responder = dynamic_cast<View*>(Responder::currentFirstResponder());
      responder && responder->isDescendantOfView(this)) {
    responder->resignFirstResponder();
  }
  willMoveToSuperview(nullptr);
  if (from) notifyWindowChange(from, nullptr, true);
  detachFromSuperview(true);
  didMoveToSuperview();
  if (from) notifyWindowChange(from, nullptr, false);
}

void View::notifyWindowChange(Window* from, Window* to, bool will) {
  (void)from;
  if (will) {
    willMoveToWindow(to);
  } else {
    didMoveToWindow();
  }
  // Hooks may edit the tree, so the recursion walks a copy. The view itself is told before its
  // subviews.
  const auto subs = subviews_;
  for (const auto& sub : subs) sub->notifyWindowChange(from, to, will);
}

void View::bringSubviewToFront(const View* view) {
  const size_t at = indexOfSubview(view);
  if (at == static_cast<size_t>(-1)) return;
  // Holds the view while it is out of the list. Reordering moves no frame, so only a redraw is
  // noted, not a layout.
  Ptr v = subviews_[at];
  subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(at));
  subviews_.push_back(v);
  DrawnChanges::note(this);
}

void View::sendSubviewToBack(const View* view) {
  const size_t at = indexOfSubview(view);
  if (at == static_cast<size_t>(-1)) return;
  Ptr v = subviews_[at];
  subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(at));
  subviews_.insert(subviews_.begin(), v);
  DrawnChanges::note(this);
}

void View::exchangeSubviewAtIndex(size_t a, size_t b) {
  if (a < subviews_.size() && b < subviews_.size() && a != b) {
    std::swap(subviews_[a], subviews_[b]);
    DrawnChanges::note(this);
  }
}

View* View::viewWithTag(int64_t tag) {
  // The search is depth first and includes this view; the first match wins when tags repeat.
  if (tag_ == tag) return this;
  for (const auto& sub : subviews_) {
    if (View* found = sub->viewWithTag(tag)) return found;
  }
  return nullptr;
}

Responder* View::nextResponder() const {
  // An owner, when still alive, comes before the superview in the responder chain.
  if (auto owner = owner_.lock()) return owner.get();
  return superview_;
}

// ---- Hooks ----

void View::drawRect(GraphicsContext& context, const Rect& rect) {
  (void)context;
  (void)rect;
}

Size View::sizeThatFits(Size size) const {
  (void)size;
  return bounds_.size;
}

void View::sizeToFit() {
  const Size fit = sizeThatFits(bounds_.size);
  // The frame's origin is kept, so the view grows or shrinks to the right and downwards.
  Rect f = frame();
  f.size = fit;
  setFrame(f);
}

bool View::pointInside(Point point) const { return bounds_.contains(point); }

View* View::hitTest(Point point) {
  if (hidden_ || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
  // The point is in this view's own bounds. Outside them the whole subtree is passed over, even a
  // subview that sticks out and is visible there.
  if (!pointInside(point)) return nullptr;
  const auto subs = subviews_;
  // The last subview is drawn on top, so it is asked first. If no subview takes the point, this
  // view does.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    const Point local = (*it)->convertPointFromView(point, this);
    if (View* hit = (*it)->hitTest(local)) return hit;
  }
  return this;
}

// ---- Layout ----

void View::setNeedsLayout() {
  needsLayout_ = true;
  DrawnChanges::note(this);
  // Outside a window only the flag is set; insertSubview() asks again once the view is added,
  // which schedules the pass if there is a window.
  if (!window()) return;
  // One pass for every window on the next turn of the loop, as the phone
  // lays out before it draws. A loop that was reset dropped the pass.
  if (gLayoutPass && MainLoop::main().isScheduled(gLayoutPass)) return;
  gLayoutPass = MainLoop::main().postDelayed(Duration(0), [] {
    // Cleared before the layout, so a request made during it can schedule another pass.
    gLayoutPass = 0;
    for (Window* w : Application::sharedApplication().windows()) w->layoutTree();
  });
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // The flag is cleared first, so a request made inside layoutSubviews() is not lost.
    needsLayout_ = false;
    layoutSubviews();
  }
  // Parents come before children, so a subview resized by its parent just now is laid out in this
  // same walk.
  const auto subs = subviews_;
  for (const auto& sub : subs) sub->layoutIfNeeded();
}

// ---- Coordinates ----

AffineTransform View::transformToRoot() const {
  AffineTransform t;
  // The root's own centre and transform are left out, so results are in the root's bounds
  // coordinates: the window's, for a view in one.
  for (const View* v = this; v->superview_; v = v->superview_) {
    const Point bc{v->bounds_.origin.x + v->bounds_.size.width / 2,
                   v->bounds_.origin.y + v->bounds_.size.height / 2};
    // Maps bounds to superview coordinates around the centre. With bounds 200 by 400 scrolled to y
    // 100 and centre (100, 200), the point (10, 110) becomes (-90, -190) and then (10, 10).
    const AffineTransform local = AffineTransform::makeTranslation(-bc.x, -bc.y)
                                      .concat(v->transform_)
                                      .concat(AffineTransform::makeTranslation(v->center_.x,
                                                                               v->center_.y));
    t = t.concat(local);
  }
  return t;
}

Point View::convertPointToView(Point point, const View* view) const {
  // Conversions go through the root, so both views must be in the same tree. A null view means the
  // root itself.
  const Point root = transformToRoot().apply(point);
  if (!view) return root;
  return view->transformToRoot().inverted().apply(root);
}

Point View::convertPointFromView(Point point, const View* view) const {
  const Point root = view ? view->transformToRoot().apply(point) : point;
  return transformToRoot().inverted().apply(root);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
  AffineTransform t = transformToRoot();
  if (view) t = t.concat(view->transformToRoot().inverted());
  return t.applyToRect(rect);
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
  AffineTransform t = view ? view->transformToRoot() : AffineTransform();
  t = t.concat(transformToRoot().inverted());
  return t.applyToRect(rect);
}

// ---- Gestures ----

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view at a time, so adding it here takes it from the other. Adding
  // it twice to the same view changes nothing.
  if (View* old = recognizer->view(); old && old != this) old->removeGestureRecognizer(recognizer.get());
  if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) !=
      gestureRecognizers_.end()) {
    return;
  }
  recognizer->setView(this);
  gestureRecognizers_.push_back(recognizer);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  for (auto it = gestureRecognizers_.begin(); it != gestureRecognizers_.end(); ++it) {
    if (it->get() == recognizer) {
      (*it)->setView(nullptr);
      gestureRecognizers_.erase(it);
      return;
    }
  }
}

// ---- Editing ----

bool View::endEditing(bool force) {
  auto* responder = dynamic_cast<View*>(Responder::currentFirstResponder());
  // True also when nothing in this subtree is being edited; false only when the responder refuses
  // to resign without force.
  if (!responder || !responder->isDescendantOfView(this)) return true;
  if (force) {
    responder->forceResignFirstResponder();
    return true;
  }
  return responder->resignFirstResponder();
}

// ---- Block animations ----

void View::animateWithDuration(double duration, const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
  animateWithDuration(duration, 0, kAnimationOptionNone, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, unsigned options,
                               const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
  ++gAnimationDepth;
  // The timing is saved and restored around the block, so a nested block uses its own values and
  // the outer one then goes on with its own.
  const double outerDuration = gAnimationDuration;
  const double outerDelay = gAnimationDelay;
  gAnimationDuration = std::max(0.0, duration);
  gAnimationDelay = std::max(0.0, delay);
  if (animations) animations();
  gAnimationDuration = outerDuration;
  gAnimationDelay = outerDelay;
  --gAnimationDepth;
  // A repeating animation runs for as long as its views show: it has no
  // end for a completion to follow.
  if (options & kAnimationOptionRepeat) return;
  ++gPendingAnimations;
  // The block has already run; only its end is timed. A duration of 0.3 after a delay of 0.1
  // completes 0.4 seconds later. Even a total of 0 goes through the loop, so the completion does
  // not run inside this call.
  const double total = std::max(0.0, duration) + std::max(0.0, delay);
  MainLoop::main().postDelayed(seconds(total), [completion = std::move(completion)] {
    --gPendingAnimations;
    if (completion) completion(true);
  });
}

void View::animateWithDuration(double duration, double delay, double dampingRatio, double velocity,
                               unsigned options, const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
  (void)dampingRatio;
  (void)velocity;
  animateWithDuration(duration, delay, options, animations, std::move(completion));
}

void View::animateKeyframesWithDuration(double duration, double delay, unsigned options,
                                        const std::function<void()>& animations,
                                        std::function<void(bool)> completion) {
  animateWithDuration(duration, delay, options, animations, std::move(completion));
}

void View::addKeyframeWithRelativeStartTime(double start, double relativeDuration,
                                            const std::function<void()>& animations) {
  (void)start;
  (void)relativeDuration;
  // Runs at once, so changes made here take the timing of the enclosing animation block.
  if (animations) animations();
}

void View::performWithoutAnimation(const std::function<void()>& actions) {
  // Restoring the earlier value rather than true lets these calls nest and respects animations
  // that were already off.
  const bool was = gAnimationsEnabled;
  gAnimationsEnabled = false;
  if (actions) actions();
  gAnimationsEnabled = was;
}

bool View::areAnimationsEnabled() { return gAnimationsEnabled; }
void View::setAnimationsEnabled(bool enabled) { gAnimationsEnabled = enabled; }
bool View::isAnimating() { return gAnimationDepth > 0 && gAnimationsEnabled; }

bool View::currentAnimationTiming(double* duration, double* delay) {
  // Outside a running block, or with animations disabled, the outputs are left untouched. Either
  // pointer may be null.
  if (!isAnimating()) return false;
  if (duration) *duration = gAnimationDuration;
  if (delay) *delay = gAnimationDelay;
  return true;
}
size_t View::pendingAnimationCount() { return gPendingAnimations; }

// ---- Drawing ----

void View::renderInContext(GraphicsContext& ctx) {
  if (hidden_) return;
  const double opacity = layer_->presentationValue("opacity");
  if (opacity <= 0) return;
  ctx.saveState();
  const Point origin = drawnBoundsOrigin();
  const Rect drawnBounds(origin, bounds_.size);
  // On entry the context's zero point is the view's top left corner; this shift brings the drawn
  // origin of the content there.
  ctx.translate(-origin.x, -origin.y);
  const bool group = opacity < 1;
  // Everything is drawn into one group and faded once, so overlapping subviews do not show through
  // each other.
  if (group) ctx.beginTransparencyLayer();
  const bool masks = layer_->masksToBounds();
  // The clip is set before anything is drawn and lasts until the final restoreState(), so it also
  // covers sublayers, subviews and border.
  if (masks) {
    ctx.beginPath();
    ctx.addPath(BezierPath::pathWithRoundedRect(drawnBounds, layer_->cornerRadius()));
    ctx.clip();
  }
  // The ground and border stay where the view shows, however far its
  // content is drawn moved.
  const Point moved{origin.x - bounds_.origin.x, origin.y - bounds_.origin.y};
  ctx.saveState();
  ctx.translate(moved.x, moved.y);
  layer_->drawInContext(ctx);
  ctx.restoreState();
  ctx.saveState();
  drawRect(ctx, bounds_);
  ctx.restoreState();
  for (const auto& sub : layer_->sublayers()) sub->renderInContext(ctx);
  for (const auto& sub : subviews_) {
    if (sub->hidden_) continue;
    ctx.saveState();
    // Puts the subview's centre in place, applies its transform around that centre, then steps
    // back by half its size. The subview thus starts at its own corner and subtracts its bounds'
    // origin itself.
    ctx.translate(sub->center_.x, sub->center_.y);
    ctx.concat(sub->layer_->presentationTransform());
    ctx.translate(-sub->bounds_.size.width / 2, -sub->bounds_.size.height / 2);
    sub->renderInContext(ctx);
    ctx.restoreState();
  }
  // The border comes last, so it lies over the subviews.
  ctx.translate(moved.x, moved.y);
  layer_->drawBorder(ctx);
  if (group) ctx.endTransparencyLayer(opacity);
  ctx.restoreState();
}

}  // namespace plat::ui
