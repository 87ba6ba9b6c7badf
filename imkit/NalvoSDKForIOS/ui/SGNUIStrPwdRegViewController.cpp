/*
 * Checks the entered name and password, registers the account and, on success, signs it in
 * straight away. The name and password are kept in the object from the request until the kit's
 * answer, because the sign-in needs them again. The answers arrive on another thread, so both
 * outcomes are posted to the main loop before they touch the screen. Success replaces this screen
 * with the one below it, which receives the sign-in's answers; failure leaves this screen up with
 * its button enabled again.
 */
#include "imkit/NalvoSDKForIOS/ui/SGNUIStrPwdRegViewController.h"

#include "imkit/NalvoSDKForIOS/SGNAccountHelper.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/NalvoSDKForIOS/SGNLoginHelper.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUICommon.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIStrPwdLoginViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUITexts.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

std::shared_ptr<plat::ui::TextField> SGNUIStrPwdRegViewController::userText() const {
  return outlet<plat::ui::TextField>("userText");
}
std::shared_ptr<plat::ui::TextField> SGNUIStrPwdRegViewController::passwordText() const {
  return outlet<plat::ui::TextField>("passwordText");
}
std::shared_ptr<plat::ui::TextField> SGNUIStrPwdRegViewController::password2Text() const {
  return outlet<plat::ui::TextField>("password2Text");
}
std::shared_ptr<plat::ui::Button> SGNUIStrPwdRegViewController::regButton() const {
  return outlet<plat::ui::Button>("regButton");
}

void SGNUIStrPwdRegViewController::viewDidLoad() {
  SGNUIViewController::viewDidLoad();
  // Weak, so that the button's handler does not keep the screen that owns the button alive.
  std::weak_ptr<SGNUIStrPwdRegViewController> weak =
      std::dynamic_pointer_cast<SGNUIStrPwdRegViewController>(shared_from_this());
  if (auto button = regButton()) {
    button->addTarget(this, [weak](plat::ui::Control&) {
      if (auto s = weak.lock()) s->reg();
    }, plat::ui::kControlEventTouchUpInside);
  }
}

void SGNUIStrPwdRegViewController::reg() {
  auto text = [](const std::shared_ptr<plat::ui::TextField>& field) {
    return field ? field->text() : std::string();
  };
  const std::string name = text(userText());
  const std::string password = text(passwordText());
  const std::string again = text(password2Text());
  // Lengths are counted in UTF-16 units, not in bytes: "中文" is 6 bytes in UTF-8 but counts as 2,
  // while a character outside the basic plane, such as most emoji, counts as 2 by itself.
  const size_t nameLength = plat::text::utf16Length(name);
  const size_t passwordLength = plat::text::utf16Length(password);
  struct Check {
    bool fails;
    const char* message;
    const char* title;
  };
  // All the tests are evaluated here, but the loop reports only the first that fails, so the order
  // sets the message. With every field empty the user sees the name alert, and an empty password
  // gets its own message before the length test is reached.
  const Check checks[] = {
      {name.empty(), sgnui::kNameEmpty, sgnui::kNameError},
      {nameLength > SGNHelper::kMaxAccountName, sgnui::kNameTooLong, sgnui::kNameError},
      {password.empty(), sgnui::kPasswordEmpty, sgnui::kPasswordError},
      {passwordLength < SGNHelper::kMinPassword || passwordLength > SGNHelper::kMaxPassword,
       sgnui::kPasswordLength, sgnui::kPasswordError},
      {again != password, sgnui::kPasswordsDiffer, sgnui::kPasswordError},
  };
  for (const Check& check : checks) {
    if (!check.fails) continue;
    SGNUICommon::alert(check.message, check.title);
    return;
  }
  // Stored before the request starts, because the success answer comes on another thread and its
  // task reads both.
  username_ = name;
  password_ = password;
  const int32_t result = SGNAccountHelper::getInstance().SGNStrAccountReg(
      name, password, std::dynamic_pointer_cast<SGNStrAccountRegListener>(shared_from_this()));
  // Any value but 0 means the request was not started and no answer is awaited, so the button is
  // left enabled.
  if (result != 0) {
    SGNUICommon::alert(plat::text::format("%d", result), sgnui::kInternalError);
    return;
  }
  if (auto button = regButton()) button->setEnabled(false);
}

// The task's shared pointer keeps this screen alive after the pop, when the stored name and
// password are still to be read.
void SGNUIStrPwdRegViewController::OnStrAccountRegSuccess() {
  auto self = std::dynamic_pointer_cast<SGNUIStrPwdRegViewController>(shared_from_this());
  plat::MainLoop::main().post([self] {
    plat::ui::NavigationController* navigation = self->navigationController();
    if (!navigation) return;
    // The order matters: only after this pop is the top controller the screen below, which is to
    // be the listener. `navigation` was fetched beforehand, while this screen was still on the
    // stack.
    navigation->popViewControllerAnimated(false);
    auto listener = std::dynamic_pointer_cast<SGNPwdLoginListener>(navigation->topViewController());
    const int32_t result =
        SGNLoginHelper::getInstance().SGNPwdLogin(self->username_, self->password_, listener);
    if (result != 0) SGNUICommon::alert(plat::text::format("%d", result), sgnui::kInternalError);
  });
}

// The operation name and the error are copied into the task, since it runs after this call has
// returned and the caller's objects may be gone.
void SGNUIStrPwdRegViewController::failed(const char* operation, const SGNErrInfo& error) {
  auto self = std::dynamic_pointer_cast<SGNUIStrPwdRegViewController>(shared_from_this());
  const std::string op = operation;
  plat::MainLoop::main().post([self, op, error] {
    SGNUIStrPwdLoginViewController::showFailure(op.c_str(), error);
    // The button was disabled when the request started; without this the user could not try again.
    if (auto button = self->regButton()) button->setEnabled(true);
  });
}

// A failure without details is shown with a default SGNErrInfo, so the button is released in that
// case too.
void SGNUIStrPwdRegViewController::OnStrAccountRegFail(const std::optional<SGNErrInfo>& error) {
  failed("OnStrAccountRegFail", error.value_or(SGNErrInfo()));
}

void SGNUIStrPwdRegViewController::OnStrAccountRegTimeout(const SGNErrInfo& error) {
  failed("OnStrAccountRegTimeout", error);
}
