// Button: a control with a title, an image and a background image for
// each state (normal, highlighted, selected, disabled; a state without its
// own value shows the normal one), title colours, edge insets, content
// alignment and overridable title, image, content and background
// rectangles. Its title label and image view are subviews laid out from
// those rectangles. Main thread.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace plat::ui {

class ImageView;
class Label;

enum class ButtonType { Custom = 0, System = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };

class Button : public Control {
 public:
  explicit Button(const Rect& frame = Rect(), ButtonType type = ButtonType::Custom);
  static std::shared_ptr<Button> buttonWithType(ButtonType type);

  ButtonType buttonType() const { return type_; }

  void setTitle(const std::optional<std::string>& title, unsigned state);
  std::optional<std::string> titleForState(unsigned state) const;
  void setTitleColor(const std::optional<Color>& color, unsigned state);
  std::optional<Color> titleColorForState(unsigned state) const;
  void setTitleShadowColor(const std::optional<Color>& color, unsigned state);
  void setImage(Image::Ptr image, unsigned state);
  Image::Ptr imageForState(unsigned state) const;
  void setBackgroundImage(Image::Ptr image, unsigned state);
  Image::Ptr backgroundImageForState(unsigned state) const;

  // For the present state.
  std::string currentTitle() const;
  Color currentTitleColor() const;
  Image::Ptr currentImage() const;
  Image::Ptr currentBackgroundImage() const;

  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<ImageView> imageView() const { return imageView_; }

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const EdgeInsets& i);
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(const EdgeInsets& i);
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(const EdgeInsets& i);
  // Kept for the screens that set them; pictures show each state's own
  // images as given.
  bool adjustsImageWhenHighlighted() const { return adjustsHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool on) { adjustsHighlighted_ = on; }
  bool adjustsImageWhenDisabled() const { return adjustsDisabled_; }
  void setAdjustsImageWhenDisabled(bool on) { adjustsDisabled_ = on; }
  bool showsTouchWhenHighlighted() const { return showsTouch_; }
  void setShowsTouchWhenHighlighted(bool on) { showsTouch_ = on; }

  // ---- Rectangles subclasses may override ----
  virtual Rect backgroundRectForBounds(const Rect& bounds) const;
  virtual Rect contentRectForBounds(const Rect& bounds) const;
  virtual Rect titleRectForContentRect(const Rect& contentRect) const;
  virtual Rect imageRectForContentRect(const Rect& contentRect) const;

  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  std::string dumpDetails() const override;

 protected:
  void stateDidChange() override;
  void tintColorDidChange() override;

 private:
  template <class T>
  static std::optional<T> lookup(const std::map<unsigned, T>& table, unsigned state);
  void updateContent();
  Size titleSize() const;
  Size imageSize() const;
  // The [image][title] group placed in `region`; answers both pieces.
  void placeGroup(const Rect& region, Rect* image, Rect* title) const;

  ButtonType type_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, Color> shadowColors_;
  std::map<unsigned, Image::Ptr> images_;
  std::map<unsigned, Image::Ptr> backgrounds_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_;
  EdgeInsets titleInsets_;
  EdgeInsets imageInsets_;
  bool adjustsHighlighted_ = true;
  bool adjustsDisabled_ = true;
  bool showsTouch_ = false;
};

}  // namespace plat::ui
