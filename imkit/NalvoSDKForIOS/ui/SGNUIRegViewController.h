// SGNUIRegViewController: registration of a phone account by a code sent
// by SMS. Once the account is committed (state 7) the screen leaves the
// stack and signs the new account in with the screen below as listener.
#pragma once

#include "imkit/NalvoSDKForIOS/SGNListeners.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUISmsViewController.h"

class SGNUIRegViewController : public SGNUISmsViewController, public SGNSmsRegListener {
 public:
  std::shared_ptr<plat::ui::Button> regButton() const;

  // SGNSmsRegListener: on the transfer thread; each moves to the main loop.
  void OnSmsRegAskCodeSuccess(int32_t reaskDuration, int32_t expireDuration) override;
  void OnSmsRegReaskCodeSuccess(int32_t reaskDuration, int32_t expireDuration) override;
  void OnSmsRegVerifyCodeSuccess() override;
  void OnSmsRegCommitSuccess(const SGNUserInfo& user) override;
  void OnSmsRegFail(const std::optional<SGNErrInfo>& error) override;
  void OnSmsRegTimeout(const SGNErrInfo& error) override;

 protected:
  std::shared_ptr<plat::ui::Button> submitButton() const override { return regButton(); }
  int32_t askCode(const std::string& account) override;
  int32_t reaskCode(const std::string& account) override;
  int32_t verifyCode(const std::string& account, const std::string& code) override;
};
