// TextLayout: lines of a text laid out for a width by the text engine
// (TextEngine.cpp: Pango over HarfBuzz with the project's faces): shaped
// advances with kerning and font fallback, word wrapping by the Unicode
// line-breaking rules (a word longer than the line breaks between
// characters), forced breaks, line spacing, a line limit with truncation
// (an ellipsis), alignment, and attachments placed as single characters.
// The one text measure of the interface: labels, text views, drawing and
// the screens' row heights all come from here, and drawing shows the very
// layout measured, so the same text, font and width always give the same
// size and the picture shows it. Safe from any thread.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"

namespace plat::ui {

inline constexpr double kUnboundedWidth = std::numeric_limits<double>::max();

// One cluster of a line (what the engine shapes as one unit: a character
// with its marks, an emoji sequence, a ligature, the ellipsis).
struct LaidOutGlyph {
  char32_t character = 0;  // its first character (U+2026 for the ellipsis)
  size_t index = 0;   // UTF-16 index in the text
  double x = 0;       // left edge in the line
  double advance = 0;
  Font font;
  Color color;
  std::optional<Color> background;
  std::optional<TextBorder> border;
  bool underline = false;
  // The colour of the line through the glyph, when it has one.
  std::optional<Color> strikethrough;
  std::shared_ptr<TextAttachment> attachment;
  Rect attachmentBounds;
};

struct LaidOutLine {
  std::string text;  // what the line shows (an ellipsis added when cut)
  text::Range range;
  double width = 0;  // trailing spaces not counted
  double top = 0;
  double height = 0;
  double baseline = 0;  // from the line's top
  double x = 0;         // left edge after alignment
  std::vector<LaidOutGlyph> glyphs;
};

// The engine's shaped lines behind a layout (TextEngine.h), which
// drawing shows as they were measured.
struct ShapedText;

struct TextLayoutResult {
  std::vector<LaidOutLine> lines;
  Size size;  // width of the widest line, height of all lines and spacing
  bool truncated = false;
  std::shared_ptr<const ShapedText> shaped;
};

struct TextLayoutOptions {
  double width = kUnboundedWidth;
  int numberOfLines = 0;  // 0: no limit
  LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
  TextAlignment alignment = TextAlignment::Natural;
  double lineSpacing = 0;
  // Defaults of runs that carry none.
  Font font = Font::systemFontOfSize(17);
  Color color = Color::blackColor();
};

TextLayoutResult layoutText(const AttributedString& text, const TextLayoutOptions& options);
TextLayoutResult layoutText(const std::string& text, const TextLayoutOptions& options);
// layoutText(text, options).size, without making the glyph records.
Size layoutSize(const AttributedString& text, const TextLayoutOptions& options);

// The size of a text drawn in `font` within `maxSize` (the phone's
// bounding rectangle of a text for a width), not rounded.
Size measureText(const std::string& text, const Font& font, Size maxSize,
                 double lineSpacing = 0, int numberOfLines = 0);
Size measureAttributedText(const AttributedString& text, Size maxSize, int numberOfLines = 0);

// Sets the text engine up and readies the fonts the interface sets most in
// the background, once a process (later calls do nothing). The system's
// start calls it before the application's launch, which calls it too, so
// the first screens find the engine ready.
void prepareTextInBackground();

}  // namespace plat::ui
