/*
 * Builds the widgets that sit across the top of a search screen and the coloured text of its
 * results. The field has to exist before the cancel button, because makeCancelButton takes its
 * position and height from the field's frame. markedText is independent of both and works on
 * strings alone. No state is kept between calls: each one returns a new object for the caller to
 * place.
 */
#include "app/home/search/SearchFieldLayout.h"

#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"

namespace searchlayout {

namespace ui = plat::ui;

constexpr double kCornerRadius = 5;
constexpr double kCancelFontSize = 15;

std::shared_ptr<ui::TextField> makeSearchField(double viewWidth, const FieldLook& look,
                                               std::weak_ptr<ui::TextFieldDelegate> delegate) {
  // In a view 320 wide the field runs from x 10 to 260, and the cancel button's 60 points then end
  // exactly at 320. The inset equals kFieldX plus kCancelWidth, so the three constants have to
  // change together.
  auto field = std::make_shared<ui::TextField>(
      ui::Rect{{kFieldX, kFieldY}, {viewWidth - kFieldWidthInset, kFieldHeight}});
  if (look.tint) field->setTintColor(*look.tint);
  auto magnifier = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {kFieldHeight, kFieldHeight}});
  ui::Image::Ptr picture = ui::Image::imageNamed(look.leftImage);
  // A picture that was not found stays null and is not tinted; the left view then keeps its size
  // but shows nothing.
  if (picture && look.leftImageColor) picture = picture->imageTintedWithColor(*look.leftImageColor);
  magnifier->setImage(picture);
  magnifier->setContentMode(ui::ContentMode::Center);
  magnifier->setTintColor(ui::Color::grayColor());
  field->setLeftView(magnifier);
  field->setLeftViewMode(ui::TextFieldViewMode::Always);
  field->setTextColor(ui::Color::blackColor());
  field->setFont(ui::Font::systemFontOfSize(look.fontSize));
  field->setPlaceholder(look.placeholder);
  field->layer().setCornerRadius(kCornerRadius);
  field->setClipsToBounds(true);
  field->setBackgroundColor(look.background);
  field->setReturnKeyType(ui::ReturnKeyType::Search);
  field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  field->setDelegate(std::move(delegate));
  return field;
}

std::shared_ptr<ui::Button> makeCancelButton(const ui::TextField& field, const std::string& title) {
  auto button = std::make_shared<ui::Button>();
  button->setTitle(title, ui::kControlStateNormal);
  button->setTitleColor(ui::Color::grayColor(), ui::kControlStateNormal);
  button->titleLabel()->setFont(ui::Font::systemFontOfSize(kCancelFontSize));
  button->sizeToFit();
  const ui::Rect f = field.frame();
  // Replaces the size sizeToFit chose, so a long title does not widen the button.
  button->setFrame({{f.origin.x + f.size.width, f.origin.y}, {kCancelWidth, f.size.height}});
  return button;
}

ui::AttributedString markedText(const std::string& text, const std::string& key, double fontSize,
                                const ui::Color& color) {
  ui::TextAttributes plain;
  plain.font = ui::Font::systemFontOfSize(fontSize);
  plain.foregroundColor = color;
  ui::AttributedString marked(text, plain);
  const size_t at = key.empty() ? std::string::npos : text.find(key);
  if (at == std::string::npos) return marked;
  ui::TextAttributes red;
  red.foregroundColor = ui::Color::redColor();
  // find counts bytes but the range counts UTF-16 units. For the UTF-8 text "搜索ab" and the key
  // "ab", `at` is 6 while the range starts at 2 and is 2 long.
  marked.addAttributes(red, {plat::text::utf16Length(std::string_view(text).substr(0, at)),
                             plat::text::utf16Length(key)});
  return marked;
}

}  // namespace searchlayout
