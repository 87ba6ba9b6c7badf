// Label: a read-only text: plain or attributed, in a font and colour, with
// alignment, a number of lines, a line-break mode and a shadow. It measures
// itself by the text measure (TextLayout.h) and draws its text centred
// vertically in its bounds. Takes no touches by default. Main thread.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace plat::ui {

struct TextLayoutOptions;

class Label : public View {
 public:
  explicit Label(const Rect& frame = Rect());

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  // Set: shown instead of the plain text (its string is text()).
  const std::optional<AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  void setFont(const Font& font);
  const Color& textColor() const { return color_; }
  void setTextColor(const Color& color);
  std::optional<Color> highlightedTextColor() const { return highlightedColor_; }
  void setHighlightedTextColor(std::optional<Color> color) { highlightedColor_ = color; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a);
  // 0: as many as the text needs.
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n);
  LineBreakMode lineBreakMode() const { return breakMode_; }
  void setLineBreakMode(LineBreakMode m);
  std::optional<Color> shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<Color> c);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size s) { shadowOffset_ = s; }
  double preferredMaxLayoutWidth() const { return preferredWidth_; }
  void setPreferredMaxLayoutWidth(double w) { preferredWidth_ = w; }

  // The text's rectangle in `bounds` for at most `numberOfLines` lines.
  virtual Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;
  // Where its text is drawn, in its own coordinates: the lines as they are
  // laid out for its width and drawn (aligned, cut, centred vertically);
  // they may run past its bounds. Empty for no text.
  Rect drawnTextRect() const;
  virtual void drawTextInRect(GraphicsContext& context, const Rect& rect);

  Size sizeThatFits(Size size) const override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  std::string dumpDetails() const override;

 private:
  AttributedString shownText() const;
  // How its text is laid out to be drawn in `rect`, in `color`.
  TextLayoutOptions drawingOptions(const Rect& rect, const Color& color) const;
  std::string text_;
  std::optional<AttributedString> attributed_;
  Font font_ = Font::systemFontOfSize(17);
  Color color_ = Color::blackColor();
  std::optional<Color> highlightedColor_;
  bool highlighted_ = false;
  bool enabled_ = true;
  TextAlignment alignment_ = TextAlignment::Natural;
  int lines_ = 1;
  LineBreakMode breakMode_ = LineBreakMode::TruncatingTail;
  std::optional<Color> shadowColor_;
  Size shadowOffset_{0, -1};
  double preferredWidth_ = 0;
};

// Dumps quote texts this way: "..." with quotes and line breaks escaped.
std::string quotedForDump(const std::string& text);

}  // namespace plat::ui
