/*
 * Builds a modal alert on DialogView and reports the picked button to a weak delegate, then to an
 * optional handler. The cancel button is added before the others, and the index queries rely on
 * that order. The text input style places a lazily made field in the dialog's accessory slot.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/TextField.h"

namespace plat::ui {

AlertView::AlertView() : DialogView(DialogLayout::Alert) {}

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles) {
  auto alert = std::make_shared<AlertView>();
  alert->setTitle(title);
  alert->setMessage(message);
  alert->delegate_ = std::move(delegate);
  if (cancelButtonTitle) {
    // The flag alone stands for index 0, which holds because nothing has been added to the alert
    // before this button.
    alert->hasCancel_ = true;
    alert->addButton(*cancelButtonTitle, true);
  }
  for (auto& other : otherButtonTitles) alert->addButton(other);
  return alert;
}

namespace {
constexpr double kAlertFieldHeight = 29;
constexpr double kAlertFieldFont = 13;
}  // namespace

void AlertView::setAlertViewStyle(AlertViewStyle style) {
  style_ = style;
  if (style == AlertViewStyle::PlainTextInput) {
    // The field is made once and kept when the style changes away, so switching back shows the
    // same field with its text.
    if (!field_) {
      field_ = std::make_shared<TextField>(Rect{{0, 0}, {0, kAlertFieldHeight}});
      field_->setFont(Font::systemFontOfSize(kAlertFieldFont));
      field_->setBorderStyle(TextBorderStyle::RoundedRect);
      field_->setBackgroundColor(Color::whiteColor());
    }
    setAccessoryView(field_);
  } else {
    setAccessoryView(nullptr);
  }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const {
  return index == 0 && style_ == AlertViewStyle::PlainTextInput ? field_ : nullptr;
}

int AlertView::firstOtherButtonIndex() const {
  const int first = hasCancel_ ? 1 : 0;
  // With a cancel button and one other the answer is 1. With the cancel button alone, 1 is not
  // below the count of 1, so it is -1.
  return first < numberOfButtons() ? first : -1;
}

int AlertView::addButtonWithTitle(const std::string& title) {
  addButton(title);
  return numberOfButtons() - 1;
}

void AlertView::didClickButtonAtIndex(int index) {
  if (auto delegate = delegate_.lock()) delegate->alertViewClickedButtonAtIndex(*this, index);
  if (handler_) {
    // Calling a copy lets the handler replace itself through setClickHandler without destroying
    // the function that is running.
    auto handler = handler_;
    handler(index);
  }
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
  std::vector<std::shared_ptr<AlertView>> alerts;
  for (auto& d : DialogView::visibleDialogs()) {
    if (auto a = std::dynamic_pointer_cast<AlertView>(d)) alerts.push_back(a);
  }
  return alerts;
}

void AlertView::resetForTesting() {
  // The index -1 stands for no button. visibleAlerts() returns its own vector of owning pointers,
  // so closing alerts does not disturb this loop.
  for (auto& a : visibleAlerts()) a->dismissWithClickedButtonIndex(-1, false);
}

}  // namespace plat::ui
