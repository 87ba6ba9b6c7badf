/*
 * Adds the host's sign-in offers to the SMS steps inherited from SGNUISmsViewController. The
 * settings have to be in place before viewDidLoad, which reads them once to add the back button,
 * take over the QQ delegate and strip the toolbar. A success on any path is reported to the
 * listener and followed by Back(); a failure leaves the screen open for another try. The SMS path
 * has one more step than the base class drives: once the code is verified, SGNSmsLogin is sent
 * from the verification callback.
 */
#include "imkit/NalvoSDKForIOS/ui/SGNUILoginViewController.h"

#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"
#include "imkit/NalvoSDKForIOS/SGNLoginHelper.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUICommon.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUILoginSetting.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIStoryboard.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUITexts.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"

using plat::text::format;

std::shared_ptr<plat::ui::Button> SGNUILoginViewController::loginButton() const {
  return outlet<plat::ui::Button>("loginButton");
}

std::shared_ptr<plat::ui::Toolbar> SGNUILoginViewController::toolbar() const {
  return outlet<plat::ui::Toolbar>("toolbar");
}

void SGNUILoginViewController::applySetting(const SGNUILoginSetting& setting) {
  setOpenQQ(setting.openQQ());
  setQqScope(setting.qqScope());
  setWxScope(setting.wxScope());
  setNeedBack(setting.needBack());
  setEnableGuest(setting.enableGuest());
}

void SGNUILoginViewController::viewDidLoad() {
  SGNUISmsViewController::viewDidLoad();
  std::weak_ptr<SGNUILoginViewController> weak = self<SGNUILoginViewController>();
  if (needBack_) {
    navigationItem()->setLeftBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
        sgnui::kBack, plat::ui::BarButtonItemStyle::Plain, [weak](plat::ui::BarButtonItem&) {
          if (auto s = weak.lock()) s->GoBack();
        }));
  }
  // The segues to SMS registration and to the password sign-in.
  const std::pair<const char*, const char*> segues[] = {
      {"regButton", SGNUIStoryboard::kRegView}, {"pwdLoginButton", SGNUIStoryboard::kStrPwdLoginView}};
  for (const auto& [name, identifier] : segues) {
    const std::string target = identifier;
    if (auto button = outlet<plat::ui::Button>(name)) {
      button->addTarget(this, [weak, target](plat::ui::Control&) {
        if (auto s = weak.lock()) s->pushScreen(target);
      }, plat::ui::kControlEventTouchUpInside);
    }
  }
  setUpToolbar();
}

// Works on its own copy of the items and gives it back at the end. The three known items are
// looked up and wired before any removal, since the lookup goes by tag in the full list.
void SGNUILoginViewController::setUpToolbar() {
  auto bar = toolbar();
  if (!bar) return;
  std::vector<std::shared_ptr<plat::ui::BarButtonItem>> items = bar->items();
  std::weak_ptr<SGNUILoginViewController> weak = self<SGNUILoginViewController>();
  auto find = [&](int64_t tag) {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]->tag() == tag) return i;
    return items.size();
  };
  // Each sign-in item with the items that belong to it after it.
  auto remove = [&](int64_t tag, size_t following) {
    const size_t at = find(tag);
    if (at == items.size()) return;
    // With the tagged item at 1 and 3 following, 1 to 4 are erased. The end is capped at the
    // list's size: at 6 of 8 items, only 6 and 7 go.
    items.erase(items.begin() + long(at),
                items.begin() + long(std::min(items.size(), at + 1 + following)));
  };
  const std::pair<int64_t, std::weak_ptr<plat::ui::BarButtonItem>*> known[] = {
      {kQQItemTag, &qqItem_}, {kWXItemTag, &wxItem_}, {kGuestItemTag, &guestItem_}};
  for (const auto& [tag, slot] : known) {
    const size_t at = find(tag);
    if (at != items.size()) *slot = items[at];
  }
  if (auto qq = qqLoginButton())
    qq->setAction([weak](plat::ui::BarButtonItem&) { if (auto s = weak.lock()) s->QQLogin(); });
  if (auto wx = wxLoginButton())
    wx->setAction([weak](plat::ui::BarButtonItem&) { if (auto s = weak.lock()) s->WXLogin(); });
  if (auto guest = guestLoginButton())
    guest->setAction([weak](plat::ui::BarButtonItem&) { if (auto s = weak.lock()) s->GuestLogin(); });

  if (openQQ_) {
    // The delegate set before is saved first, as Back() has to return it to the QQ object, which
    // the host shares.
    oldQQDelegate_ = openQQ_->sessionDelegate();
    openQQ_->setSessionDelegate(self<plat::QQSessionDelegate>());
  } else {
    remove(kQQItemTag, 3);
  }
  if (wxScope_.empty()) remove(kWXItemTag, 3);
  if (!enableGuest_) remove(kGuestItemTag, 1);
  // The removals can take 4 + 4 + 2 = 10 items. With one or none left the bar is hidden and its
  // own list stays as it was.
  if (items.size() < 2) {
    bar->setHidden(true);
    return;
  }
  bar->setItems(items, false);
}

// The return value tells only whether the request was taken: 0 means the answer comes through the
// listener methods below, anything else means refused at once.
int32_t SGNUILoginViewController::askCode(const std::string& account) {
  return SGNLoginHelper::getInstance().SGNSmsAskCode(account, self<SGNSmsLoginListener>());
}

int32_t SGNUILoginViewController::reaskCode(const std::string& account) {
  return SGNLoginHelper::getInstance().SGNSmsReaskCode(account, self<SGNSmsLoginListener>());
}

