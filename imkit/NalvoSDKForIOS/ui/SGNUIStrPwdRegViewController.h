// SGNUIStrPwdRegViewController: registration of a string account with a
// password. The name and password are checked on the screen; once the
// account is registered the screen leaves the stack and signs it in with
// the password screen below as listener.
#pragma once

#include <string>

#include "imkit/NalvoSDKForIOS/SGNListeners.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIViewController.h"

namespace plat::ui {
class Button;
class TextField;
}  // namespace plat::ui

class SGNUIStrPwdRegViewController : public SGNUIViewController, public SGNStrAccountRegListener {
 public:
  std::shared_ptr<plat::ui::TextField> userText() const;
  std::shared_ptr<plat::ui::TextField> passwordText() const;
  std::shared_ptr<plat::ui::TextField> password2Text() const;
  std::shared_ptr<plat::ui::Button> regButton() const;

  void viewDidLoad() override;
  void reg();

  // On the transfer thread; each moves to the main loop.
  void OnStrAccountRegSuccess() override;
  void OnStrAccountRegFail(const std::optional<SGNErrInfo>& error) override;
  void OnStrAccountRegTimeout(const SGNErrInfo& error) override;

 private:
  void failed(const char* operation, const SGNErrInfo& error);
  std::string username_;
  std::string password_;
};
