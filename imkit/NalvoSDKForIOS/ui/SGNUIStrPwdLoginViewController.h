// SGNUIStrPwdLoginViewController: sign-in to a string account with its
// password. A sign-in that needs a picture code goes on to the picture
// screen; a finished sign-in returns to the sign-in screen, which reports
// it to the host and closes the flow.
#pragma once

#include "imkit/NalvoSDKForIOS/SGNListeners.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIViewController.h"

namespace plat::ui {
class Button;
class TextField;
}  // namespace plat::ui

class SGNUIStrPwdLoginViewController : public SGNUIViewController, public SGNPwdLoginListener {
 public:
  std::shared_ptr<plat::ui::TextField> userText() const;
  std::shared_ptr<plat::ui::TextField> passwordText() const;
  std::shared_ptr<plat::ui::Button> loginButton() const;

  void viewDidLoad() override;
  void Login();
  void goBack();

  void OnPwdLoginSuccess(const SGNUserInfo& user) override;
  void OnPwdLoginNeedImgcode(const std::string& picture, const SGNErrInfo& error) override;
  void OnPwdLoginReaskImgcodeSuccess(const std::string& picture) override;
  void OnPwdLoginFail(const SGNErrInfo& error) override;
  void OnPwdLoginTimeout(const SGNErrInfo& error) override;

  // A password sign-in finished on `screen`: the success alert, then on
  // the main loop back to the nearest sign-in screen, which reports the
  // account to its host and closes the flow.
  static void finishLogin(plat::ui::ViewController& screen, const SGNUserInfo& user);
  // Back to the nearest sign-in screen, whose Back closes the flow.
  static void closeFlow(plat::ui::ViewController& screen);
  // A failure's alert and its log line "<operation> <code> <extra>".
  static void showFailure(const char* operation, const SGNErrInfo& error);
};
