#include "platform/ui/Font.h"

#include "platform/Text.h"

namespace plat::ui {

namespace {
const char* const kSystemFontName = ".SystemFont";
const char* const kBoldSystemFontName = ".SystemFont-Bold";

bool nameIsBold(const std::string& name) {
  return text::containsString(name, "Bold") || text::containsString(name, "Heavy") ||
         text::containsString(name, "Black");
}
}  // namespace

Font::Font(std::string name, double pointSize)
    : name_(std::move(name)), size_(pointSize), bold_(nameIsBold(name_)) {}

Font Font::systemFontOfSize(double size) { return Font(kSystemFontName, size); }
Font Font::boldSystemFontOfSize(double size) { return Font(kBoldSystemFontName, size); }
Font Font::fontWithName(const std::string& name, double size) { return Font(name, size); }

Font Font::fontWithSize(double size) const {
  Font f = *this;
  f.size_ = size;
  return f;
}

bool isZeroWidthCharacter(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200B ||
         c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF ||
         (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0100 && c <= 0xE01EF) ||
         (c >= 0xE0020 && c <= 0xE007F);
}

bool isWideCharacter(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x2600 && c <= 0x27BF) ||
         (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

double Font::advanceOf(char32_t c) const {
  if (c == '\n' || c == '\r' || isZeroWidthCharacter(c)) return 0;
  if (isWideCharacter(c)) return size_;
  if (c == ' ' || c == 0x00A0 || c == '\t') return size_ * 0.25;
  return size_ * (bold_ ? 0.55 : 0.5);
}

double Font::widthOfText(std::string_view utf8) const {
  double width = 0;
  const std::u16string units = text::toUtf16(utf8);
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    width += advanceOf(c);
  }
  return width;
}

}  // namespace plat::ui
