// AlertView: the system's modal alert: a title, a message and buttons, the
// cancel button first (index 0), then the others in order. Shown alerts are
// kept in a process-wide list, newest last, that the host and tests read;
// tapping a button (clickButtonAtIndex) closes the alert and tells its
// delegate the index. Main thread only; owned by the platform layer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::ui {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) {
    (void)alertView;
    (void)buttonIndex;
  }
};

class AlertView : public std::enable_shared_from_this<AlertView> {
 public:
  static std::shared_ptr<AlertView> create(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles = {});

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  // The cancel button's title first when there is one.
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // Puts the alert on screen (once; a shown alert stays where it is).
  void show();
  bool isVisible() const { return visible_; }
  // The user's tap on a button: the alert leaves the screen, then its
  // delegate hears the index. An index without a button does nothing.
  void clickButtonAtIndex(int buttonIndex);

  // The alerts on screen, oldest first.
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
  // Closes every alert without telling a delegate.
  static void resetForTesting();

 private:
  AlertView() = default;
  std::string title_;
  std::string message_;
  std::vector<std::string> buttons_;
  bool hasCancel_ = false;
  int tag_ = 0;
  bool visible_ = false;
  std::weak_ptr<AlertViewDelegate> delegate_;
};

}  // namespace plat::ui
