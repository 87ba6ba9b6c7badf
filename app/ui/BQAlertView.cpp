#include "app/ui/BQAlertView.h"

#include <vector>

BQAlertView& BQAlertView::sharedInstance() {
  // Held by a shared_ptr so that the system alerts can keep it as their
  // (weak) delegate.
  static const std::shared_ptr<BQAlertView> instance = [] {
    std::shared_ptr<BQAlertView> made(new BQAlertView());
    made->self_ = made;
    return made;
  }();
  return *instance;
}

void BQAlertView::alertWithTitle(const std::string& title, const std::string& msg,
                                 const std::optional<std::string>& cancelTxt,
                                 const std::optional<std::string>& otherTxt, ButtonBlock btnClick) {
  btnClick_ = std::move(btnClick);
  std::vector<std::string> others;
  if (otherTxt) others.push_back(*otherTxt);
  plat::ui::AlertView::create(title, msg, self_, cancelTxt, std::move(others))->show();
}

void BQAlertView::alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, int buttonIndex) {
  (void)alertView;
  if (!btnClick_) return;
  // Taken out before the call, so that a block that asks again keeps the
  // new question's block.
  ButtonBlock block = std::move(btnClick_);
  btnClick_ = nullptr;
  block(buttonIndex);
}
