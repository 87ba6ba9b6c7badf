// SearchFieldLayout: what the search screens share: the search field
// across the top (x 10, y 25, 70 points short of the view's width, 30 high,
// rounded, with a magnifier as its left view, the search return key and a
// clear button while editing), the cancel button at its right edge, and the
// result text with the searched word marked in red. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"

namespace plat::ui {
class Button;
class TextField;
class TextFieldDelegate;
}  // namespace plat::ui

namespace searchlayout {

inline constexpr double kFieldX = 10;
inline constexpr double kFieldY = 25;
inline constexpr double kFieldHeight = 30;
// The view's width less this is the field's.
inline constexpr double kFieldWidthInset = 70;
inline constexpr double kCancelWidth = 60;

struct FieldLook {
  // The magnifier picture, shown centred in a square as high as the field.
  std::string leftImage;
  // The picture itself drawn in this colour first, when set.
  std::optional<plat::ui::Color> leftImageColor;
  double fontSize = 14;
  std::string placeholder;
  plat::ui::Color background;
  std::optional<plat::ui::Color> tint;
};

// The field for a view `viewWidth` wide, with the delegate.
std::shared_ptr<plat::ui::TextField> makeSearchField(double viewWidth, const FieldLook& look,
                                                     std::weak_ptr<plat::ui::TextFieldDelegate> delegate);
// A plain grey button of the title in system font 15 at the field's right
// edge and top, kCancelWidth wide and as high as the field.
std::shared_ptr<plat::ui::Button> makeCancelButton(const plat::ui::TextField& field, const std::string& title);
// The text in the font and colour with the first occurrence of `key`
// (compared case-sensitively) in red; no mark for an empty key or one that
// does not occur.
plat::ui::AttributedString markedText(const std::string& text, const std::string& key, double fontSize,
                                      const plat::ui::Color& color);

}  // namespace searchlayout
