// TextEditingState: the text being edited in a text field or text view,
// with its selection and the marked range an input method is composing
// (ranges in UTF-16 units), and the edits typing makes: insert over the
// selection, delete backwards by a composed character sequence, replace
// the marked text, commit it. A plain value owned by the editing view.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Text.h"

namespace plat::ui {

class TextEditingState {
 public:
  const std::string& text() const { return text_; }
  // Replaces the whole text; the caret goes to the end, nothing is marked.
  void setText(const std::string& text);
  text::Range selectedRange() const { return selected_; }
  // Clamped to the text.
  void setSelectedRange(text::Range range);
  const std::optional<text::Range>& markedRange() const { return marked_; }
  std::string markedText() const;
  bool hasMarkedText() const { return marked_.has_value(); }
  size_t length() const { return text::utf16Length(text_); }

  // The range typing replaces: the marked text, else the selection.
  text::Range replacementRange() const;
  // The range a backspace removes: the selection, else the composed
  // character sequence before the caret (empty at the start).
  text::Range backspaceRange() const;
  // Puts `text` in place of `range`; the caret follows it; the marked range
  // is dropped.
  void replace(text::Range range, const std::string& text);
  // The input method's composing text in place of the marked text (or of
  // the selection), marked, with the caret at `selectedInMarked` inside it.
  void setMarkedText(const std::string& text, text::Range selectedInMarked);
  // Commits the marked text as it stands.
  void unmarkText() { marked_.reset(); }

  // ---- The keyboard's edits, each asked of `allow` first ----
  // `allow` answers whether `range` may become `replacement` (a delegate's
  // should-change question); each answers true when the text changed.
  using Allow = std::function<bool(text::Range range, const std::string& replacement)>;
  bool typeText(const std::string& text, const Allow& allow);
  // A backspace with nothing to remove is still asked of `allow` (an
  // empty range), and changes nothing.
  bool typeBackspace(const Allow& allow);
  bool typeMarkedText(const std::string& text, text::Range selectedInMarked, const Allow& allow);
  // Commits what is composed; true when something was.
  bool commitMarkedText();

 private:
  static text::Range clamp(text::Range r, size_t length);
  std::string text_;
  text::Range selected_;
  std::optional<text::Range> marked_;
};

}  // namespace plat::ui
