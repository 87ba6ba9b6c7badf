/*
 * Answers layout and size questions by handing attributed text to textengine::shape(). Before
 * shaping, withParagraphStyle() lets the text's own paragraph style override the caller's options.
 * layoutText() then adds glyph records, while the size functions stop at the geometry and, given a
 * maximum size, cut it with fitToHeight().
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>

#include "platform/ui/TextEngine.h"

namespace plat::ui {

namespace {

// The options with the paragraph style of the text's first character.
TextLayoutOptions withParagraphStyle(const AttributedString& text, const TextLayoutOptions& given) {
  TextLayoutOptions options = given;
  // An empty text has no first character to ask, so the caller's options stand.
  if (text.length() > 0) {
    if (auto style = text.attributesAtIndex(0).paragraphStyle) {
      options.lineSpacing = style->lineSpacing;
      options.alignment = style->alignment;
      options.lineBreakMode = style->lineBreakMode;
    }
  }
  return options;
}

Size fitToHeight(const TextLayoutResult& layout, Size maxSize) {
  // Lines that do not fit the height are left out (one line always counts).
  double height = 0, width = 0;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const LaidOutLine& l = layout.lines[i];
    const double bottom = l.top + l.height;
    if (i > 0 && bottom > maxSize.height + 1e-9) break;
    height = bottom;
    width = std::max(width, l.width);
  }
  return {std::min(width, maxSize.width), height};
}

Size measured(const AttributedString& text, TextLayoutOptions options, Size maxSize) {
  options.width = maxSize.width > 0 ? maxSize.width : kUnboundedWidth;
  if (maxSize.height <= 0) maxSize.height = kUnboundedWidth;
  // Zero or less means no limit; left at 0, the width would make the min() in fitToHeight() return
  // 0.
  if (maxSize.width <= 0) maxSize.width = kUnboundedWidth;
  return fitToHeight(textengine::shape(text, withParagraphStyle(text, options))->geometry, maxSize);
}

}  // namespace

TextLayoutResult layoutText(const AttributedString& text, const TextLayoutOptions& given) {
  const TextLayoutOptions options = withParagraphStyle(text, given);
  std::shared_ptr<const ShapedText> shaped = textengine::shape(text, options);
  // The shaped text is const and shared, so glyphs are added to a copy of its geometry.
  TextLayoutResult result = shaped->geometry;
  result.shaped = std::move(shaped);
  textengine::addGlyphs(result, text, options);
  return result;
}

TextLayoutResult layoutText(const std::string& text, const TextLayoutOptions& options) {
  return layoutText(AttributedString(text), options);
}

Size layoutSize(const AttributedString& text, const TextLayoutOptions& options) {
  return textengine::shape(text, withParagraphStyle(text, options))->geometry.size;
}

Size measureText(const std::string& text, const Font& font, Size maxSize, double lineSpacing, int numberOfLines) {
  TextLayoutOptions options;
  options.font = font;
  options.lineSpacing = lineSpacing;
  options.numberOfLines = numberOfLines;
  return measured(AttributedString(text), options, maxSize);
}

Size measureAttributedText(const AttributedString& text, Size maxSize, int numberOfLines) {
  TextLayoutOptions options;
  options.numberOfLines = numberOfLines;
  return measured(text, options, maxSize);
}

void prepareTextInBackground() { textengine::prepareInBackground(); }

}  // namespace plat::ui
