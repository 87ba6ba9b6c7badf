// Font: a typeface by name and point size, as the interface names them
// (the system font, its bold, named faces). Every name sets in the
// project's faces through the text engine (TextEngine.h): DejaVu Sans
// Condensed (bold when the name says so; the designed condensed cut, as
// narrow as the phone's faces), WenQuanYi Micro Hei for CJK and Noto Color
// Emoji for emoji, found by the engine's font fallback. The metrics below
// are the engine's for the font's first face, so a line of text in the
// font is exactly lineHeight() high wherever it is measured or drawn. A
// plain value; safe from any thread.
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

  // Height of one line (ascender - descender), ascender above the
  // baseline, descender below it (negative).
  double lineHeight() const;
  double ascender() const;
  double descender() const;
  // Width of a text set on a single line, shaped (kerning, fallback faces)
  // as the text measure sets it; line breaks count as nothing, trailing
  // spaces count.
  double widthOfText(std::string_view utf8) const;

  bool operator==(const Font&) const = default;

 private:
  std::string name_ = ".SystemFont";
  double size_ = 17;
  bool bold_ = false;
};

}  // namespace plat::ui
