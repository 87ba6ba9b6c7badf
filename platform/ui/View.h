// View: a node of the headless view tree. A view has a frame in its
// superview, bounds of its own, a centre and a transform, draws into a
// graphics context, takes touches and lays out its subviews. Views are held
// by std::shared_ptr: a superview owns its subviews, a subview knows its
// superview without owning it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/DrawnChanges.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

namespace plat::ui {

class GestureRecognizer;
class GraphicsContext;
class Layer;
class Window;

// Which edges and sizes follow the superview when its size changes.
enum AutoresizingMask : unsigned {
  kAutoresizingNone = 0,
  kAutoresizingFlexibleLeftMargin = 1u << 0,
  kAutoresizingFlexibleWidth = 1u << 1,
  kAutoresizingFlexibleRightMargin = 1u << 2,
  kAutoresizingFlexibleTopMargin = 1u << 3,
  kAutoresizingFlexibleHeight = 1u << 4,
  kAutoresizingFlexibleBottomMargin = 1u << 5,
};

// How a view's content fills its bounds (image views, drawn views).
enum class ContentMode {
  ScaleToFill,
  ScaleAspectFit,
  ScaleAspectFill,
  Redraw,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

// Curves and options of block animations.
enum AnimationOptions : unsigned {
  kAnimationOptionNone = 0,
  kAnimationOptionAllowUserInteraction = 1u << 1,
  kAnimationOptionBeginFromCurrentState = 1u << 2,
  kAnimationOptionRepeat = 1u << 3,
  kAnimationOptionAutoreverse = 1u << 4,
  kAnimationOptionCurveEaseInOut = 0,
  kAnimationOptionCurveEaseIn = 1u << 16,
  kAnimationOptionCurveEaseOut = 2u << 16,
  kAnimationOptionCurveLinear = 3u << 16,
};

class View : public Responder {
 public:
  using Ptr = std::shared_ptr<View>;

  explicit View(const Rect& frame = Rect());
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The handle of this view; null for a view not held by a shared_ptr.
  Ptr shared();

  // ---- Geometry ----
  // The frame is the bounding box, in the superview, of the bounds after
  // the transform, placed at the centre.
  Rect frame() const;
  void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point center);
  AffineTransform transform() const { return transform_; }
  void setTransform(const AffineTransform& transform);

  // ---- Appearance ----
  double alpha() const;
  void setAlpha(double alpha);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  // Clear when never set.
  Color backgroundColor() const;
  void setBackgroundColor(const Color& color);
  bool clipsToBounds() const;
  void setClipsToBounds(bool clips);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);
  // The colour template images and controls take; inherited from the
  // superview when not set (the system blue at the top).
  Color tintColor() const;
  void setTintColor(const Color& color);
  void setTintColorInherited();
  // The view's layer: corner radius, border, shadow, sublayers,
  // animations. Alpha, background colour and clipping are the layer's.
  Layer& layer() const { return *layer_; }
  std::shared_ptr<Layer> layerHandle() const { return layer_; }

  // ---- Interaction ----
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
  int64_t tag() const { return tag_; }
  void setTag(int64_t tag) { tag_ = tag; }

  // ---- The tree ----
  View* superview() const { return superview_; }
  const std::vector<Ptr>& subviews() const { return subviews_; }
  // The window at the top of the tree, if the top is one.
  Window* window() const;
  void addSubview(const Ptr& view);
  void insertSubviewAtIndex(const Ptr& view, size_t index);
  void insertSubviewAboveSubview(const Ptr& view, const View* sibling);
  void insertSubviewBelowSubview(const Ptr& view, const View* sibling);
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void exchangeSubviewAtIndex(size_t a, size_t b);
  void removeFromSuperview();
  bool isDescendantOfView(const View* view) const;
  // The view itself or the first descendant (depth first, subviews in
  // order) with the tag; null when none.
  View* viewWithTag(int64_t tag);
  // Index of a subview; npos when it is not one.
  size_t indexOfSubview(const View* view) const;

  // The screen whose root view this is: the next responder, ahead of the
  // superview. Set by the screen when it loads its view.
  void setOwningResponder(std::weak_ptr<Responder> owner) { owner_ = std::move(owner); }
  Responder* owningResponder() const { return owner_.lock().get(); }
  Responder* nextResponder() const override;

