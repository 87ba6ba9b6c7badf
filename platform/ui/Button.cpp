/*
 * Keeps per-state tables of titles, colours and images and shows the entries that fit the
 * control's present state. The setters of these tables, state changes and tint changes all end in
 * updateContent, which copies the current values into the label and image view and asks for layout
 * and display. Layout runs from the bounds through the overridable rectangle methods to
 * placeGroup, which sets image and title side by side. The background image is no subview;
 * drawRect paints it.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"

namespace plat::ui {

namespace {
// The system button's title size; a custom one's title is white.
constexpr double kTitleFontSize = 15;
}

Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type) {
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::systemFontOfSize(kTitleFontSize));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setLineBreakMode(LineBreakMode::TruncatingMiddle);
  imageView_ = std::make_shared<ImageView>();
  imageView_->setContentMode(ContentMode::Center);
  setOpaque(false);
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
  auto b = std::make_shared<Button>(Rect(), type);
  // The constructor does not run this step, so it is done here to give the label its colour for
  // the type before a setter is called.
  b->updateContent();
  return b;
}

// An exact entry for the state wins, then the selected one, then the normal one. Disabled and
// selected together skip the selected entry: with titles for normal and selected only, that state
// shows the normal title.
template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& table, unsigned state) {
  if (auto it = table.find(state); it != table.end()) return it->second;
  // Highlighted while selected falls back to selected, then to normal.
  if (state & kControlStateSelected) {
    if (auto it = table.find(kControlStateSelected); it != table.end() && !(state & kControlStateDisabled)) {
      return it->second;
    }
  }
  if (auto it = table.find(kControlStateNormal); it != table.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(const std::optional<std::string>& title, unsigned state) {
  // Erasing lets the fallback show again, while an empty string is an entry of its own and hides
  // the title in that state.
  if (title) titles_[state] = *title; else titles_.erase(state);
  updateContent();
}

std::optional<std::string> Button::titleForState(unsigned state) const { return lookup(titles_, state); }

void Button::setTitleColor(const std::optional<Color>& color, unsigned state) {
  if (color) titleColors_[state] = *color; else titleColors_.erase(state);
  updateContent();
}

std::optional<Color> Button::titleColorForState(unsigned state) const { return lookup(titleColors_, state); }

void Button::setTitleShadowColor(const std::optional<Color>& color, unsigned state) {
  if (color) shadowColors_[state] = *color; else shadowColors_.erase(state);
  updateContent();
}

void Button::setImage(Image::Ptr image, unsigned state) {
  if (image) images_[state] = std::move(image); else images_.erase(state);
  updateContent();
}

Image::Ptr Button::imageForState(unsigned state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(Image::Ptr image, unsigned state) {
  if (image) backgrounds_[state] = std::move(image); else backgrounds_.erase(state);
  updateContent();
}

Image::Ptr Button::backgroundImageForState(unsigned state) const {
  return lookup(backgrounds_, state).value_or(nullptr);
}

std::string Button::currentTitle() const { return titleForState(state()).value_or(""); }

Color Button::currentTitleColor() const {
  // A set colour wins, and through the fallback a normal-state one also covers the disabled and
  // highlighted states. The grey and the fade to a fifth of the tint's alpha therefore apply only
  // when the lookup finds no colour.
  if (auto c = titleColorForState(state())) return *c;
  if (type_ == ButtonType::Custom) return Color::whiteColor();
  const Color tint = tintColor();
  if (!isEnabled()) return Color::white(0.5, 0.5);
  return isHighlighted() ? tint.withAlpha(tint.alpha * 0.2) : tint;
}

Image::Ptr Button::currentImage() const { return imageForState(state()); }
Image::Ptr Button::currentBackgroundImage() const { return backgroundImageForState(state()); }

void Button::setContentEdgeInsets(const EdgeInsets& i) {
  contentInsets_ = i;
  setNeedsLayout();
}
void Button::setTitleEdgeInsets(const EdgeInsets& i) {
  titleInsets_ = i;
  setNeedsLayout();
}
void Button::setImageEdgeInsets(const EdgeInsets& i) {
  imageInsets_ = i;
  setNeedsLayout();
}

void Button::stateDidChange() { updateContent(); }
void Button::tintColorDidChange() { updateContent(); }

void Button::updateContent() {
  const std::string title = currentTitle();
  titleLabel_->setText(title);
  titleLabel_->setTextColor(currentTitleColor());
  if (auto shadow = lookup(shadowColors_, state())) titleLabel_->setShadowColor(*shadow);
  Image::Ptr image = currentImage();
  // Template mode lets the tint set below colour the picture, so that it matches the title. Only
  // the local pointer changes; the table keeps the image it was given.
  if (image && type_ == ButtonType::System && image->renderingMode() != ImageRenderingMode::AlwaysOriginal) {
    image = image->imageWithRenderingMode(ImageRenderingMode::AlwaysTemplate);
  }
  imageView_->setImage(image);
  imageView_->setTintColor(currentTitleColor());
  // The pieces are subviews only while they have something to show.
  if (!title.empty() && titleLabel_->superview() != this) addSubview(titleLabel_);
  if (title.empty() && titleLabel_->superview() == this) titleLabel_->removeFromSuperview();
  if (image && imageView_->superview() != this) insertSubviewAtIndex(imageView_, 0);
  if (!image && imageView_->superview() == this) imageView_->removeFromSuperview();
  setNeedsLayout();
  setNeedsDisplay();
}

Size Button::titleSize() const {
  if (currentTitle().empty()) return {};
  // A separate label with no width limit gives the title's natural size, whatever frame the real
  // label has. It takes the real label's font so that a font set by the caller counts.
  Label probe;
  probe.setFont(titleLabel_->font());
  probe.setText(currentTitle());
  return probe.sizeThatFits({kUnboundedWidth, kUnboundedWidth});
}

Size Button::imageSize() const {
  auto img = currentImage();
  return img ? img->size() : Size{};
}

Rect Button::backgroundRectForBounds(const Rect& bounds) const { return bounds; }
Rect Button::contentRectForBounds(const Rect& bounds) const { return insetRect(bounds, contentInsets_); }

void Button::placeGroup(const Rect& region, Rect* imageRect, Rect* titleRect) const {
  const Size is = imageSize();
  Size ts = titleSize();
  // The image keeps its full width and the title gets what is left. In a region 100 wide from x 0
  // with an image 20 wide, a title of 120 is cut to 80; a title of 40 makes a group of 60, which
  // when centred starts at 20 with the title at 40.
  ts.width = std::min(ts.width, std::max(0.0, region.width() - is.width));
  double x = region.x();
  const double total = is.width + ts.width;
  switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Center: x = region.x() + (region.width() - total) / 2; break;
    case ContentHorizontalAlignment::Right: x = region.maxX() - total; break;
    case ContentHorizontalAlignment::Left:
    case ContentHorizontalAlignment::Fill: x = region.x(); break;
  }
  auto yFor = [&](double h) {
    switch (contentVerticalAlignment()) {
      case ContentVerticalAlignment::Top: return region.y();
      case ContentVerticalAlignment::Bottom: return region.maxY() - h;
      case ContentVerticalAlignment::Center:
      case ContentVerticalAlignment::Fill: break;
    }
    return region.y() + (region.height() - h) / 2;
  };
  if (imageRect) {
    const double h = contentVerticalAlignment() == ContentVerticalAlignment::Fill ? region.height() : is.height;
    *imageRect = Rect(x, yFor(h), is.width, h);
  }
  if (titleRect) {
    double w = ts.width;
    if (contentHorizontalAlignment() == ContentHorizontalAlignment::Fill) w = std::max(0.0, region.width() - is.width);
    const double h = contentVerticalAlignment() == ContentVerticalAlignment::Fill ? region.height() : ts.height;
    *titleRect = Rect(x + is.width, yFor(h), w, h);
  }
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const {
  Rect title;
  // The whole group is placed anew for each piece, in a region cut by that piece's own insets, so
  // title insets do not move the image.
  placeGroup(insetRect(contentRect, titleInsets_), nullptr, &title);
  return title;
}

Rect Button::imageRectForContentRect(const Rect& contentRect) const {
  Rect image;
  placeGroup(insetRect(contentRect, imageInsets_), &image, nullptr);
  return image;
}

// The offered size plays no part, and of the insets only the content ones count. An image of 20 by
// 20 and a title of 40 by 18 give 60 by 20; content insets of 5 at each side and 2 above and below
// make that 70 by 24, and a type other than Custom raises the height to 30.
Size Button::sizeThatFits(Size size) const {
  (void)size;
  const Size is = imageSize();
  const Size ts = titleSize();
  Size s{is.width + ts.width, std::max(is.height, ts.height)};
  if (auto bg = currentBackgroundImage()) {
    s.width = std::max(s.width, bg->size().width);
    s.height = std::max(s.height, bg->size().height);
  }
  s.width += contentInsets_.left + contentInsets_.right;
  s.height += contentInsets_.top + contentInsets_.bottom;
  if (type_ != ButtonType::Custom && s.height < 30) s.height = 30;
  return s;
}

void Button::layoutSubviews() {
  const Rect content = contentRectForBounds(bounds());
  // Goes through the virtual rectangle methods so that a subclass's overrides take effect; a piece
  // that is not a subview now gets its frame once it is added, as updateContent asks for layout
  // again.
  if (imageView_->superview() == this) imageView_->setFrame(imageRectForContentRect(content));
  if (titleLabel_->superview() == this) titleLabel_->setFrame(titleRectForContentRect(content));
}

void Button::drawRect(GraphicsContext& ctx, const Rect& rect) {
  (void)rect;
  if (auto bg = currentBackgroundImage()) ctx.drawImage(*bg, backgroundRectForBounds(bounds()));
}

std::string Button::dumpDetails() const {
  std::string out;
  const std::string title = currentTitle();
  if (!title.empty()) out += "title=" + quotedForDump(title);
  // Puts a space only between parts, so the text of a button with no title does not start with
  // one.
  auto add = [&](const std::string& part) {
    if (!out.empty()) out += " ";
    out += part;
  };
  if (auto img = currentImage()) add("image=" + imageForDump(img));
  if (auto bg = currentBackgroundImage()) add("background=" + imageForDump(bg));
  if (!isEnabled()) add("disabled");
  if (isSelected()) add("selected");
  return out;
}

}  // namespace plat::ui
