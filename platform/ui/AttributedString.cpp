/*
 * Keeps styled text as UTF-8 bytes plus one attribute id per UTF-16 unit, each id an index into a
 * table of distinct attribute sets. Edits must change bytes and ids together, since length()
 * counts the ids and positions are in units, not bytes. Equal sets share one id through intern(),
 * so finding where a run ends takes only a comparison of ids. The editing methods add to the table
 * but remove nothing from it.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>
#include <cstdint>

namespace plat::ui {

const char* const kAttachmentCharacter = "\xEF\xBF\xBC";

namespace {
// Must compare every field of TextAttributes: intern() would otherwise give two different sets one
// id and lose a style. Attachments are equal only if they are the same object.
bool sameAttributes(const TextAttributes& a, const TextAttributes& b) {
  return a.font == b.font && a.foregroundColor == b.foregroundColor &&
         a.backgroundColor == b.backgroundColor && a.paragraphStyle == b.paragraphStyle &&
         a.kern == b.kern && a.underlineStyle == b.underlineStyle &&
         a.strikethroughStyle == b.strikethroughStyle && a.strikethroughColor == b.strikethroughColor && a.attachment == b.attachment &&
         a.border == b.border;
}
}  // namespace

// Unset values are skipped, so a merge can change an attribute but not clear one.
void TextAttributes::mergeFrom(const TextAttributes& o) {
  if (o.font) font = o.font;
  if (o.foregroundColor) foregroundColor = o.foregroundColor;
  if (o.backgroundColor) backgroundColor = o.backgroundColor;
  if (o.paragraphStyle) paragraphStyle = o.paragraphStyle;
  if (o.kern) kern = o.kern;
  if (o.underlineStyle) underlineStyle = o.underlineStyle;
  if (o.strikethroughStyle) strikethroughStyle = o.strikethroughStyle;
  if (o.strikethroughColor) strikethroughColor = o.strikethroughColor;
  if (o.attachment) attachment = o.attachment;
  if (o.border) border = o.border;
}

AttributedString::AttributedString(std::string text, const TextAttributes& attributes)
    : text_(std::move(text)) {
  const uint32_t id = intern(attributes);
  unitAttributes_.assign(text::utf16Length(text_), id);
}

AttributedString AttributedString::withAttachment(std::shared_ptr<TextAttachment> attachment) {
  TextAttributes a;
  a.attachment = std::move(attachment);
  return AttributedString(kAttachmentCharacter, a);
}

size_t AttributedString::length() const { return unitAttributes_.size(); }

// Ids stay valid because the table is only appended to. The search is linear, which suits a text
// with few distinct sets.
uint32_t AttributedString::intern(const TextAttributes& attributes) {
  for (size_t i = 0; i < attributes_.size(); ++i) {
    if (sameAttributes(attributes_[i], attributes)) return static_cast<uint32_t>(i);
  }
  attributes_.push_back(attributes);
  return static_cast<uint32_t>(attributes_.size() - 1);
}

void AttributedString::append(const AttributedString& other) { insert(other, length()); }

void AttributedString::insert(const AttributedString& other, size_t location) {
  location = std::min(location, length());
  // Each distinct attribute set of the other text is looked up here once,
  // not once a unit.
  constexpr uint32_t kUnmapped = UINT32_MAX;
  std::vector<uint32_t> mapped(other.attributes_.size(), kUnmapped);
  std::vector<uint32_t> ids;
  ids.reserve(other.unitAttributes_.size());
  for (uint32_t id : other.unitAttributes_) {
    if (mapped[id] == kUnmapped) mapped[id] = intern(other.attributes_[id]);
    ids.push_back(mapped[id]);
  }
  // Both sides must be valid, or broken ends could join: a text ending in byte C3 and one starting
  // with A9 would make a single character, one unit where two ids are stored.
  if (location == length() && text::isValidUtf8(text_) && text::isValidUtf8(other.text_)) {
    // Appending valid text: the bytes join as they are.
    text_ += other.text_;
  } else {
    // The location counts units, so it cannot index the bytes: in "é!" unit 1 starts at byte 2.
    const std::u16string units = text::toUtf16(text_);
    const std::u16string add = text::toUtf16(other.text_);
    text_ = text::toUtf8(units.substr(0, location) + add + units.substr(location));
  }
  unitAttributes_.insert(unitAttributes_.begin() + static_cast<std::ptrdiff_t>(location), ids.begin(), ids.end());
}

void AttributedString::replaceCharacters(text::Range range, const std::string& replacement) {
  const size_t len = length();
  range.location = std::min(range.location, len);
  // With length 5, {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}.
  range.length = std::min(range.length, len - range.location);
  // The new text takes the attributes of the first replaced unit, or of
  // the unit before.
  TextAttributes attrs;
  // Read before the deletion, while the old units are there. In "abcd" the range {2, 0} takes the
  // attributes of unit 1, and {0, 0} those of unit 0.
  if (len > 0) attrs = attributesAtIndex(range.length > 0 ? range.location : (range.location > 0 ? range.location - 1 : 0));
  // Otherwise each unit of the new text would carry the replaced attachment.
  attrs.attachment.reset();
  deleteCharacters(range);
  insert(AttributedString(replacement, attrs), range.location);
}

void AttributedString::deleteCharacters(text::Range range) {
  const size_t len = length();
  range.location = std::min(range.location, len);
  range.length = std::min(range.length, len - range.location);
  const std::u16string units = text::toUtf16(text_);
  text_ = text::toUtf8(units.substr(0, range.location) + units.substr(range.end()));
  unitAttributes_.erase(unitAttributes_.begin() + static_cast<std::ptrdiff_t>(range.location),
                        unitAttributes_.begin() + static_cast<std::ptrdiff_t>(range.end()));
}

void AttributedString::addAttributes(const TextAttributes& attributes, text::Range range) {
  const size_t end = std::min(range.end(), length());
  for (size_t i = range.location; i < end; ++i) {
    // Works on a copy, since units outside the range may share this table entry.
    TextAttributes merged = attributes_[unitAttributes_[i]];
    merged.mergeFrom(attributes);
    unitAttributes_[i] = intern(merged);
  }
}

void AttributedString::setAttributes(const TextAttributes& attributes, text::Range range) {
  const size_t end = std::min(range.end(), length());
  const uint32_t id = intern(attributes);
  for (size_t i = range.location; i < end; ++i) unitAttributes_[i] = id;
}

void AttributedString::removeAttachments(text::Range range) {
  const size_t end = std::min(range.end(), length());
  for (size_t i = range.location; i < end; ++i) {
    TextAttributes a = attributes_[unitAttributes_[i]];
    // Only the attribute goes; the character that stood for the attachment stays in the text.
    a.attachment.reset();
    unitAttributes_[i] = intern(a);
  }
}

TextAttributes AttributedString::attributesAtIndex(size_t index, text::Range* effective) const {
  if (index >= length()) {
    if (effective) *effective = {index, 0};
    return {};
  }
  const uint32_t id = unitAttributes_[index];
  if (effective) {
    // Widens from the index while the id is the same: for ids 0 0 1 1 1 0 and index 3 the range is
    // {2, 3}.
    size_t a = index, b = index + 1;
    while (a > 0 && unitAttributes_[a - 1] == id) --a;
    while (b < length() && unitAttributes_[b] == id) ++b;
    *effective = {a, b - a};
  }
  return attributes_[id];
}

AttributedString AttributedString::attributedSubstring(text::Range range) const {
  const size_t len = length();
  range.location = std::min(range.location, len);
  range.length = std::min(range.length, len - range.location);
  AttributedString out;
  out.text_ = text::substringWithRange(text_, range);
  for (size_t i = range.location; i < range.end(); ++i) {
    // Interned anew, so the substring's table holds only the sets it uses, under its own ids.
    out.unitAttributes_.push_back(out.intern(attributes_[unitAttributes_[i]]));
  }
  return out;
}

std::vector<AttributedString::Run> AttributedString::runs() const {
  std::vector<Run> out;
  size_t i = 0;
  while (i < length()) {
    text::Range r;
    TextAttributes a = attributesAtIndex(i, &r);
    out.push_back({{i, r.end() - i}, a});
    // A run holds at least one unit, so the loop advances. Ids 0 0 1 give {0, 2} and {2, 1}; an
    // empty text gives no runs.
    i = r.end();
  }
  return out;
}

std::vector<std::pair<size_t, std::shared_ptr<TextAttachment>>> AttributedString::attachments() const {
  std::vector<std::pair<size_t, std::shared_ptr<TextAttachment>>> out;
  for (size_t i = 0; i < length(); ++i) {
    // Goes unit by unit, so an attachment set over several units is listed once for each.
    if (auto a = attributes_[unitAttributes_[i]].attachment) out.emplace_back(i, a);
  }
  return out;
}

}  // namespace plat::ui
