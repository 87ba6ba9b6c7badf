// TextView: a scrolling, multi-line editable (or read-only) text: plain or
// attributed (edits keep the
// attributes and attachments of the text around them), font, colour, alignment, container insets, editable and
// selectable flags, keyboard traits, the selection and an input method's
// marked text. The keyboard's typing comes through insertText(),
// deleteBackward(), setMarkedText() and unmarkText(); each user edit asks
// the delegate, then tells it the text changed and posts the
// text-did-change notification. Its content size follows the text.
// Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextEditingState.h"
#include "platform/ui/TextInputTraits.h"

namespace plat::ui {

class TextView;

extern const char* const kTextViewTextDidBeginEditingNotification;
extern const char* const kTextViewTextDidEndEditingNotification;
extern const char* const kTextViewTextDidChangeNotification;
// The edit menu's paste item.
inline constexpr const char* kTextViewPasteAction = "paste:";

class TextViewDelegate : public ScrollViewDelegate {
 public:
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  virtual bool textViewShouldChangeTextInRange(TextView&, text::Range range, const std::string& replacement) {
    (void)range;
    (void)replacement;
    return true;
  }
  virtual void textViewDidChange(TextView&) {}
  virtual void textViewDidChangeSelection(TextView&) {}
};

class TextView : public ScrollView {
 public:
  explicit TextView(const Rect& frame = Rect());

  const std::string& text() const { return editing_.text(); }
  // Set in code: no delegate question, no notification.
  void setText(const std::string& text);
  const std::optional<AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  void setFont(const Font& f);
  const Color& textColor() const { return color_; }
  void setTextColor(const Color& c);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a);
  bool isEditable() const { return editable_; }
  void setEditable(bool on);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool on) { selectable_ = on; }
  EdgeInsets textContainerInset() const { return inset_; }
  void setTextContainerInset(const EdgeInsets& i);
  double lineFragmentPadding() const { return padding_; }
  void setLineFragmentPadding(double p);
  bool allowsEditingTextAttributes() const { return allowsAttributes_; }
  void setAllowsEditingTextAttributes(bool on) { allowsAttributes_ = on; }
  TextInputTraits& traits() { return traits_; }
  ReturnKeyType returnKeyType() const { return traits_.returnKeyType; }
  void setReturnKeyType(ReturnKeyType t) { traits_.returnKeyType = t; }
  KeyboardType keyboardType() const { return traits_.keyboardType; }
  void setKeyboardType(KeyboardType t) { traits_.keyboardType = t; }

  void setDelegate(std::weak_ptr<TextViewDelegate> d);
  TextViewDelegate* textViewDelegate() const { return delegate_.lock().get(); }

  text::Range selectedRange() const { return editing_.selectedRange(); }
  void setSelectedRange(text::Range r);
  std::optional<text::Range> markedTextRange() const { return editing_.markedRange(); }
  bool isEditing() const { return isFirstResponder(); }

  // ---- The keyboard ----
  void insertText(const std::string& text);
  void deleteBackward();
  void setMarkedText(const std::string& text, text::Range selectedRange);
  void unmarkText();
  // The edit menu's paste: the general pasteboard's text typed in place of
  // the selection, as one edit.
  void paste();
  bool canPerformAction(const std::string& action, const Responder* sender) const override;
  bool performAction(const std::string& action, Responder* sender) override;

  // Shown on top of the keyboard while this input has it.
  std::shared_ptr<View> inputAccessoryView() const { return accessory_; }
  void setInputAccessoryView(std::shared_ptr<View> view) { accessory_ = std::move(view); }

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  bool canResignFirstResponder() const override;

  // The rectangle the text is laid out in (bounds inset by the container
  // inset and the line padding).
  virtual Rect textRectForBounds(const Rect& bounds) const;
  // The text's height at the view's width, container insets included.
  double contentHeightForText() const;
  // Where its text is drawn, in its own coordinates (its content's, which
  // scrolling moves): the lines as they are laid out in the text rectangle
  // and drawn. Empty for no text.
  Rect drawnTextRect() const;

  Size sizeThatFits(Size size) const override;
  // The lines the text takes at the view's width (0 without text).
  size_t laidOutLineCount() const;
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  std::string dumpDetails() const override;

 protected:
  void didResignFirstResponder() override;
  void boundsSizeDidChange(Size oldSize) override;
  void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;

 private:
  AttributedString shownText() const;
  // The view's font, colour and alignment as attributes of a plain text.
  TextAttributes plainAttributes() const;
  // The delegate's should-change question.
  TextEditingState::Allow allow();
  void textChanged();
  void updateContentSize();
  // The text laid out `width` wide: its height, container insets included,
  // and its lines.
  struct Fitted {
    double width = 0;
    double height = 0;
    size_t lines = 0;
  };
  Fitted fitText(double width) const;
  void post(const char* name);

  TextEditingState editing_;
  std::optional<AttributedString> attributed_;
  // The edit the delegate last allowed, applied to the attributed text
  // once the editing state has made it.
  std::optional<std::pair<text::Range, std::string>> pendingEdit_;
  Font font_ = Font::systemFontOfSize(12);
  Color color_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::Natural;
  bool editable_ = true;
  bool selectable_ = true;
  bool allowsAttributes_ = false;
  EdgeInsets inset_{8, 0, 8, 0};
  double padding_ = 5;
  TextInputTraits traits_;
  std::shared_ptr<View> accessory_;
  std::weak_ptr<TextViewDelegate> delegate_;
  // The text's fit at the width it was last laid out in.
  std::optional<Fitted> fitted_;
};

}  // namespace plat::ui
