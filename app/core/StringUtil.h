// StringUtil: random letters, the fen/yuan money texts of the money screens,
// hex colours and text heights. Class operations only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Color.h"

namespace plat::ui {
class TextView;
}

class StringUtil {
 public:
  // `count` upper-case letters A-Z, each drawn uniformly from the system's
  // cryptographic random source; 0 or less gives the empty text.
  static std::string getRandString(int count);
  // Fen text / 100 as "%0.2f"; a text that is not a number reads 0.
  static std::string getYuanWithFen(std::string_view fen);
  // Yuan text * 100 as "%0.f" (to nearest, ties to even, on the binary
  // value: "19.99" -> "1999", "0.005" -> "0", "1.005" -> "100").
  static std::string getFenWithYuan(std::string_view yuan);
  // "#RRGGBB" or "0XRRGGBB" (blanks around, any case) as an opaque colour;
  // a pair that does not read gives 0; any other text the clear colour.
  static plat::ui::Color colorWithHexString(std::string_view text);
  // The one reading of six-digit hex colour texts that the colour readers
  // share: blanks and line ends around are trimmed and the text upper-
  // cased; fewer than 6 characters give none; a leading "0X" (only when
  // `acceptZeroX`), then one "#", is dropped; exactly 6 characters must
  // remain, read as red, green and blue pairs (a pair counts its leading
  // hexadecimal digits only, so "GG" reads 0).
  static std::optional<std::array<int, 3>> hexColorComponents(std::string_view text,
                                                              bool acceptZeroX);
  // The height of `text` laid out in the default font of a plain
  // attributed text for `width` - 16, plus 16.
  static double heightForString(const std::string& text, double width);
  // The height of the size that fits the text view for `width` and an
  // unbounded height.
  static double heightForTextView(const plat::ui::TextView& textView, double width);
};
