/*
 * Makes random letters and converts money texts, colour texts and text heights, each call working
 * from its arguments alone. Colour reading runs in two steps: hexColorComponents cleans and checks
 * the text, then hexPair reads each pair of digits.
 */
#include "app/core/StringUtil.h"

#include <cstdint>

#include "platform/Crypto.h"
#include "platform/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextView.h"

std::string StringUtil::getRandString(int count) {
  std::string out;
  if (count <= 0) return out;
  out.reserve(static_cast<size_t>(count));
  // Bytes of 234 and above are dropped so that every letter is equally likely
  // (234 = 9 * 26).
  while (out.size() < static_cast<size_t>(count)) {
    // About 91% of byte values (234 of 256) pass, so a batch of twice the count nearly always
    // suffices; otherwise the outer loop draws another. Without the cut-off, A to V would each
    // come from ten byte values and W to Z from nine.
    for (uint8_t b : plat::Crypto::randomBytes(static_cast<size_t>(count) * 2)) {
      if (b >= 234) continue;
      out.push_back(static_cast<char>('A' + b % 26));
      if (out.size() == static_cast<size_t>(count)) break;
    }
  }
  return out;
}

std::string StringUtil::getYuanWithFen(std::string_view fen) {
  return plat::text::format("%0.2f", plat::text::doubleValue(fen) / 100);
}

std::string StringUtil::getFenWithYuan(std::string_view yuan) {
  return plat::text::format("%0.f", plat::text::doubleValue(yuan) * 100);
}

namespace {
// Expects upper-case digits, which the caller provides. "1F" gives 1 * 16 + 15 = 31, while "1G"
// stops after the first digit and gives 1.
int hexPair(std::string_view pair) {
  int value = 0;
  for (char c : pair) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      break;  // the leading hexadecimal digits only, as a scanner reads them
    }
    value = value * 16 + digit;
  }
  return value;
}
}  // namespace

std::optional<std::array<int, 3>> StringUtil::hexColorComponents(std::string_view text,
                                                                 bool acceptZeroX) {
  std::string s = plat::text::uppercaseAscii(plat::text::trimWhitespaceAndNewlines(text));
  // A first filter only: "#12345" passes with six characters and is refused below, when five
  // remain.
  if (s.size() < 6) return std::nullopt;
  // The order matters: "0X#FF8000" loses both prefixes and gives 255, 128, 0, whereas "#0XFF8000"
  // keeps its "0X" and is refused for its length.
  if (acceptZeroX && plat::text::hasPrefix(s, "0X")) s = s.substr(2);
  if (plat::text::hasPrefix(s, "#")) s = s.substr(1);
  if (s.size() != 6) return std::nullopt;
  const std::string_view v(s);
  return std::array<int, 3>{hexPair(v.substr(0, 2)), hexPair(v.substr(2, 2)), hexPair(v.substr(4, 2))};
}

plat::ui::Color StringUtil::colorWithHexString(std::string_view text) {
  const auto rgb = hexColorComponents(text, true);
  if (!rgb) return plat::ui::Color::clearColor();
  // The divisor is 255.0 because integer division would turn every component below 255 into 0.
  return plat::ui::Color::rgba((*rgb)[0] / 255.0, (*rgb)[1] / 255.0, (*rgb)[2] / 255.0, 1);
}

namespace {
// A plain attributed text without a font draws in 12-point type.
constexpr double kPlainTextFontSize = 12;
constexpr double kTextInset = 16;
}  // namespace

double StringUtil::heightForString(const std::string& text, double width) {
  // The inset narrows the layout and is added to the height afterwards: for a width of 320 the
  // text wraps at 304. The width has to exceed 16 to leave any room.
  const plat::ui::Size size =
      plat::ui::measureText(text, plat::ui::Font::systemFontOfSize(kPlainTextFontSize),
                            {width - kTextInset, plat::ui::kUnboundedWidth});
  return size.height + kTextInset;
}

double StringUtil::heightForTextView(const plat::ui::TextView& textView, double width) {
  return textView.sizeThatFits({width, plat::ui::kUnboundedWidth}).height;
}
