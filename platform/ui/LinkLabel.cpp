#include "platform/ui/LinkLabel.h"

#include <algorithm>
#include <regex>

#include "platform/ui/TextLayout.h"
#include "platform/ui/Touch.h"

namespace plat::ui {

namespace linklabel {

// A scheme, "://" and everything up to a blank: every address a sender may
// write is found, so that the receiver can decide which ones it opens.
const std::regex& urlPattern() {
  static const std::regex re(R"([A-Za-z][A-Za-z0-9+.\-]*://[^\s<>"]+)");
  return re;
}
const std::regex& emailPattern() {
  static const std::regex re(R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})");
  return re;
}
const std::regex& phonePattern() {
  static const std::regex re(R"(\+?[0-9][0-9\-]{5,}[0-9])");
  return re;
}
const std::regex& mentionPattern() {
  static const std::regex re(R"(@[^\s@#]+)");
  return re;
}
const std::regex& topicPattern() {
  static const std::regex re(R"(#[^#\s]+#)");
  return re;
}

struct ByteLink {
  LinkType type;
  size_t begin;
  size_t end;
};

void collect(const std::string& text, const std::regex& re, LinkType type,
             std::vector<ByteLink>& found) {
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it) {
    const size_t begin = static_cast<size_t>(it->position());
    const size_t end = begin + static_cast<size_t>(it->length());
    const bool overlaps = std::any_of(found.begin(), found.end(), [&](const ByteLink& l) {
      return begin < l.end && l.begin < end;
    });
    if (!overlaps) found.push_back({type, begin, end});
  }
}

}  // namespace linklabel

LinkLabel::LinkLabel(const Rect& frame) : Label(frame), linkColor_(Color::fromBytes(0, 122, 255)) {
  setUserInteractionEnabled(true);
}

std::vector<DetectedLink> LinkLabel::detectLinks(const std::string& text, bool mentions,
                                                 bool topics) {
  std::vector<linklabel::ByteLink> found;
  // Earlier kinds win where two would overlap (an address holding digits).
  linklabel::collect(text, linklabel::urlPattern(), LinkType::Url, found);
  linklabel::collect(text, linklabel::emailPattern(), LinkType::Email, found);
  if (mentions) linklabel::collect(text, linklabel::mentionPattern(), LinkType::Mention, found);
  if (topics) linklabel::collect(text, linklabel::topicPattern(), LinkType::Topic, found);
  linklabel::collect(text, linklabel::phonePattern(), LinkType::PhoneNumber, found);
  std::sort(found.begin(), found.end(),
            [](const linklabel::ByteLink& a, const linklabel::ByteLink& b) { return a.begin < b.begin; });
  std::vector<DetectedLink> links;
  for (const auto& l : found) {
    DetectedLink link;
    link.type = l.type;
    link.text = text.substr(l.begin, l.end - l.begin);
    link.range.location = text::utf16Length(std::string_view(text).substr(0, l.begin));
    link.range.length = text::utf16Length(link.text);
    links.push_back(std::move(link));
  }
  return links;
}

void LinkLabel::setText(const std::string& text) {
  plain_ = text;
  rebuild();
}

void LinkLabel::setMentionDetection(bool on) {
  mentions_ = on;
  rebuild();
}

void LinkLabel::setTopicDetection(bool on) {
  topics_ = on;
  rebuild();
}

void LinkLabel::setLineSpacing(double spacing) {
  lineSpacing_ = spacing;
  rebuild();
}

void LinkLabel::setLinkColor(const Color& color) {
  linkColor_ = color;
  rebuild();
}

void LinkLabel::rebuild() {
  links_ = detectLinks(plain_, mentions_, topics_);
  TextAttributes base;
  base.font = font();
  base.foregroundColor = textColor();
  ParagraphStyle style;
  style.lineSpacing = lineSpacing_;
  style.alignment = textAlignment();
  base.paragraphStyle = style;
  AttributedString shown(plain_, base);
  TextAttributes link;
  link.foregroundColor = linkColor_;
  link.underlineStyle = 1;
  for (const DetectedLink& l : links_) shown.addAttributes(link, l.range);
  setAttributedText(std::move(shown));
}

const DetectedLink* LinkLabel::linkAtPoint(Point point) const {
  if (links_.empty() || !attributedText()) return nullptr;
  TextLayoutOptions options;
  options.font = font();
  options.color = textColor();
  options.numberOfLines = numberOfLines();
  options.width = bounds().width();
  const TextLayoutResult layout = layoutText(*attributedText(), options);
  // The text is drawn centred vertically in the bounds.
  const double top = std::max(0.0, (bounds().height() - layout.size.height) / 2);
  for (const LaidOutLine& line : layout.lines) {
    const double y = point.y - top - line.top;
    if (y < 0 || y >= line.height) continue;
    for (const LaidOutGlyph& glyph : line.glyphs) {
      const double x = point.x - line.x - glyph.x;
      if (x < 0 || x >= glyph.advance) continue;
      for (const DetectedLink& l : links_) {
        if (glyph.index >= l.range.location && glyph.index < l.range.end()) return &l;
      }
      return nullptr;
    }
  }
  return nullptr;
}

void LinkLabel::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
  if (!touches.empty()) {
    if (const DetectedLink* link = linkAtPoint(touches.front()->locationInView(this))) {
      if (tapped_) {
        const DetectedLink copy = *link;  // the block may change the text
        tapped_(copy.text, copy.type);
      }
      return;
    }
  }
  Label::touchesEnded(touches, event);
}

}  // namespace plat::ui
