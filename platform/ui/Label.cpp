/*
 * Keeps a plain string or an attributed text with its style, and measures and draws it through the
 * shared text layout functions. Measuring and drawing both take their text from shownText(), and
 * the reported text rectangle uses the same drawing options as the drawing itself, so the two
 * agree. text_ also mirrors the attributed string, which lets the empty checks and the dump look
 * at text_ alone.
 */
#include "platform/ui/Label.h"

#include <cmath>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"

namespace plat::ui {

Label::Label(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  // drawRect paints only the text, with no backdrop behind it.
  setOpaque(false);
}

void Label::setText(const std::string& text) {
  text_ = text;
  // Without this, shownText() would go on preferring the old attributed text.
  attributed_.reset();
  setNeedsDisplay();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  attributed_ = std::move(text);
  // Read from attributed_, since `text` has been moved from. Passing no value empties the plain
  // text too.
  text_ = attributed_ ? attributed_->string() : std::string();
  setNeedsDisplay();
}

void Label::setFont(const Font& font) {
  font_ = font;
  setNeedsDisplay();
}
void Label::setTextColor(const Color& color) {
  color_ = color;
  setNeedsDisplay();
}
void Label::setHighlighted(bool h) {
  highlighted_ = h;
  setNeedsDisplay();
}
void Label::setEnabled(bool e) {
  enabled_ = e;
  setNeedsDisplay();
}
void Label::setTextAlignment(TextAlignment a) {
  alignment_ = a;
  setNeedsDisplay();
}
void Label::setNumberOfLines(int n) {
  // Negative counts become 0, which means no limit.
  lines_ = n < 0 ? 0 : n;
  setNeedsDisplay();
}
void Label::setLineBreakMode(LineBreakMode m) {
  breakMode_ = m;
  setNeedsDisplay();
}
void Label::setShadowColor(std::optional<Color> c) {
  shadowColor_ = c;
  setNeedsDisplay();
}

AttributedString Label::shownText() const {
  if (attributed_) return *attributed_;
  TextAttributes a;
  a.font = font_;
  a.foregroundColor = color_;
  return AttributedString(text_, a);
}

Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const {
  TextLayoutOptions options;
  options.font = font_;
  options.color = color_;
  options.numberOfLines = numberOfLines;
  // One line is measured at its natural width and then cut to the bounds: 150 points of text in
  // bounds 100 wide gives 100.
  options.lineBreakMode = numberOfLines == 1 ? LineBreakMode::Clipping : LineBreakMode::WordWrapping;
  options.width = numberOfLines == 1 ? kUnboundedWidth : bounds.width();
  const Size s = layoutSize(shownText(), options);
  return Rect(bounds.origin, Size{std::min(s.width, bounds.width()), std::min(s.height, bounds.height())});
}

Size Label::sizeThatFits(Size size) const {
  // A single line ignores every width. Otherwise the preferred width wins over the offered one:
  // 200 preferred and 320 offered wraps at 200.
  const double width = lines_ == 1 ? kUnboundedWidth
                       : preferredWidth_ > 0 ? preferredWidth_
                       : size.width > 0 ? size.width : kUnboundedWidth;
  TextLayoutOptions options;
  options.font = font_;
  options.numberOfLines = lines_;
  options.lineBreakMode = lines_ == 1 ? LineBreakMode::Clipping : LineBreakMode::WordWrapping;
  options.width = width;
  const Size s = layoutSize(shownText(), options);
  // Rounded up so a fractional size still holds the text: 41.2 x 20.3 gives 42 x 21.
  return {std::ceil(s.width), std::ceil(s.height)};
}

TextLayoutOptions Label::drawingOptions(const Rect& rect, const Color& color) const {
  TextLayoutOptions options;
  options.font = font_;
  options.color = color;
  options.alignment = alignment_;
  options.numberOfLines = lines_;
  options.lineBreakMode = breakMode_;
  options.width = rect.width();
  return options;
}

Rect Label::drawnTextRect() const {
  if (text_.empty()) return Rect();
  const Rect rect = bounds();
  const TextLayoutResult layout = layoutText(shownText(), drawingOptions(rect, color_));
  // Centred vertically, as drawTextInRect draws it.
  const double y = rect.y() + std::max(0.0, (rect.height() - layout.size.height) / 2);
  Rect drawn;
  for (const LaidOutLine& line : layout.lines) {
    const Rect box(rect.x() + line.x, y + line.top, line.width, line.height);
    // Lines without area are skipped so they do not stretch the union.
    if (box.width() <= 0 || box.height() <= 0) continue;
    drawn = drawn.isEmpty() ? box : drawn.unionWith(box);
  }
  return drawn;
}

void Label::drawTextInRect(GraphicsContext& ctx, const Rect& rect) {
  Color color = highlighted_ && highlightedColor_ ? *highlightedColor_ : color_;
  // Dimming applies to the highlighted colour as well: alpha 0.8 becomes 0.4.
  if (!enabled_) color = color.withAlpha(color.alpha * 0.5);
  const TextLayoutOptions options = drawingOptions(rect, color);
  AttributedString text = shownText();
  // shownText() has already stamped color_ on plain text, so the highlighted or dimmed colour must
  // replace it over the full length. Attributed text keeps its own attributes.
  if (!attributed_) {
    TextAttributes a;
    a.foregroundColor = color;
    text.addAttributes(a, {0, text.length()});
  }
  // The very layout measured is drawn, centred vertically as labels show
  // their text.
  const TextLayoutResult layout = layoutText(text, options);
  // A 20-point layout in a 44-point rect starts 12 points down. One taller than the rect starts at
  // the top and runs over below.
  const Point origin{rect.x(), rect.y() + std::max(0.0, (rect.height() - layout.size.height) / 2)};
  if (shadowColor_ && !shadowColor_->isClear()) {
    // Drawn first so the text lies over its shadow.
    ctx.drawTextLayout(layout, Point{origin.x + shadowOffset_.width, origin.y + shadowOffset_.height}, *shadowColor_);
  }
  ctx.drawTextLayout(layout, origin);
}

void Label::drawRect(GraphicsContext& ctx, const Rect& rect) {
  (void)rect;
  if (text_.empty()) return;
  // Lays out for the full bounds, so the text's place does not depend on the rect passed in.
  drawTextInRect(ctx, bounds());
}

std::string quotedForDump(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Backslashes are escaped as well, so an escaped quote can be told from a backslash before a
    // quote.
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string Label::dumpDetails() const { return "text=" + quotedForDump(text_); }

}  // namespace plat::ui