int32_t SGNUILoginViewController::verifyCode(const std::string& account, const std::string& code) {
  return SGNLoginHelper::getInstance().SGNSmsVerifyCode(account, code,
                                                        self<SGNSmsLoginListener>());
}

void SGNUILoginViewController::OnSmsLoginAskCodeSuccess(int32_t reask, int32_t expire) {
  codeSent(reask, expire);
}

void SGNUILoginViewController::OnSmsLoginReaskCodeSuccess(int32_t reask, int32_t expire) {
  codeSent(reask, expire);
}

void SGNUILoginViewController::OnSmsLoginVerifyCodeSuccess() {
  // Signs in with the account stored at the last code request, not with what the phone field holds
  // now.
  const int32_t result =
      SGNLoginHelper::getInstance().SGNSmsLogin(account(), self<SGNSmsLoginListener>());
  // State 6 lets stepFailed() tell a failed sign-in from a failed code check, which is state 5.
  setState(6);
  if (result != 0) {
    // Refused at once: no reply will come, the code can be entered again.
    refused(result);
    setState(3);
    if (auto button = loginButton()) button->setEnabled(true);
  }
}

void SGNUILoginViewController::loginDone(const SGNUserInfo& user) {
  // The listener is held weakly; if it is gone the flow still closes.
  if (auto listener = loginListener()) listener->SGNUILoginOK(user);
  Back();
}

void SGNUILoginViewController::OnSmsLoginSuccess(const SGNUserInfo& user) { loginDone(user); }

void SGNUILoginViewController::OnSmsLoginFail(const SGNErrInfo& error) {
  // From state 6 a failure goes back to 1, so the next SMS request starts afresh with askCode().
  stepFailed("OnSmsLoginFail", error, 1);
}

void SGNUILoginViewController::OnSmsLoginTimeout(const SGNErrInfo& error) {
  // A timeout goes back to 3 instead, where the code already sent can be entered again.
  stepFailed("OnSmsLoginTimeout", error, 3);
}

void SGNUILoginViewController::GuestLogin() {
  auto& helper = SGNLoginHelper::getInstance();
  if (std::shared_ptr<SGNUserInfo> guest = helper.getGuestIdentifier()) {
    // A stored guest who needs no new login is reported at once, without a request.
    if (!helper.needLogin(guest->identifier)) {
      loginDone(*guest);
      return;
    }
  }
  // Off while the request runs; guestFailed() turns it on again.
  if (auto item = guestLoginButton()) item->setEnabled(false);
  helper.SGNGuestLogin(self<SGNGuestLoginListener>());
}

void SGNUILoginViewController::OnGuestLoginSuccess(const SGNUserInfo& user) { loginDone(user); }

// Kept apart from stepFailed() because a guest sign-in does not move the SMS state. The extra
// message goes to the log only.
void SGNUILoginViewController::guestFailed(const char* operation, const SGNErrInfo& error) {
  if (auto item = guestLoginButton()) item->setEnabled(true);
  NALVO64_LOG(1, format("%s:%d %s", operation, int(error.dwErrorCode), error.sExtraMsg.c_str()));
  SGNUICommon::alert(error.sErrorMsg, error.sErrorTitle);
}

void SGNUILoginViewController::OnGuestLoginFail(const SGNErrInfo& error) {
  guestFailed("OnGuestLoginFail", error);
}

void SGNUILoginViewController::OnGuestLoginTimeout(const SGNErrInfo& error) {
  guestFailed("OnGuestLoginTimeout", error);
}

void SGNUILoginViewController::QQLogin() {
  if (openQQ_) openQQ_->authorize(qqScope_);
}

void SGNUILoginViewController::qqDidLogin() {
  if (auto listener = loginListener()) listener->SGNUILoginQQOK();
  Back();
}

void SGNUILoginViewController::qqDidNotLogin(bool cancelled) {
  if (!cancelled) SGNUICommon::alert(sgnui::kLoginFailed, sgnui::kLoginFailed);
}

void SGNUILoginViewController::qqDidNotNetWork() {
  SGNUICommon::alert(sgnui::kNetworkError, sgnui::kLoginFailed);
}

void SGNUILoginViewController::WXLogin() {
  plat::WeChatAuthReq request;
  request.scope = wxScope_;
  request.state = sgnui::kWeChatState;
  if (!plat::WeChatKit::shared().sendAuthReq(request, shared_from_this(),
                                             self<plat::WeChatKitDelegate>()))
    SGNUICommon::alert(sgnui::kLoginFailed, sgnui::kLoginFailed);
}

void SGNUILoginViewController::onResp(const plat::WeChatResp& response) {
  // Any non-zero code ends here without an alert and leaves the screen open.
  if (response.errCode != 0) return;
  if (auto listener = loginListener()) listener->SGNUILoginWXOK(response);
  Back();
}

void SGNUILoginViewController::GoBack() {
  if (auto listener = loginListener()) listener->SGNUILoginCancel();
  Back();
}

void SGNUILoginViewController::Back() {
  // The delegate goes back at once, while the dismissal waits for the main loop. The posted
  // function owns the screen, so it cannot be destroyed before it runs.
  if (openQQ_) openQQ_->setSessionDelegate(oldQQDelegate_);
  auto screen = self<SGNUILoginViewController>();
  plat::MainLoop::main().post([screen] {
    if (plat::ui::NavigationController* navigation = screen->navigationController())
      navigation->dismissViewControllerAnimated(true);
  });
}
