// Layer: the drawn surface of a view (every view owns one) or a free-
// standing sublayer: background colour, opacity, corner radius, border,
// masking, shadow, sublayers and named property animations. A view's
// alpha, background colour and clipping are its layer's; a sublayer has
// its own frame in its superlayer. Held by std::shared_ptr; main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/Color.h"
#include "platform/ui/DrawnChanges.h"
#include "platform/ui/Geometry.h"

namespace plat::ui {

class GraphicsContext;
class Image;
class LayerAnimation;
class View;

class Layer : public std::enable_shared_from_this<Layer> {
 public:
  using Ptr = std::shared_ptr<Layer>;
  static Ptr layer();
  Layer() = default;
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // Geometry of a free-standing sublayer in its superlayer (a view's own
  // layer mirrors the view's frame).
  Rect frame() const;
  void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds) { DrawnChanges::assign(bounds_, bounds, this); }
  Point position() const { return position_; }
  void setPosition(Point p) { DrawnChanges::assign(position_, p, this); }
  AffineTransform affineTransform() const { return transform_; }
  void setAffineTransform(const AffineTransform& t) { DrawnChanges::assign(transform_, t, this); }

  double opacity() const { return opacity_; }
  void setOpacity(double opacity) { DrawnChanges::assign(opacity_, opacity, this); }
  std::optional<Color> backgroundColor() const { return background_; }
  void setBackgroundColor(std::optional<Color> color) { DrawnChanges::assign(background_, color, this); }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r) { DrawnChanges::assign(cornerRadius_, r, this); }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w) { DrawnChanges::assign(borderWidth_, w, this); }
  Color borderColor() const { return borderColor_; }
  void setBorderColor(const Color& c) { DrawnChanges::assign(borderColor_, c, this); }
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m) { DrawnChanges::assign(masksToBounds_, m, this); }
  bool isHidden() const { return hidden_; }
  void setHidden(bool h) { DrawnChanges::assign(hidden_, h, this); }
  // Content image drawn to fill the bounds (layer contents).
  std::shared_ptr<Image> contents() const { return contents_; }
  void setContents(std::shared_ptr<Image> image) {
    contents_ = std::move(image);
    DrawnChanges::note(this);
  }

  // Shadow: kept for the screens that set it; headless pictures leave
  // shadows out.
  Color shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& c) { shadowColor_ = c; }
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double o) { shadowOpacity_ = o; }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size s) { shadowOffset_ = s; }
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double r) { shadowRadius_ = r; }

  // The view whose own layer this is; none for a free-standing sublayer
  // (or once its view went).
  View* owningView() const { return view_; }

  // ---- Sublayers ----
  const std::vector<Ptr>& sublayers() const { return sublayers_; }
  Layer* superlayer() const { return superlayer_; }
  void addSublayer(const Ptr& layer);
  void insertSublayerAtIndex(const Ptr& layer, size_t index);
  void removeFromSuperlayer();

  // ---- Animations ----
  // Adds a copy of `animation` under `key` (replacing one of the same key,
  // which stops unfinished), beginning now on the clock. An empty key
  // gets a key of its own.
  void addAnimation(const std::shared_ptr<LayerAnimation>& animation, const std::string& key);
  std::shared_ptr<LayerAnimation> animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;
  // Whether an animation that ends (not one that repeats for ever) is still
  // on its way: until it ends, the layer draws other values than its model.
  bool isAnimatingToAnEnd() const;
  void removeAnimationForKey(const std::string& key);
  void removeAllAnimations();
  // The value of a key path as shown now: the running (or filled-forward)
  // animation's value, else the model value. Rotation and scale models are
  // read from the affine transform.
  double presentationValue(const std::string& keyPath) const;
  // The model value of a key path (no animation).
  virtual double modelValue(const std::string& keyPath) const;

  // Draws the layer's own content (background, contents, subclasses'
  // drawing) into `context`, in the layer's bounds coordinates; the border
  // comes after the content and the sublayers, see renderInContext.
  virtual void drawInContext(GraphicsContext& context);
  // Draws the layer and its sublayers at the context's transform.
  void renderInContext(GraphicsContext& context);
  // The border over the content.
  void drawBorder(GraphicsContext& context);
  // The transform shown now, animations applied.
  AffineTransform presentationTransform() const;

 private:
  struct Running {
    std::shared_ptr<LayerAnimation> animation;
    MonoTime begin{};
    uint64_t timer = 0;
    bool started = false;
    bool stopped = false;
  };
  void finishAnimation(const std::string& key, bool finished);
  void stopRunning(Running& running, bool finished);

  Rect bounds_;
  Point position_;
  AffineTransform transform_;
  double opacity_ = 1;
  std::optional<Color> background_;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::blackColor();
  bool masksToBounds_ = false;
  bool hidden_ = false;
  std::shared_ptr<Image> contents_;
  Color shadowColor_ = Color::blackColor();
  double shadowOpacity_ = 0;
  Size shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  std::vector<Ptr> sublayers_;
  Layer* superlayer_ = nullptr;
  friend class View;
  View* view_ = nullptr;
  // In the order they were added; a later one of the same key path wins.
  std::vector<std::pair<std::string, Running>> animations_;
  Running* findRunning(const std::string& key);
  uint64_t nextAnimationKey_ = 1;
};

}  // namespace plat::ui
