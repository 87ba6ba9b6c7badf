/*
 * Signs in to a string account by name and password and takes the kit's answer as the listener of
 * that request. A request that the kit accepts disables the sign-in button, and the answers that
 * keep the user in the flow enable it again. A demand for a picture code pushes the picture
 * screen, which then becomes the listener for the later steps. The static helpers for finishing a
 * sign-in and showing failures are shared with the picture and registration screens, so a change
 * to them affects those too.
 */
#include "imkit/NalvoSDKForIOS/ui/SGNUIStrPwdLoginViewController.h"

#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"
#include "imkit/NalvoSDKForIOS/SGNLoginHelper.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUICommon.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUILoginViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUINavigationController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIStoryboard.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIStrPwdVerifyViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUITexts.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

using plat::text::format;

std::shared_ptr<plat::ui::TextField> SGNUIStrPwdLoginViewController::userText() const {
  return outlet<plat::ui::TextField>("userText");
}
std::shared_ptr<plat::ui::TextField> SGNUIStrPwdLoginViewController::passwordText() const {
  return outlet<plat::ui::TextField>("passwordText");
}
std::shared_ptr<plat::ui::Button> SGNUIStrPwdLoginViewController::loginButton() const {
  return outlet<plat::ui::Button>("loginButton");
}

void SGNUIStrPwdLoginViewController::viewDidLoad() {
  SGNUIViewController::viewDidLoad();
  // The handlers hold a weak pointer because the buttons belong to this screen's own view: a
  // shared pointer would form a cycle that keeps the screen alive.
  std::weak_ptr<SGNUIStrPwdLoginViewController> weak =
      std::dynamic_pointer_cast<SGNUIStrPwdLoginViewController>(shared_from_this());
  if (auto button = loginButton()) {
    button->addTarget(this, [weak](plat::ui::Control&) {
      if (auto s = weak.lock()) s->Login();
    }, plat::ui::kControlEventTouchUpInside);
  }
  if (auto back = outlet<plat::ui::Button>("backButton")) {
    back->addTarget(this, [weak](plat::ui::Control&) {
      if (auto s = weak.lock()) s->goBack();
    }, plat::ui::kControlEventTouchUpInside);
  }
  // The segue to the string-account registration.
  if (auto reg = outlet<plat::ui::Button>("regButton")) {
    reg->addTarget(this, [weak](plat::ui::Control&) {
      if (auto s = weak.lock()) s->pushScreen(SGNUIStoryboard::kStrPwdRegView);
    }, plat::ui::kControlEventTouchUpInside);
  }
}

void SGNUIStrPwdLoginViewController::Login() {
  auto user = userText();
  auto password = passwordText();
  // A missing field reads as empty text and so ends in the same alert as a field left blank.
  const std::string name = user ? user->text() : std::string();
  const std::string secret = password ? password->text() : std::string();
  if (name.empty()) {
    SGNUICommon::alert(sgnui::kNameEmpty, sgnui::kNameError);
    return;
  }
  if (secret.empty()) {
    SGNUICommon::alert(sgnui::kPasswordEmpty, sgnui::kPasswordError);
    return;
  }
  // The result only tells whether the request was started. 0 means the outcome comes later through
  // the OnPwdLogin methods; any other value is shown as a number, and the button stays enabled for
  // another try.
  const int32_t result = SGNLoginHelper::getInstance().SGNPwdLogin(
      name, secret, std::dynamic_pointer_cast<SGNPwdLoginListener>(shared_from_this()));
  if (result != 0) {
    SGNUICommon::alert(format("%d", result), sgnui::kInternalError);
    return;
  }
  // Prevents a second request while one is running. Each answer that can leave the user on this
  // screen has to enable the button again.
  if (auto button = loginButton()) button->setEnabled(false);
}

void SGNUIStrPwdLoginViewController::goBack() {
  if (plat::ui::NavigationController* navigation = navigationController())
    navigation->popViewControllerAnimated(true);
}

