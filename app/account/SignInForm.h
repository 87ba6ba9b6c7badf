// SignInForm: what the phone sign-in and registration forms share. The
// send-code button's countdown (SendCodeCountdown) of the sign-in and
// registration forms: 60 steps of one second, the first at once; each
// titles the button with "sendTimer" and the seconds left, grey and
// disabled, until the step that would show 1 stops the timer and turns the
// button into an orange, enabled "reSend"; the buttons' colours; the
// agreement line.
// Main thread.
#pragma once

#include <memory>

#include "platform/MainLoop.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"

namespace plat::ui {
class Button;
class NavigationController;
}  // namespace plat::ui

// What an interface file wires: a touch released inside `control` runs the
// owner's `action` while the owner lives (a release outside does nothing).
template <class Owner>
void wireTouchUpInside(plat::ui::Control& control, Owner& owner, void (Owner::*action)()) {
  std::weak_ptr<Owner> weakOwner = std::static_pointer_cast<Owner>(owner.shared_from_this());
  control.addTarget(
      &owner, [weakOwner, action](plat::ui::Control&) { if (auto o = weakOwner.lock()) ((*o).*action)(); },
      plat::ui::kControlEventTouchUpInside);
}

// The sign-in screens' title bar: a black title in the system font at 25
// points and a black tint.
void darkTitleBar(plat::ui::NavigationController& nav);

// `left` in dark grey (51, 51, 51) then `right` in green (47, 202, 137), in
// the system font at 12 points.
plat::ui::AttributedString agreementLine(const std::string& left, const std::string& right);

// Orange (246, 171, 43) and enabled, or grey (178, 178, 178) and disabled.
void paintFormButton(plat::ui::Button& button, bool enabled);
// Only the colour of that: orange for `enabled`, grey otherwise.
void colourFormButton(plat::ui::Button& button, bool enabled);
// Titles the button with the default table's `key` for the normal and the
// disabled state.
void titleFormButton(plat::ui::Button& button, const char* key);

class SendCodeCountdown {
 public:
  static constexpr int kSeconds = 60;

  void run(const std::shared_ptr<plat::ui::Button>& button);
  // Seconds left; 0 when none runs.
  int count() const { return count_; }
  // False while a countdown holds the button.
  bool canSetSendBtn() const { return canSetSendBtn_; }
  void setCanSetSendBtn(bool on) { canSetSendBtn_ = on; }
  bool isRunning() const { return timer_.isValid(); }

 private:
  void step();

  std::weak_ptr<plat::ui::Button> button_;
  int count_ = 0;
  bool canSetSendBtn_ = true;
  plat::Timer timer_;
};
