// BQBankCardVerifyViewController: proves the phone reserved at the bank by
// an SMS code: the send button asks for a code and then counts 60 s down
// before it may ask again; the next-step button has the server check the
// code and goes on to the password screen. Pushed by the card information
// screen and the reset form; main thread. The countdown runs on a
// main-loop timer on the platform clock.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "platform/MainLoop.h"

namespace plat::ui {
class Button;
class Label;
class TextField;
}  // namespace plat::ui

class BQBankCardVerifyViewController : public BaseViewController {
 public:
  static constexpr int kResendSeconds = 60;

  ~BQBankCardVerifyViewController() override;
  void viewDidLoad() override;

  // The send button.
  void sendCode();
  // The next-step button.
  void next();

  int s() const { return s_; }
  std::shared_ptr<plat::ui::TextField> verifyText() const { return verifyText_; }
  std::shared_ptr<plat::ui::Button> sendBtn() const { return sendBtn_; }
  std::shared_ptr<plat::ui::Button> btn() const { return btn_; }
  bool counting() const { return timer_.isValid(); }

 private:
  void tick();
  void paintSendButton(bool grey);

  int s_ = 0;
  std::shared_ptr<plat::ui::TextField> verifyText_;
  std::shared_ptr<plat::ui::Button> sendBtn_;
  std::shared_ptr<plat::ui::Button> btn_;
  plat::Timer timer_;
};