// Takes any screen because a sign-in can end here or on the picture code screen. The pops and the
// report to the host are posted to the main loop rather than run inside the kit's callback.
void SGNUIStrPwdLoginViewController::finishLogin(plat::ui::ViewController& screen,
                                                 const SGNUserInfo& user) {
  SGNUICommon::alert("", sgnui::kLoginSucceeded);
  auto self = std::static_pointer_cast<plat::ui::ViewController>(screen.shared_from_this());
  // `self` is a shared pointer so that the screen still exists when the task runs. The navigation
  // controller is looked up only then; without one of the expected class the task ends with no
  // report.
  plat::MainLoop::main().post([self, user] {
    auto* navigation = dynamic_cast<SGNUINavigationController*>(self->navigationController());
    if (!navigation) return;
    // Not animated, so the code below can go on with the sign-in screen at once. From the picture
    // code screen this drops both that screen and the password screen.
    navigation->popToViewControllerClass<SGNUILoginViewController>(false);
    if (auto login = navigation->topmostOfClass<SGNUILoginViewController>()) {
      // The host is told before Back() closes the flow. A sign-in screen without a listener still
      // closes.
      if (auto listener = login->loginListener()) listener->SGNUILoginOK(user);
      login->Back();
    }
  });
}

// Used when the flow cannot go on: unlike finishLogin it reports no account to the listener, and
// it runs at once instead of being posted.
void SGNUIStrPwdLoginViewController::closeFlow(plat::ui::ViewController& screen) {
  auto* navigation = dynamic_cast<SGNUINavigationController*>(screen.navigationController());
  if (!navigation) return;
  navigation->popToViewControllerClass<SGNUILoginViewController>(false);
  if (auto login = navigation->topmostOfClass<SGNUILoginViewController>()) login->Back();
}

// The alert takes the message first and the title second. The error code and extra text go to the
// log alone.
void SGNUIStrPwdLoginViewController::showFailure(const char* operation, const SGNErrInfo& error) {
  SGNUICommon::alert(error.sErrorMsg, error.sErrorTitle);
  NALVO64_LOG(1, format("%s %d %s", operation, int(error.dwErrorCode), error.sExtraMsg.c_str()));
}

// Can also arrive without Login() having run here, because the registration screen signs its new
// account in with this screen as listener.
void SGNUIStrPwdLoginViewController::OnPwdLoginSuccess(const SGNUserInfo& user) {
  finishLogin(*this, user);
}

// Finds the picture screen through the resource bundle, gives it the picture and pushes it. If the
// bundle or the screen cannot be had, the user could not enter the code, so the whole flow is
// closed.
void SGNUIStrPwdLoginViewController::OnPwdLoginNeedImgcode(const std::string& picture,
                                                           const SGNErrInfo& error) {
  const std::optional<std::string> bundle = SGNUIStoryboard::bundlePath();
  if (!bundle) {
    NALVO64_LOG(1, format(sgnui::kNoBundle, SGNUIStoryboard::kName));
    closeFlow(*this);
    return;
  }
  auto storyboard = SGNUIStoryboard::storyboardWithName(SGNUIStoryboard::kName, *bundle);
  auto verify = std::dynamic_pointer_cast<SGNUIStrPwdVerifyViewController>(
      storyboard ? storyboard->instantiateViewControllerWithIdentifier(
                       SGNUIStoryboard::kStrPwdVerifyView)
                 : nullptr);
  if (!verify) {
    NALVO64_LOG(1, format(sgnui::kNoBundle, bundle->c_str()));
    closeFlow(*this);
    return;
  }
  // Must come before the push: the picture screen shows its stored picture in viewDidLoad.
  verify->setPicData(picture);
  showFailure("OnPwdLoginNeedImgcode", error);
  if (plat::ui::NavigationController* navigation = navigationController())
    navigation->pushViewController(verify, true);
  NALVO64_LOG(3, format("%s %s", "OnPwdLoginNeedImgcode", error.description().c_str()));
  // The password screen stays on the stack below, so its button has to work again if the user
  // comes back.
  if (auto button = loginButton()) button->setEnabled(true);
}

// Not expected here: new pictures are asked for by the picture code screen, which names itself as
// listener. The call is logged, its picture is ignored and the button is released.
void SGNUIStrPwdLoginViewController::OnPwdLoginReaskImgcodeSuccess(const std::string&) {
  NALVO64_LOG(1, format("%s bug", "OnPwdLoginReaskImgcodeSuccess"));
  if (auto button = loginButton()) button->setEnabled(true);
}

// The texts in both fields stay as they were, so the user can correct them and try again.
void SGNUIStrPwdLoginViewController::OnPwdLoginFail(const SGNErrInfo& error) {
  showFailure("OnPwdLoginFail", error);
  if (auto button = loginButton()) button->setEnabled(true);
}

void SGNUIStrPwdLoginViewController::OnPwdLoginTimeout(const SGNErrInfo& error) {
  showFailure("OnPwdLoginTimeout", error);
  if (auto button = loginButton()) button->setEnabled(true);
}
