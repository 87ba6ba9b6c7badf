#include "platform/ui/AlertView.h"

#include <algorithm>

namespace plat::ui {

namespace {
std::vector<std::shared_ptr<AlertView>>& shownAlerts() {
  static std::vector<std::shared_ptr<AlertView>> alerts;
  return alerts;
}
}  // namespace

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles) {
  std::shared_ptr<AlertView> alert(new AlertView());
  alert->title_ = std::move(title);
  alert->message_ = std::move(message);
  alert->delegate_ = std::move(delegate);
  if (cancelButtonTitle) {
    alert->hasCancel_ = true;
    alert->buttons_.push_back(std::move(*cancelButtonTitle));
  }
  for (auto& other : otherButtonTitles) alert->buttons_.push_back(std::move(other));
  return alert;
}

void AlertView::show() {
  if (visible_) return;
  visible_ = true;
  shownAlerts().push_back(shared_from_this());
}

void AlertView::clickButtonAtIndex(int buttonIndex) {
  if (!visible_ || buttonIndex < 0 || buttonIndex >= static_cast<int>(buttons_.size())) return;
  // Keep the alert alive through its delegate's call.
  auto self = shared_from_this();
  visible_ = false;
  auto& alerts = shownAlerts();
  alerts.erase(std::remove(alerts.begin(), alerts.end(), self), alerts.end());
  if (auto delegate = delegate_.lock()) delegate->alertViewClickedButtonAtIndex(*this, buttonIndex);
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shownAlerts(); }

void AlertView::resetForTesting() {
  for (auto& alert : shownAlerts()) alert->visible_ = false;
  shownAlerts().clear();
}

}  // namespace plat::ui
