/*
 * Drives registration through SGNAccountHelper, with the fields, buttons and states inherited from
 * SGNUISmsViewController. The account is named only in the first request; the later ones carry the
 * code or nothing. Each helper callback goes through onMain() before it touches the screen: an
 * accepted code starts the commit, and a finished commit swaps this screen for the sign-in.
 */
#include "imkit/NalvoSDKForIOS/ui/SGNUIRegViewController.h"

#include "imkit/NalvoSDKForIOS/SGNAccountHelper.h"
#include "imkit/NalvoSDKForIOS/SGNLoginHelper.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

namespace {

// A cast across unrelated bases, so it has to be dynamic.
std::shared_ptr<SGNSmsRegListener> SGNUIRegSelf(SGNUISmsViewController& screen) {
  return std::dynamic_pointer_cast<SGNSmsRegListener>(screen.shared_from_this());
}

}  // namespace

std::shared_ptr<plat::ui::Button> SGNUIRegViewController::regButton() const {
  return outlet<plat::ui::Button>("regButton");
}

int32_t SGNUIRegViewController::askCode(const std::string& account) {
  return SGNAccountHelper::getInstance().SGNSmsRegAskCode(account, SGNUIRegSelf(*this));
}

// The account goes unused: SendSMS() gets here only while phone and country code equal those of
// the last request.
int32_t SGNUIRegViewController::reaskCode(const std::string&) {
  return SGNAccountHelper::getInstance().SGNSmsRegReaskCode(SGNUIRegSelf(*this));
}

int32_t SGNUIRegViewController::verifyCode(const std::string&, const std::string& code) {
  return SGNAccountHelper::getInstance().SGNSmsRegVerifyCode(code, SGNUIRegSelf(*this));
}

void SGNUIRegViewController::OnSmsRegAskCodeSuccess(int32_t reask, int32_t expire) {
  onMain([reask, expire](SGNUISmsViewController& s) {
    // The static cast holds because onMain() passes back the very screen it was called on.
    static_cast<SGNUIRegViewController&>(s).codeSent(reask, expire);
  });
}

void SGNUIRegViewController::OnSmsRegReaskCodeSuccess(int32_t reask, int32_t expire) {
  OnSmsRegAskCodeSuccess(reask, expire);
}

void SGNUIRegViewController::OnSmsRegVerifyCodeSuccess() {
  onMain([](SGNUISmsViewController& s) {
    auto& screen = static_cast<SGNUIRegViewController&>(s);
    // No listener: the one given with the code request stays.
    const int32_t result = SGNAccountHelper::getInstance().SGNSmsRegCommit(nullptr);
    screen.setState(6);
    if (result != 0) {
      refused(result);
      screen.setState(3);
      if (auto button = screen.regButton()) button->setEnabled(true);
    }
  });
}

void SGNUIRegViewController::OnSmsRegCommitSuccess(const SGNUserInfo& user) {
  onMain([user](SGNUISmsViewController& s) {
    auto& screen = static_cast<SGNUIRegViewController&>(s);
    screen.setState(7);
    plat::ui::NavigationController* navigation = screen.navigationController();
    if (!navigation) return;
    // Popped before topViewController() is read, so that call yields the screen below. The
    // function posted by onMain() keeps this screen alive after it leaves the stack.
    navigation->popViewControllerAnimated(false);
    auto listener = std::dynamic_pointer_cast<SGNSmsLoginListener>(navigation->topViewController());
    const int32_t result = SGNLoginHelper::getInstance().SGNSmsLogin(user.identifier, listener);
    if (result != 0) refused(result);
  });
}

void SGNUIRegViewController::OnSmsRegFail(const std::optional<SGNErrInfo>& error) {
  // A missing error becomes a default one, which gives stepFailed() something to log and show.
  const SGNErrInfo info = error.value_or(SGNErrInfo());
  onMain([info](SGNUISmsViewController& s) {
    static_cast<SGNUIRegViewController&>(s).stepFailed("OnSmsRegFail", info, 3);
  });
}

void SGNUIRegViewController::OnSmsRegTimeout(const SGNErrInfo& error) {
  onMain([error](SGNUISmsViewController& s) {
    static_cast<SGNUIRegViewController&>(s).stepFailed("OnSmsRegTimeout", error, 3);
  });
}
