/*
 * Keeps a UTF-8 text whose selection and marked range count UTF-16 units, so an edit converts the
 * text, splices it and converts it back. The typing methods work out a range, ask `allow`, and
 * reach the text through replace(). A refusal returns before anything is changed.
 */
#include "platform/ui/TextEditingState.h"

#include <algorithm>

namespace plat::ui {

text::Range TextEditingState::clamp(text::Range r, size_t length) {
  // The location is clamped first so that the subtraction below cannot wrap around: in a text of
  // 10, {8, 5} becomes {8, 2} and {12, 3} becomes {10, 0}.
  r.location = std::min(r.location, length);
  r.length = std::min(r.length, length - r.location);
  return r;
}

void TextEditingState::setText(const std::string& text) {
  text_ = text;
  selected_ = {length(), 0};
  marked_.reset();
}

void TextEditingState::setSelectedRange(text::Range range) { selected_ = clamp(range, length()); }

std::string TextEditingState::markedText() const {
  return marked_ ? text::substringWithRange(text_, *marked_) : std::string();
}

text::Range TextEditingState::replacementRange() const { return marked_ ? *marked_ : selected_; }

text::Range TextEditingState::backspaceRange() const {
  if (selected_.length > 0) return selected_;
  if (selected_.location == 0) return {0, 0};
  const std::u16string units = text::toUtf16(text_);
  // Looks up the unit before the caret: after "a" and an emoji of two units the caret is at 3, and
  // index 2 gives {1, 2}, so the pair is not split.
  return text::rangeOfComposedCharacterSequenceAtIndex(std::u16string_view(units), selected_.location - 1);
}

void TextEditingState::replace(text::Range range, const std::string& replacement) {
  // substr() throws for a start past the end, so the range is clamped before the splice.
  range = clamp(range, length());
  const std::u16string units = text::toUtf16(text_);
  const std::u16string add = text::toUtf16(replacement);
  text_ = text::toUtf8(units.substr(0, range.location) + add + units.substr(range.end()));
  selected_ = {range.location + add.size(), 0};
  marked_.reset();
}

void TextEditingState::setMarkedText(const std::string& composing, text::Range selectedInMarked) {
  // Taken before replace(), which drops the mark and moves the caret.
  const text::Range range = replacementRange();
  replace(range, composing);
  const size_t len = text::utf16Length(composing);
  // Empty composing text deletes the old marked text and leaves nothing marked.
  if (len > 0) marked_ = text::Range{range.location, len};
  selectedInMarked = clamp(selectedInMarked, len);
  // Shifts from the composing text to the whole text: {2, 0} in text marked at 3 puts the caret at
  // 5.
  selected_ = {range.location + selectedInMarked.location, selectedInMarked.length};
}

bool TextEditingState::typeText(const std::string& text, const Allow& allow) {
  const text::Range range = replacementRange();
  if (allow && !allow(range, text)) return false;
  replace(range, text);
  return true;
}

bool TextEditingState::typeBackspace(const Allow& allow) {
  // Marked text is removed as a whole, not by one character sequence.
  const text::Range range = marked_ ? *marked_ : backspaceRange();
  if (range.length == 0) {
    // With nothing before the caret the keyboard still asks (a tag field
    // takes that backspace to remove its last tag); nothing changes.
    if (allow) allow(range, "");
    return false;
  }
  if (allow && !allow(range, "")) return false;
  replace(range, "");
  return true;
}

bool TextEditingState::typeMarkedText(const std::string& text, text::Range selectedInMarked, const Allow& allow) {
  if (allow && !allow(replacementRange(), text)) return false;
  setMarkedText(text, selectedInMarked);
  return true;
}

bool TextEditingState::commitMarkedText() {
  if (!marked_) return false;
  // Only the mark goes; the text and the selection stay as they are.
  marked_.reset();
  return true;
}

}  // namespace plat::ui
