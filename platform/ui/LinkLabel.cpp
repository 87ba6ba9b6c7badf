#include "platform/ui/LinkLabel.h"

#include <algorithm>

#include "platform/ui/TextLayout.h"
#include "platform/ui/Touch.h"

namespace plat::ui {

namespace linklabel {

// Hand-written scanners, each one pass over the bytes: a message may be
// as long as a sender likes, and a backtracking matcher would recurse
// once a character. All the marks they look for are ASCII; other bytes
// count as neither letters nor blanks.

struct ByteLink {
  LinkType type;
  size_t begin;
  size_t end;
};

bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isSchemeChar(unsigned char c) { return isAsciiLetter(c) || isDigit(c) || c == '+' || c == '.' || c == '-'; }
// Everything up to a blank or a quote or angle bracket belongs to an address.
bool isAddressChar(unsigned char c) { return !isBlank(c) && c != '<' && c != '>' && c != '"'; }
bool isMailboxChar(unsigned char c) {
  return isAsciiLetter(c) || isDigit(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
bool isDomainChar(unsigned char c) { return isAsciiLetter(c) || isDigit(c) || c == '.' || c == '-'; }

using Scanner = void (*)(const std::string&, std::vector<ByteLink>&);

// A scheme, "://" and everything up to a blank: every address a sender may
// write is found, so that the receiver can decide which ones it opens.
void scanUrls(const std::string& t, std::vector<ByteLink>& out) {
  const size_t n = t.size();
  size_t i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (!isAsciiLetter(c)) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && isSchemeChar(static_cast<unsigned char>(t[j]))) ++j;
    if (t.compare(j, 3, "://") == 0 && j + 3 < n && isAddressChar(static_cast<unsigned char>(t[j + 3]))) {
      size_t k = j + 3;
      while (k < n && isAddressChar(static_cast<unsigned char>(t[k]))) ++k;
      out.push_back({LinkType::Url, i, k});
      i = k;
    } else {
      // Any later start inside this run ends at the same place.
      i = j;
    }
  }
}

// name@domain.tld: the longest domain whose last dot is followed by two or
// more letters.
void scanEmails(const std::string& t, std::vector<ByteLink>& out) {
  const size_t n = t.size();
  for (size_t at = t.find('@'); at != std::string::npos; at = t.find('@', at + 1)) {
    size_t begin = at;
    while (begin > 0 && isMailboxChar(static_cast<unsigned char>(t[begin - 1]))) --begin;
    if (begin == at) continue;
    size_t domainEnd = at + 1;
    while (domainEnd < n && isDomainChar(static_cast<unsigned char>(t[domainEnd]))) ++domainEnd;
    for (size_t dot = domainEnd; dot-- > at + 2;) {
      if (t[dot] != '.') continue;
      size_t letters = dot + 1;
      while (letters < domainEnd && isAsciiLetter(static_cast<unsigned char>(t[letters]))) ++letters;
      if (letters - dot - 1 >= 2) {
        out.push_back({LinkType::Email, begin, letters});
        break;
      }
    }
  }
}

// An optional "+", then at least seven digits and dashes, first and last a
// digit.
void scanPhones(const std::string& t, std::vector<ByteLink>& out) {
  const size_t n = t.size();
  size_t i = 0;
  while (i < n) {
    if (!isDigit(static_cast<unsigned char>(t[i]))) {
      ++i;
      continue;
    }
    size_t j = i;
    size_t lastDigit = i;
    while (j < n && (isDigit(static_cast<unsigned char>(t[j])) || t[j] == '-')) {
      if (t[j] != '-') lastDigit = j;
      ++j;
    }
    if (lastDigit + 1 - i >= 7) out.push_back({LinkType::PhoneNumber, i > 0 && t[i - 1] == '+' ? i - 1 : i, lastDigit + 1});
    i = j;
  }
}

void scanMentions(const std::string& t, std::vector<ByteLink>& out) {
  const size_t n = t.size();
  for (size_t at = t.find('@'); at != std::string::npos; at = t.find('@', at + 1)) {
    size_t end = at + 1;
    while (end < n && !isBlank(static_cast<unsigned char>(t[end])) && t[end] != '@' && t[end] != '#') ++end;
    if (end > at + 1) out.push_back({LinkType::Mention, at, end});
  }
}

// "#topic#": no blank inside.
void scanTopics(const std::string& t, std::vector<ByteLink>& out) {
  const size_t n = t.size();
  size_t i = t.find('#');
  while (i != std::string::npos) {
    size_t end = i + 1;
    while (end < n && !isBlank(static_cast<unsigned char>(t[end])) && t[end] != '#') ++end;
    if (end < n && t[end] == '#' && end > i + 1) {
      out.push_back({LinkType::Topic, i, end + 1});
      i = t.find('#', end + 1);
    } else {
      i = t.find('#', i + 1);
    }
  }
}

void collect(const std::string& text, Scanner scan, std::vector<ByteLink>& found) {
  std::vector<ByteLink> candidates;
  scan(text, candidates);
  for (const ByteLink& c : candidates) {
    const bool overlaps = std::any_of(found.begin(), found.end(), [&](const ByteLink& l) {
      return c.begin < l.end && l.begin < c.end;
    });
    if (!overlaps) found.push_back(c);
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
  linklabel::collect(text, linklabel::scanUrls, found);
  linklabel::collect(text, linklabel::scanEmails, found);
  if (mentions) linklabel::collect(text, linklabel::scanMentions, found);
  if (topics) linklabel::collect(text, linklabel::scanTopics, found);
  linklabel::collect(text, linklabel::scanPhones, found);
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
