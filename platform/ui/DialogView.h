// DialogView: the base of the system's dialogs (the alert view, the action
// sheet and the alert controller's view): a dimmed layer over the key
// window holding a card with a title, a message and a column (or, for two
// alert buttons, a row) of buttons. Shown dialogs are kept in a
// process-wide list, oldest first, so the host and tests find and answer
// them by button index or title. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace plat::ui {

class Button;
class Label;

enum class DialogLayout { Alert, Sheet };

class DialogView : public View {
 public:
  ~DialogView() override;

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  void setTitle(const std::string& t) { title_ = t; rebuild(); }
  void setMessage(const std::string& m) { message_ = m; rebuild(); }
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  // The empty text for an index without a button.
  std::string buttonTitleAtIndex(int index) const;
  // The button shown for an index (null when none).
  std::shared_ptr<Button> buttonAtIndex(int index) const;

  bool isVisible() const { return visible_; }
  // The user's tap on a button: the dialog leaves, then whoever asked hears
  // the index. False (and nothing done) for an index without a button or a
  // dialog not shown.
  bool clickButtonAtIndex(int index);
  // The first button with the title; false when there is none.
  bool clickButtonWithTitle(const std::string& title);
  // Takes the dialog away as if the button were tapped, telling no one.
  void dismissWithClickedButtonIndex(int index, bool animated);

  void layoutSubviews() override;
  std::string dumpDetails() const override;

  // Dialogs on screen, oldest first.
  static std::vector<std::shared_ptr<DialogView>> visibleDialogs();
  // The newest dialog of type T on screen, or null.
  template <class T>
  static std::shared_ptr<T> topmost() {
    auto all = visibleDialogs();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (auto d = std::dynamic_pointer_cast<T>(*it)) return d;
    }
    return nullptr;
  }
  // Closes every dialog without telling anyone.
  static void dismissAllForTesting();

 protected:
  explicit DialogView(DialogLayout layout);
  // Puts the dialog over the key window (once).
  void present();
  void addButton(const std::string& title, bool bold = false, bool destructive = false);
  // A view of its own height laid out across the card between the message
  // and the buttons (an alert's text field); null removes it.
  void setAccessoryView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& accessoryView() const { return accessory_; }
  // The button was tapped while shown; the dialog has already left.
  virtual void didClickButtonAtIndex(int index) = 0;

 private:
  void rebuild();
  void leave();

  DialogLayout layout_;
  std::shared_ptr<View> accessory_;
  std::string title_;
  std::string message_;
  std::vector<std::string> buttons_;
  std::vector<bool> bold_;
  std::vector<bool> destructive_;
  bool visible_ = false;
  std::shared_ptr<View> card_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> messageLabel_;
  std::vector<std::shared_ptr<Button>> buttonViews_;
};

}  // namespace plat::ui
