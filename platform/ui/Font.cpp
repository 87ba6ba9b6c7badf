/*
 * Builds fonts as plain name, size and weight values, and asks the text engine for the metrics
 * each time, so nothing measured is stored here.
 */
#include "platform/ui/Font.h"

#include "platform/Text.h"
#include "platform/ui/TextEngine.h"

namespace plat::ui {

namespace {
const char* const kSystemFontName = ".SystemFont";
const char* const kBoldSystemFontName = ".SystemFont-Bold";

bool nameIsBold(const std::string& name) {
  return text::containsString(name, "Bold") || text::containsString(name, "Heavy") ||
         text::containsString(name, "Black");
}
}  // namespace

// The weight is read from name_, not from the moved-out parameter; that works because name_ is
// declared before bold_.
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

double Font::lineHeight() const {
  const auto m = textengine::metricsOf(*this);
  return m.ascent + m.descent;
}

double Font::ascender() const { return textengine::metricsOf(*this).ascent; }
// The engine's descent is a positive distance, so it is negated: ascent 16 and descent 4 give -4,
// and 16 - (-4) is the line height 20.
double Font::descender() const { return -textengine::metricsOf(*this).descent; }

double Font::widthOfText(std::string_view utf8) const { return textengine::advanceWidthOf(utf8, *this); }

}  // namespace plat::ui
