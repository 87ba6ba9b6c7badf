// SGNUILoginViewController: the kit's sign-in screen, the root of its
// flow: sign-in by a code sent by SMS, as a guest, or through the QQ or
// WeChat client, as the host offers them, reported to the host's
// SGNUILoginListener. It leaves the flow by dismissing the navigation
// controller it runs in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imkit/NalvoSDKForIOS/SGNListeners.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUISmsViewController.h"
#include "platform/QQKit.h"
#include "platform/WeChatKit.h"

namespace plat::ui {
class BarButtonItem;
class Toolbar;
}  // namespace plat::ui

class SGNUILoginSetting;

class SGNUILoginViewController : public SGNUISmsViewController,
                                 public SGNSmsLoginListener,
                                 public SGNGuestLoginListener,
                                 public plat::QQSessionDelegate,
                                 public plat::WeChatKitDelegate {
 public:
  // Tags of the toolbar's three sign-in items in the layout.
  static constexpr int64_t kQQItemTag = 1;
  static constexpr int64_t kWXItemTag = 2;
  static constexpr int64_t kGuestItemTag = 3;

  std::shared_ptr<plat::ui::Button> loginButton() const;
  std::shared_ptr<plat::ui::Toolbar> toolbar() const;
  std::shared_ptr<plat::ui::BarButtonItem> qqLoginButton() const { return qqItem_.lock(); }
  std::shared_ptr<plat::ui::BarButtonItem> wxLoginButton() const { return wxItem_.lock(); }
  std::shared_ptr<plat::ui::BarButtonItem> guestLoginButton() const { return guestItem_.lock(); }

  std::shared_ptr<SGNUILoginListener> loginListener() const { return loginListener_.lock(); }
  void setLoginListener(std::weak_ptr<SGNUILoginListener> l) { loginListener_ = std::move(l); }
  std::shared_ptr<plat::QQAuthorization> openQQ() const { return openQQ_; }
  void setOpenQQ(std::shared_ptr<plat::QQAuthorization> v) { openQQ_ = std::move(v); }
  const std::vector<std::string>& qqScope() const { return qqScope_; }
  void setQqScope(std::vector<std::string> v) { qqScope_ = std::move(v); }
  const std::string& wxScope() const { return wxScope_; }
  void setWxScope(std::string v) { wxScope_ = std::move(v); }
  bool needBack() const { return needBack_; }
  void setNeedBack(bool v) { needBack_ = v; }
  bool enableGuest() const { return enableGuest_; }
  void setEnableGuest(bool v) { enableGuest_ = v; }
  // Takes every offer of the host's settings.
  void applySetting(const SGNUILoginSetting& setting);

  void viewDidLoad() override;
  void QQLogin();
  void WXLogin();
  void GuestLogin();
  void GoBack();
  // Closes the flow: the QQ object's delegate back, and the navigation
  // controller dismissed on the main loop.
  void Back();

  // SGNSmsLoginListener
  void OnSmsLoginAskCodeSuccess(int32_t reaskDuration, int32_t expireDuration) override;
  void OnSmsLoginReaskCodeSuccess(int32_t reaskDuration, int32_t expireDuration) override;
  void OnSmsLoginVerifyCodeSuccess() override;
  void OnSmsLoginSuccess(const SGNUserInfo& user) override;
  void OnSmsLoginFail(const SGNErrInfo& error) override;
  void OnSmsLoginTimeout(const SGNErrInfo& error) override;
  // SGNGuestLoginListener
  void OnGuestLoginSuccess(const SGNUserInfo& user) override;
  void OnGuestLoginFail(const SGNErrInfo& error) override;
  void OnGuestLoginTimeout(const SGNErrInfo& error) override;
  // plat::QQSessionDelegate
  void qqDidLogin() override;
  void qqDidNotLogin(bool cancelled) override;
  void qqDidNotNetWork() override;
  // plat::WeChatKitDelegate
  void onResp(const plat::WeChatResp& response) override;

 protected:
  std::shared_ptr<plat::ui::Button> submitButton() const override { return loginButton(); }
  int32_t askCode(const std::string& account) override;
  int32_t reaskCode(const std::string& account) override;
  int32_t verifyCode(const std::string& account, const std::string& code) override;

 private:
  template <class T>
  std::shared_ptr<T> self() {
    return std::dynamic_pointer_cast<T>(shared_from_this());
  }
  void loginDone(const SGNUserInfo& user);
  void guestFailed(const char* operation, const SGNErrInfo& error);
  void setUpToolbar();

  std::weak_ptr<plat::QQSessionDelegate> oldQQDelegate_;
  std::weak_ptr<plat::ui::BarButtonItem> qqItem_;
  std::weak_ptr<plat::ui::BarButtonItem> wxItem_;
  std::weak_ptr<plat::ui::BarButtonItem> guestItem_;
  std::weak_ptr<SGNUILoginListener> loginListener_;
  std::shared_ptr<plat::QQAuthorization> openQQ_;
  std::vector<std::string> qqScope_;
  std::string wxScope_;
  bool needBack_ = false;
  bool enableGuest_ = false;
};
