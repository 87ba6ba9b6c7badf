// AttributedString: a text with attributes over ranges of UTF-16 units
// (font, colours, paragraph style, attachments), the way rich texts,
// labels and text views hold styled text. A plain value.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace plat::ui {

class TextAttachment;

enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };
enum class LineBreakMode {
  WordWrapping,
  CharWrapping,
  Clipping,
  TruncatingHead,
  TruncatingTail,
  TruncatingMiddle,
};

struct ParagraphStyle {
  double lineSpacing = 0;  // added between lines
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
  double firstLineHeadIndent = 0;
  double headIndent = 0;
  double paragraphSpacing = 0;
  bool operator==(const ParagraphStyle&) const = default;
};

// A rounded box drawn behind a run (a word shown as a bubble): its fill,
// then its outline, around the run's glyphs on each line it covers. The
// insets take off the run's rectangle (line top to line bottom), so
// negative ones grow the box; the corner radius is capped at half the
// box's height.
struct TextBorder {
  double strokeWidth = 1;
  Color strokeColor = Color::blackColor();
  Color fillColor = Color::clearColor();
  double cornerRadius = 0;
  EdgeInsets insets;
  bool operator==(const TextBorder&) const = default;
};

// Attributes of a run; unset ones take the defaults of whoever draws.
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<Color> backgroundColor;
  std::optional<ParagraphStyle> paragraphStyle;
  std::optional<double> kern;
  std::optional<int> underlineStyle;
  // A line through the middle of the text (non-zero: single), in its own
  // colour or the text's.
  std::optional<int> strikethroughStyle;
  std::optional<Color> strikethroughColor;
  std::shared_ptr<TextAttachment> attachment;
  std::optional<TextBorder> border;
  // Later values win.
  void mergeFrom(const TextAttributes& other);
};

// The character that stands for an attachment.
extern const char* const kAttachmentCharacter;  // U+FFFC in UTF-8

class AttributedString {
 public:
  AttributedString() = default;
  explicit AttributedString(std::string text, const TextAttributes& attributes = {});
  static AttributedString withAttachment(std::shared_ptr<TextAttachment> attachment);

  const std::string& string() const { return text_; }
  size_t length() const;  // UTF-16 units

  void append(const AttributedString& other);
  void insert(const AttributedString& other, size_t location);
  void replaceCharacters(text::Range range, const std::string& text);
  void deleteCharacters(text::Range range);
  // Adds (merges) attributes over a range; setAttributes replaces them.
  void addAttributes(const TextAttributes& attributes, text::Range range);
  void setAttributes(const TextAttributes& attributes, text::Range range);
  void removeAttachments(text::Range range);
  // The attributes at a UTF-16 index, and how far they hold.
  TextAttributes attributesAtIndex(size_t index, text::Range* effectiveRange = nullptr) const;
  AttributedString attributedSubstring(text::Range range) const;

  struct Run {
    text::Range range;
    TextAttributes attributes;
  };
  // Runs of equal attributes covering the whole text, in order.
  std::vector<Run> runs() const;
  // Every attachment with its index.
  std::vector<std::pair<size_t, std::shared_ptr<TextAttachment>>> attachments() const;

 private:
  std::string text_;
  // Per UTF-16 unit, an index into attributes_ (compact enough for texts
  // of screens).
  std::vector<uint32_t> unitAttributes_;
  std::vector<TextAttributes> attributes_;
  uint32_t intern(const TextAttributes& attributes);
};

}  // namespace plat::ui
