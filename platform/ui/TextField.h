// TextField: a one-line editable text with a placeholder, font, colour,
// caret (tint) colour, border style, side views, keyboard traits, the
// selection and an input method's marked text. The keyboard's typing comes
// through insertText(), deleteBackward(), setMarkedText() and
// unmarkText(); each user edit asks the delegate, then sends the
// editing-changed event and posts the text-did-change notification.
// Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextEditingState.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/AttributedString.h"

namespace plat::ui {

class TextField;

// Notifications posted with the field as object.
extern const char* const kTextFieldTextDidBeginEditingNotification;
extern const char* const kTextFieldTextDidEndEditingNotification;
extern const char* const kTextFieldTextDidChangeNotification;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  virtual bool textFieldShouldChangeCharactersInRange(TextField&, text::Range range,
                                                      const std::string& replacement) {
    (void)range;
    (void)replacement;
    return true;
  }
  virtual bool textFieldShouldClear(TextField&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control {
 public:
  explicit TextField(const Rect& frame = Rect());

  const std::string& text() const { return editing_.text(); }
  // Set in code: no delegate question, no notification.
  void setText(const std::string& text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& p);
  const Font& font() const { return font_; }
  void setFont(const Font& f);
  const Color& textColor() const { return color_; }
  void setTextColor(const Color& c);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  TextBorderStyle borderStyle() const { return border_; }
  void setBorderStyle(TextBorderStyle s) { border_ = s; }
  Image::Ptr background() const { return background_; }
  void setBackground(Image::Ptr image) { background_ = std::move(image); }
  TextFieldViewMode clearButtonMode() const { return clearMode_; }
  void setClearButtonMode(TextFieldViewMode m) { clearMode_ = m; }
  bool clearsOnBeginEditing() const { return clearsOnBegin_; }
  void setClearsOnBeginEditing(bool on) { clearsOnBegin_ = on; }
  std::shared_ptr<View> leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> v);
  TextFieldViewMode leftViewMode() const { return leftMode_; }
  void setLeftViewMode(TextFieldViewMode m) { leftMode_ = m; setNeedsLayout(); }
  std::shared_ptr<View> rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> v);
  TextFieldViewMode rightViewMode() const { return rightMode_; }
  void setRightViewMode(TextFieldViewMode m) { rightMode_ = m; setNeedsLayout(); }
  TextInputTraits& traits() { return traits_; }
  ReturnKeyType returnKeyType() const { return traits_.returnKeyType; }
  void setReturnKeyType(ReturnKeyType t) { traits_.returnKeyType = t; }
  KeyboardType keyboardType() const { return traits_.keyboardType; }
  void setKeyboardType(KeyboardType t) { traits_.keyboardType = t; }
  bool isSecureTextEntry() const { return traits_.secureTextEntry; }
  void setSecureTextEntry(bool on) { traits_.secureTextEntry = on; }

  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
  TextFieldDelegate* delegate() const { return delegate_.lock().get(); }

  bool isEditing() const { return isFirstResponder(); }
  text::Range selectedRange() const { return editing_.selectedRange(); }
  void setSelectedRange(text::Range r) { editing_.setSelectedRange(r); }
  // The input method's composing range; none when nothing is composed.
  std::optional<text::Range> markedTextRange() const { return editing_.markedRange(); }

  // ---- The keyboard ----
  // Types `text` over the selection (or the marked text); "\n" is the
  // return key: it asks textFieldShouldReturn and sends
  // editing-did-end-on-exit, and inserts nothing.
  void insertText(const std::string& text);
  void deleteBackward();
  void setMarkedText(const std::string& text, text::Range selectedRange);
  void unmarkText();
  // The clear button.
  void clear();

  // Shown on top of the keyboard while this input has it.
  std::shared_ptr<View> inputAccessoryView() const { return accessory_; }
  void setInputAccessoryView(std::shared_ptr<View> view) { accessory_ = std::move(view); }
  // Shown in place of the keys while this input is first responder (a
  // picker, say); null: the keys.
  std::shared_ptr<View> inputView() const { return inputView_; }
  void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  bool canResignFirstResponder() const override;

  // ---- Rectangles subclasses may override ----
  virtual Rect borderRectForBounds(const Rect& bounds) const;
  virtual Rect textRectForBounds(const Rect& bounds) const;
  virtual Rect placeholderRectForBounds(const Rect& bounds) const;
  virtual Rect editingRectForBounds(const Rect& bounds) const;
  virtual Rect leftViewRectForBounds(const Rect& bounds) const;
  virtual Rect rightViewRectForBounds(const Rect& bounds) const;

  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  std::string dumpDetails() const override;

 protected:
  void didResignFirstResponder() override;
  void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;

 private:
  // The delegate's should-change question.
  TextEditingState::Allow allow();
  void textChanged();
  void post(const char* name);
  bool shows(TextFieldViewMode mode) const;

  TextEditingState editing_;
  std::string placeholder_;
  Font font_ = Font::systemFontOfSize(17);
  Color color_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::Natural;
  TextBorderStyle border_ = TextBorderStyle::None;
  Image::Ptr background_;
  TextFieldViewMode clearMode_ = TextFieldViewMode::Never;
  bool clearsOnBegin_ = false;
  std::shared_ptr<View> leftView_;
  std::shared_ptr<View> rightView_;
  TextFieldViewMode leftMode_ = TextFieldViewMode::Never;
  TextFieldViewMode rightMode_ = TextFieldViewMode::Never;
  TextInputTraits traits_;
  std::shared_ptr<View> accessory_;
  std::shared_ptr<View> inputView_;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace plat::ui