  // ---- Hooks for subclasses ----
  virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* subview) { (void)subview; }
  virtual void willRemoveSubview(View* subview) { (void)subview; }
  // Lays out the subviews; the base does nothing (autoresizing has run).
  virtual void layoutSubviews() {}
  // Draws the view's own content into the current context, in the view's
  // bounds coordinates. The base draws nothing (the background is the
  // layer's).
  virtual void drawRect(GraphicsContext& context, const Rect& rect);
  // The size the view would like within `size`; the base answers its own
  // bounds size.
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();
  // The deepest visible, interactive descendant under `point` (in the
  // view's bounds coordinates), the view itself, or null. Hidden views,
  // views with alpha below 0.01, views without user interaction and
  // points outside the bounds are skipped.
  virtual View* hitTest(Point point);
  virtual bool pointInside(Point point) const;
  // Extra words for the tree dump (texts, images, states); empty in the base.
  virtual std::string dumpDetails() const { return ""; }

  // ---- Layout ----
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Lays out this view and its subtree now when marked.
  void layoutIfNeeded();
  void setNeedsDisplay() {
    needsDisplay_ = true;
    DrawnChanges::note(this);
  }
  bool needsDisplay() const { return needsDisplay_; }

  // ---- Coordinates ----
  // A point or rectangle of this view's bounds in `view`'s bounds; with
  // null, in the coordinates of the top of the tree (the window).
  Point convertPointToView(Point point, const View* view) const;
  Point convertPointFromView(Point point, const View* view) const;
  Rect convertRectToView(const Rect& rect, const View* view) const;
  Rect convertRectFromView(const Rect& rect, const View* view) const;

  // ---- Gestures ----
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }

  // ---- Editing ----
  // Makes the first responder inside this view resign; true when none is
  // left.
  bool endEditing(bool force);

  // ---- Block animations on the main loop's clock ----
  // The animations block runs at once and sets the end state; the
  // completion runs on the main loop once the clock has passed delay plus
  // duration, with finished true (never for a repeating animation). A
  // paging scroll view moved in the block is drawn sliding to its new page
  // meanwhile (ScrollView).
  static void animateWithDuration(double duration, const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = {});
  static void animateWithDuration(double duration, double delay, unsigned options,
                                  const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = {});
  // A spring: the end state is set at once as above; the damping ratio
  // and initial velocity only shape the path on the way there.
  static void animateWithDuration(double duration, double delay, double dampingRatio, double velocity,
                                  unsigned options, const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = {});
  // Keyframes: inside the animations block each addKeyframe() block runs
  // at once, in order; the completion runs after delay plus duration.
  static void animateKeyframesWithDuration(double duration, double delay, unsigned options,
                                           const std::function<void()>& animations,
                                           std::function<void(bool finished)> completion = {});
  static void addKeyframeWithRelativeStartTime(double start, double relativeDuration,
                                               const std::function<void()>& animations);
  static void performWithoutAnimation(const std::function<void()>& actions);
  static bool areAnimationsEnabled();
  static void setAnimationsEnabled(bool enabled);
  // Inside an animations block (tests and views that want to know).
  static bool isAnimating();
  // Inside an animations block that animates: its duration and delay in
  // seconds; false outside one.
  static bool currentAnimationTiming(double* duration, double* delay);
  // Block animations whose completion has not run yet.
  static size_t pendingAnimationCount();

  // ---- Drawing the tree ----
  // Draws the view (background, layer, content, subviews) into `context`
  // at the context's current transform, as it would show in its bounds.
  void renderInContext(GraphicsContext& context);

 protected:
  // The bounds origin as drawn now: the bounds' own, but while a view
  // shows a move in progress (a scroll view sliding to a page).
  virtual Point drawnBoundsOrigin() const { return bounds_.origin; }
  // Called after the bounds size changed (autoresizing has run).
  virtual void boundsSizeDidChange(Size oldSize) { (void)oldSize; }
  // Called when the tint colour seen by this view changes.
  virtual void tintColorDidChange() {}

 private:
  friend class Window;
  void insertSubview(const Ptr& view, size_t index);
  void detachFromSuperview(bool notify);
  void notifyWindowChange(Window* from, Window* to, bool will);
  void resizeSubviews(Size oldSize);
  void applyAutoresizing(Size oldSuperSize, Size newSuperSize);
  void updateLayerGeometry();
  // Transform from this view's bounds coordinates to the top of the tree.
  AffineTransform transformToRoot() const;
  void tintChanged();

  Point center_;
  Rect bounds_;
  AffineTransform transform_;
  bool hidden_ = false;
  bool opaque_ = true;
  bool userInteractionEnabled_ = true;
  bool multipleTouchEnabled_ = false;
  bool exclusiveTouch_ = false;
  bool autoresizesSubviews_ = true;
  bool needsLayout_ = true;
  bool needsDisplay_ = true;
  bool hasTint_ = false;
  Color tint_;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  unsigned autoresizingMask_ = kAutoresizingNone;
  int64_t tag_ = 0;
  View* superview_ = nullptr;
  std::vector<Ptr> subviews_;
  std::weak_ptr<Responder> owner_;
  std::shared_ptr<Layer> layer_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
};

// Makes a view of type T held by a shared_ptr (T(args...)).
template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
  return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace plat::ui
