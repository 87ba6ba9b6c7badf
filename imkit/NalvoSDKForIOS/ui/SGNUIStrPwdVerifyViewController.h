// SGNUIStrPwdVerifyViewController: the picture-code check a password
// sign-in can demand ("StrPwdVerifyView" of the storyboard): the picture,
// a field for its code, a button for a new picture and "完成" to check.
#pragma once

#include <mutex>
#include <string>

#include "imkit/NalvoSDKForIOS/SGNListeners.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIViewController.h"

namespace plat::ui {
class BarButtonItem;
class Button;
class ImageView;
class TextField;
}  // namespace plat::ui

class SGNUIStrPwdVerifyViewController : public SGNUIViewController, public SGNPwdLoginListener {
 public:
  std::string picData() const;
  void setPicData(std::string bytes);
  std::shared_ptr<plat::ui::TextField> codeText() const;
  std::shared_ptr<plat::ui::ImageView> codeImage() const;
  std::shared_ptr<plat::ui::Button> changeButton() const;
  std::shared_ptr<plat::ui::BarButtonItem> verifyButton() const { return verifyButton_.lock(); }

  void viewDidLoad() override;
  void changeCode();
  void verifyCode();

  void OnPwdLoginReaskImgcodeSuccess(const std::string& picture) override;
  void OnPwdLoginNeedImgcode(const std::string& picture, const SGNErrInfo& error) override;
  void OnPwdLoginSuccess(const SGNUserInfo& user) override;
  void OnPwdLoginFail(const SGNErrInfo& error) override;
  void OnPwdLoginTimeout(const SGNErrInfo& error) override;

 private:
  void showPicture(const std::string& bytes);
  void enableButtons();
  mutable std::mutex mutex_;
  std::string picData_;
  std::weak_ptr<plat::ui::BarButtonItem> verifyButton_;
};
