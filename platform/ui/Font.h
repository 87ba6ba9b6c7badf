// Font: a typeface by name and point size, with the one deterministic
// metrics model that every measurement of text in the headless interface
// uses, so that heights computed from texts are the same numbers on every
// machine and every run.
//
// Metrics model, for a font of size s (points):
//   line height  = 1.2 s     ascender = 0.95 s     descender = -0.25 s
//   advance of a character:
//     combining marks, zero-width joiners, variation selectors  0
//     wide characters (CJK ideographs, kana, Hangul, full-width forms,
//       emoji and other pictographs)                            1.0 s
//     the space and the no-break space                          0.25 s
//     any other character                                       0.5 s (bold 0.55 s)
// Rendered pictures draw with real faces (DejaVu Sans, and a CJK face for
// wide characters) placed at the positions this model computes.
#pragma once

#include <string>
#include <string_view>

namespace plat::ui {

class Font {
 public:
  Font() = default;
  Font(std::string name, double pointSize);

  static Font systemFontOfSize(double size);
  static Font boldSystemFontOfSize(double size);
  // A named face ("Helvetica-Bold", "HelveticaNeue-Medium"); weights named
  // Bold, Heavy or Black in the name are bold.
  static Font fontWithName(const std::string& name, double size);

  const std::string& fontName() const { return name_; }
  double pointSize() const { return size_; }
  bool isBold() const { return bold_; }
  Font fontWithSize(double size) const;

  double lineHeight() const { return size_ * 1.2; }
  double ascender() const { return size_ * 0.95; }
  double descender() const { return -size_ * 0.25; }
  // Advance of one character, by the model above.
  double advanceOf(char32_t c) const;
  // Width of a single line of text (line breaks count as nothing).
  double widthOfText(std::string_view utf8) const;

  bool operator==(const Font&) const = default;

 private:
  std::string name_ = ".SystemFont";
  double size_ = 17;
  bool bold_ = false;
};

// True for the characters the model counts wide.
bool isWideCharacter(char32_t c);
// True for characters that take no room of their own.
bool isZeroWidthCharacter(char32_t c);

}  // namespace plat::ui
