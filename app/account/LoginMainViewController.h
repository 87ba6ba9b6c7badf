// LoginMainViewController: the first screen of sign-in, the root of the
// modal sign-in stack: the phone sign-in and registration screens are
// pushed from here, and WeChat, QQ, Weibo and Facebook accounts sign in
// from here through the share kit: its profile becomes the information
// record LoginMgr signs in with, an unknown outside account is registered
// (or named first when its nickname is forbidden), and the first "10007"
// dismisses the stack. Its layout is the interface file
// "LoginMainViewController" (registered here); the vertical gaps of the
// column are kept as numbers and laid out by the screen. Main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "platform/ShareKit.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui

// The gaps of the column, in points (what the layout's constraints hold).
struct LoginMainGaps {
  double topSpace = 60;
  double logoAndChooseLabelSpace = 40;
  double chooseLabelAndPhoneSpace = 30;
  double phoneAndWechatSpace = 15;
  double phoneAndQQSpace = 74;
  double QQAndWeiboSpace = 15;
};

class LoginMainViewController : public BaseViewController, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "LoginMainViewController";

  ~LoginMainViewController() override;
  static void registerInterfaceFile();

  // ---- Actions ----
  void registerBtnClick();
  void loginBtnClick();
  void wechatBtnClick();
  void qqBtnClick();
  void weiboBtnClick();
  void facebookBtnClick();

  void loginWithType(plat::SharePlatform platform, int partyType);
  void dealWithStateChanged(plat::SharePlatform platform, int partyType, plat::ShareResponseState state,
                            const plat::ShareUser& user, const std::string& error);
  // The information record LoginMgr signs in with.
  static Json::Value dealWithUserInfo(plat::SharePlatform platform, const plat::ShareUser& user);
  void registerWithUserInfo(int partyType, const Json::Value& info);
  void locauserinfook();

  bool isIpad() const { return isIpad_; }
  bool isDismiss() const { return isDismiss_; }
  const LoginMainGaps& gaps() const { return gaps_; }
  std::shared_ptr<plat::ui::Button> phoneBtn() const { return phoneBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> wechatBtn() const { return wechatBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> QQBtn() const { return QQBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> weiboBtn() const { return weiboBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> registerBtn() const { return registerBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> loginBtn() const { return loginBtn_.lock(); }
  std::shared_ptr<plat::ui::Label> chooseLabel() const { return chooseLabel_.lock(); }
  std::shared_ptr<plat::ui::ImageView> logoView() const { return logoView_.lock(); }
  // The hidden view an outside avatar loads into (null before).
  std::shared_ptr<plat::ui::ImageView> avatarView() const { return avatarView_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool needTitleBar() override { return false; }
  void updateViewForLanguage() override;
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

 private:
  // Places the column from the gaps.
  void layoutColumn();
  void alignButtons();
  void answered(int partyType, const Json::Value& info, const Json::Value& envelope);

  std::weak_ptr<plat::ui::ImageView> backgroundView_;
  std::weak_ptr<plat::ui::ImageView> logoView_;
  std::weak_ptr<plat::ui::Label> chooseLabel_;
  std::weak_ptr<plat::ui::Button> phoneBtn_;
  std::weak_ptr<plat::ui::Button> wechatBtn_;
  std::weak_ptr<plat::ui::Button> QQBtn_;
  std::weak_ptr<plat::ui::Button> weiboBtn_;
  std::weak_ptr<plat::ui::Button> registerBtn_;
  std::weak_ptr<plat::ui::Button> loginBtn_;
  std::shared_ptr<plat::ui::ImageView> avatarView_;
  LoginMainGaps gaps_;
  bool isIpad_ = false;
  bool isDismiss_ = false;
};
