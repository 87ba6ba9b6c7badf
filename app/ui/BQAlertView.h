// BQAlertView: the process's one keeper of a system alert's answer: it
// shows a system alert and hands the pressed button's index (cancel 0, the
// other 1) to the newest block given, once. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AlertView.h"

class BQAlertView : public plat::ui::AlertViewDelegate {
 public:
  using ButtonBlock = std::function<void(int64_t buttonIndex)>;

  static BQAlertView& sharedInstance();

  // Keeps the block in place of any earlier one and shows the alert.
  void alertWithTitle(const std::string& title, const std::string& msg,
                      const std::optional<std::string>& cancelTxt,
                      const std::optional<std::string>& otherTxt, ButtonBlock btnClick);
  // The system alert's answer: the kept block, if any, is dropped and
  // called with the index.
  void alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, int buttonIndex) override;

  // Drops the kept block (tests).
  void resetForTesting() { btnClick_ = nullptr; }

 private:
  BQAlertView() = default;
  std::weak_ptr<BQAlertView> self_;
  ButtonBlock btnClick_;
};
