// AlertView: the system's modal alert: a title, a message and buttons, the
// cancel button first (index 0), then the others in order. Shown over the
// key window in the dialog list (DialogView); tapping a button, or a test
// answering by index or title, closes the alert and tells its delegate
// (and its block) the index. Main thread only; owned by the platform layer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DialogView.h"

namespace plat::ui {

class AlertView;
class TextField;

// What an alert asks for besides a button: nothing, or one plain line of
// text in a field under the message.
enum class AlertViewStyle { Default = 0, PlainTextInput };

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) {
    (void)alertView;
    (void)buttonIndex;
  }
};

class AlertView : public DialogView {
 public:
  static std::shared_ptr<AlertView> create(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles = {});
  AlertView();

  int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
  // The index of the first button after the cancel button; -1 when none.
  int firstOtherButtonIndex() const;
  // Adds a button after the others; answers its index.
  int addButtonWithTitle(const std::string& title);
  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Also told the index, after the delegate.
  void setClickHandler(std::function<void(int buttonIndex)> handler) { handler_ = std::move(handler); }

  AlertViewStyle alertViewStyle() const { return style_; }
  void setAlertViewStyle(AlertViewStyle style);
  // The alert's text field (index 0 of a plain text input alert); null
  // for any other index or style.
  std::shared_ptr<TextField> textFieldAtIndex(int index) const;

  // Puts the alert on screen (once; a shown alert stays where it is).
  void show() { present(); }

  // The alerts on screen, oldest first.
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
  // Closes every alert without telling a delegate.
  static void resetForTesting();

 protected:
  void didClickButtonAtIndex(int index) override;

 private:
  bool hasCancel_ = false;
  AlertViewStyle style_ = AlertViewStyle::Default;
  std::shared_ptr<TextField> field_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::function<void(int)> handler_;
};

}  // namespace plat::ui
