// RegisterViewController: creates an account from a mobile number, an SMS
// code and a password of 6 to 12 UTF-16 units: the number is checked first
// (a taken one gets no code), the countdown starts once the server sent the
// code, and the password leaves as its double MD5; success dismisses the
// sign-in stack while LoginMgr signs the new account in. Its layout is the
// interface file "RegisterViewController" (registered here). Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/account/CountryListViewController.h"
#include "app/account/SignInForm.h"
#include "app/core/BaseViewController.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/ScrollView.h"

namespace plat::ui {
class Button;
class Label;
class TextField;
}  // namespace plat::ui

// The password's length bounds, in UTF-16 units.
inline constexpr size_t kRegisterPasswordMin = 6;
inline constexpr size_t kRegisterPasswordMax = 12;

class RegisterViewController : public BaseViewController,
                               public plat::ui::InterfaceFileOwner,
                               public plat::ui::ScrollViewDelegate,
                               public CountryListViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "RegisterViewController";

  ~RegisterViewController() override;
  static void registerInterfaceFile();

  // ---- Actions ----
  void sendCode();
  void doFinish();
  void secureTextEntry();
  void regionBtnClick();

  void requestCode();
  void textFieldDidChange(plat::ui::TextField& field);
  void countryListDidSelected(const LocalModel& country) override;
  void goLicenseAgreeMentView();
  void endEditing();

  std::shared_ptr<plat::ui::Label> phoneLabel() const { return phoneLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> codeLabel() const { return codeLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> passwordLable() const { return passwordLable_.lock(); }
  std::shared_ptr<plat::ui::TextField> phoneText() const { return phoneText_.lock(); }
  std::shared_ptr<plat::ui::TextField> codeText() const { return codeText_.lock(); }
  std::shared_ptr<plat::ui::TextField> passwordText() const { return passwordText_.lock(); }
  std::shared_ptr<plat::ui::Button> sendBtn() const { return sendBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> loginBtn() const { return loginBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> secureBtn() const { return secureBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> regionCodeBtn() const { return regionCodeBtn_.lock(); }
  std::shared_ptr<plat::ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  std::shared_ptr<plat::ui::Label> agreement() const { return agreement_; }
  const std::string& areaNumber() const { return areaNumber_; }
  int count() const { return countdown_.count(); }
  bool isSecure() const { return isSecure_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void updateViewForLanguage() override;
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;

 private:
  std::weak_ptr<plat::ui::Label> phoneLabel_;
  std::weak_ptr<plat::ui::TextField> phoneText_;
  std::weak_ptr<plat::ui::Button> sendBtn_;
  std::weak_ptr<plat::ui::Label> codeLabel_;
  std::weak_ptr<plat::ui::TextField> codeText_;
  std::weak_ptr<plat::ui::Label> passwordLable_;
  std::weak_ptr<plat::ui::TextField> passwordText_;
  std::weak_ptr<plat::ui::Button> secureBtn_;
  std::weak_ptr<plat::ui::Button> loginBtn_;
  std::weak_ptr<plat::ui::Button> regionCodeBtn_;
  std::weak_ptr<plat::ui::ScrollView> scrollView_;
  std::weak_ptr<plat::ui::View> phoneLine_;
  std::weak_ptr<plat::ui::View> codeLine_;
  std::weak_ptr<plat::ui::View> passwordLine_;
  std::shared_ptr<plat::ui::Label> agreement_;
  std::string areaNumber_ = "86";
  SendCodeCountdown countdown_;
  bool isSecure_ = true;
  std::string oldPassword_;
  bool isClickedSecureBtn_ = false;
};
