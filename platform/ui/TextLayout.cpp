#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextAttachment.h"

namespace plat::ui {

namespace {

const char32_t kEllipsis = 0x2026;

bool isBreak(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }
bool isSpace(char32_t c) { return c == ' ' || c == '\t'; }

std::vector<LaidOutGlyph> glyphsOf(const AttributedString& text, const TextLayoutOptions& options) {
  std::vector<LaidOutGlyph> out;
  const std::u16string units = text::toUtf16(text.string());
  for (size_t i = 0; i < units.size(); ++i) {
    const size_t index = i;
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    const TextAttributes a = text.attributesAtIndex(index);
    LaidOutGlyph g;
    g.character = c;
    g.index = index;
    g.font = a.font.value_or(options.font);
    g.color = a.foregroundColor.value_or(options.color);
    g.attachment = a.attachment;
    g.background = a.backgroundColor;
    g.border = a.border;
    g.underline = a.underlineStyle.value_or(0) != 0;
    if (a.strikethroughStyle.value_or(0) != 0) g.strikethrough = a.strikethroughColor.value_or(g.color);
    g.advance = g.font.advanceOf(c) + (a.kern ? *a.kern : 0);
    out.push_back(std::move(g));
  }
  return out;
}

double trailingTrimmedWidth(const LaidOutLine& line) {
  double w = 0;
  for (const auto& g : line.glyphs) {
    if (!isSpace(g.character) && !isBreak(g.character)) w = std::max(w, g.x + g.advance);
  }
  return w;
}

void finishLine(LaidOutLine& line, const Font& fallback) {
  double ascent = 0, descent = 0;
  bool any = false;
  for (const auto& g : line.glyphs) {
    if (g.attachment) {
      ascent = std::max(ascent, g.attachmentBounds.height() + g.attachmentBounds.y());
      descent = std::max(descent, -g.attachmentBounds.y());
      any = true;
      continue;
    }
    ascent = std::max(ascent, g.font.ascender());
    descent = std::max(descent, -g.font.descender());
    any = true;
  }
  if (!any) {
    ascent = fallback.ascender();
    descent = -fallback.descender();
  }
  line.baseline = ascent;
  line.height = ascent + descent;
  line.width = trailingTrimmedWidth(line);
  std::string s;
  for (const auto& g : line.glyphs) {
    if (!isBreak(g.character)) text::appendUtf8(s, g.character);
  }
  line.text = s;
  if (!line.glyphs.empty()) {
    const auto& first = line.glyphs.front();
    const auto& last = line.glyphs.back();
    const size_t lastUnits = last.character >= 0x10000 ? 2 : 1;
    line.range = {first.index, last.index + lastUnits - first.index};
  }
}

}  // namespace

TextLayoutResult layoutText(const AttributedString& text, const TextLayoutOptions& given) {
  TextLayoutOptions options = given;
  if (text.length() > 0) {
    if (auto style = text.attributesAtIndex(0).paragraphStyle) {
      options.lineSpacing = style->lineSpacing;
      options.alignment = style->alignment;
      options.lineBreakMode = style->lineBreakMode;
    }
  }
  TextLayoutResult result;
  std::vector<LaidOutGlyph> glyphs = glyphsOf(text, options);
  const double width = options.width > 0 ? options.width : kUnboundedWidth;
  const bool charWrap = options.lineBreakMode == LineBreakMode::CharWrapping;
  // Truncating and clipping modes still wrap by words when more than one
  // line may show; only the last line shown is cut.
  const bool wraps = options.lineBreakMode == LineBreakMode::WordWrapping || charWrap ||
                     options.numberOfLines != 1;

  LaidOutLine line;
  double x = 0;
  double top = 0;
  auto place = [&](LaidOutGlyph g) {
    g.x = x;
    if (g.attachment) {
      const Rect fragment(0, top, width, options.font.lineHeight());
      g.attachmentBounds = g.attachment->attachmentBounds(fragment, {x, top}, g.index);
      g.advance = g.attachmentBounds.width();
    }
    x += g.advance;
    line.glyphs.push_back(std::move(g));
  };
  auto newLine = [&] {
    finishLine(line, options.font);
    line.top = top;
    top += line.height + options.lineSpacing;
    result.lines.push_back(std::move(line));
    line = LaidOutLine();
    x = 0;
  };

  for (size_t i = 0; i < glyphs.size(); ++i) {
    LaidOutGlyph& g = glyphs[i];
    if (isBreak(g.character)) {
      // CR LF is one break.
      if (g.character == '\r' && i + 1 < glyphs.size() && glyphs[i + 1].character == '\n') ++i;
      if (i + 1 < glyphs.size()) newLine();
      continue;
    }
    const double advance = g.attachment ? 0 : g.advance;
    const bool overflows = wraps && !line.glyphs.empty() && !isSpace(g.character) &&
                           x + advance > width + 1e-9;
    if (overflows) {
      // Break at the last space or around a wide character of the line,
      // else between characters.
      size_t cut = line.glyphs.size();
      if (!charWrap && !isWideCharacter(g.character)) {
        for (size_t k = line.glyphs.size(); k > 0; --k) {
          const char32_t c = line.glyphs[k - 1].character;
          if (isSpace(c) || isWideCharacter(c)) {
            cut = k;
            break;
          }
        }
      }
      std::vector<LaidOutGlyph> carried(line.glyphs.begin() + static_cast<std::ptrdiff_t>(cut), line.glyphs.end());
      line.glyphs.resize(cut);
      newLine();
      for (auto& c : carried) place(std::move(c));
    }
    place(std::move(g));
  }
  if (!line.glyphs.empty()) newLine();

  // The line limit, with an ellipsis at the end of the last line shown
  // when the mode truncates.
  if (options.numberOfLines > 0 && static_cast<int>(result.lines.size()) > options.numberOfLines) {
    result.lines.resize(static_cast<size_t>(options.numberOfLines));
    result.truncated = true;
  }
  const bool truncating = options.lineBreakMode == LineBreakMode::TruncatingTail ||
                          options.lineBreakMode == LineBreakMode::TruncatingHead ||
                          options.lineBreakMode == LineBreakMode::TruncatingMiddle;
  if (truncating && !result.lines.empty()) {
    LaidOutLine& last = result.lines.back();
    const bool tooWide = last.width > width + 1e-9;
    if (result.truncated || tooWide) {
      const Font font = last.glyphs.empty() ? options.font : last.glyphs.back().font;
      const Color color = last.glyphs.empty() ? options.color : last.glyphs.back().color;
      const double ellipsis = font.advanceOf(kEllipsis);
      while (!last.glyphs.empty() &&
             (last.glyphs.back().x + last.glyphs.back().advance + ellipsis > width + 1e-9 ||
              isSpace(last.glyphs.back().character))) {
        last.glyphs.pop_back();
      }
      LaidOutGlyph dots;
      dots.character = kEllipsis;
      dots.index = last.glyphs.empty() ? last.range.location : last.glyphs.back().index;
      dots.font = font;
      dots.color = color;
      dots.advance = ellipsis;
      dots.x = last.glyphs.empty() ? 0 : last.glyphs.back().x + last.glyphs.back().advance;
      const text::Range kept = last.range;
      last.glyphs.push_back(dots);
      finishLine(last, options.font);
      last.range = kept;
      result.truncated = true;
    }
  }

  double maxWidth = 0, height = 0;
  for (size_t i = 0; i < result.lines.size(); ++i) {
    LaidOutLine& l = result.lines[i];
    l.top = height;
    height += l.height + (i + 1 < result.lines.size() ? options.lineSpacing : 0);
    maxWidth = std::max(maxWidth, l.width);
  }
  const double box = width < kUnboundedWidth ? width : maxWidth;
  for (LaidOutLine& l : result.lines) {
    switch (options.alignment) {
      case TextAlignment::Center: l.x = (box - l.width) / 2; break;
      case TextAlignment::Right: l.x = box - l.width; break;
      default: l.x = 0; break;
    }
  }
  result.size = {maxWidth, height};
  return result;
}

TextLayoutResult layoutText(const std::string& text, const TextLayoutOptions& options) {
  return layoutText(AttributedString(text), options);
}

namespace {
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
}  // namespace

Size measureText(const std::string& text, const Font& font, Size maxSize, double lineSpacing, int numberOfLines) {
  TextLayoutOptions options;
  options.font = font;
  options.width = maxSize.width > 0 ? maxSize.width : kUnboundedWidth;
  options.lineSpacing = lineSpacing;
  options.numberOfLines = numberOfLines;
  if (maxSize.height <= 0) maxSize.height = kUnboundedWidth;
  if (maxSize.width <= 0) maxSize.width = kUnboundedWidth;
  return fitToHeight(layoutText(text, options), maxSize);
}

Size measureAttributedText(const AttributedString& text, Size maxSize, int numberOfLines) {
  TextLayoutOptions options;
  options.width = maxSize.width > 0 ? maxSize.width : kUnboundedWidth;
  options.numberOfLines = numberOfLines;
  if (maxSize.height <= 0) maxSize.height = kUnboundedWidth;
  if (maxSize.width <= 0) maxSize.width = kUnboundedWidth;
  return fitToHeight(layoutText(text, options), maxSize);
}

}  // namespace plat::ui
