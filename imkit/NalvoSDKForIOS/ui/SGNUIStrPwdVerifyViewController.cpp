/*
 * Shows the picture of a password sign-in's picture code and sends the code the user types, or
 * asks for another picture. It names itself as listener for both requests, so their answers come
 * here and not to the password screen below. Each request disables just its own button, and a
 * failure enables both. The picture must be set before the view loads; a lock guards the stored
 * bytes, and readers get a copy.
 */
#include "imkit/NalvoSDKForIOS/ui/SGNUIStrPwdVerifyViewController.h"

#include "imkit/NalvoSDKForIOS/SGNLoginHelper.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUICommon.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIStrPwdLoginViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUITexts.h"
#include "platform/Text.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"

// The copy is made while the lock is held, so a caller can use it even if a new picture is stored
// meanwhile.
std::string SGNUIStrPwdVerifyViewController::picData() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return picData_;
}

void SGNUIStrPwdVerifyViewController::setPicData(std::string bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  picData_ = std::move(bytes);
}

std::shared_ptr<plat::ui::TextField> SGNUIStrPwdVerifyViewController::codeText() const {
  return outlet<plat::ui::TextField>("codeText");
}
std::shared_ptr<plat::ui::ImageView> SGNUIStrPwdVerifyViewController::codeImage() const {
  return outlet<plat::ui::ImageView>("codeImage");
}
std::shared_ptr<plat::ui::Button> SGNUIStrPwdVerifyViewController::changeButton() const {
  return outlet<plat::ui::Button>("changeButton");
}

// The string serves as a byte buffer: its whole length is copied, so zero bytes inside the picture
// do not cut it short.
void SGNUIStrPwdVerifyViewController::showPicture(const std::string& bytes) {
  if (auto image = codeImage())
    image->setImage(plat::ui::Image::imageWithData(std::vector<uint8_t>(bytes.begin(), bytes.end())));
}

void SGNUIStrPwdVerifyViewController::viewDidLoad() {
  SGNUIViewController::viewDidLoad();
  // Shows the picture that was set before this screen was pushed; later ones are shown by the
  // listener methods.
  showPicture(picData());
  std::weak_ptr<SGNUIStrPwdVerifyViewController> weak =
      std::dynamic_pointer_cast<SGNUIStrPwdVerifyViewController>(shared_from_this());
  auto done = plat::ui::BarButtonItem::itemWithTitle(
      sgnui::kDone, plat::ui::BarButtonItemStyle::Plain, [weak](plat::ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->verifyCode();
      });
  navigationItem()->setRightBarButtonItem(done);
  // The bar item is made in code and is not an outlet of the layout, so it is kept here for
  // disabling and enabling it later.
  verifyButton_ = done;
  if (auto change = changeButton()) {
    change->addTarget(this, [weak](plat::ui::Control&) {
      if (auto s = weak.lock()) s->changeCode();
    }, plat::ui::kControlEventTouchUpInside);
  }
}

// Asks for another picture for the sign-in already in progress, which is why no name or password
// is passed. The bar button stays enabled meanwhile.
void SGNUIStrPwdVerifyViewController::changeCode() {
  const int32_t result = SGNLoginHelper::getInstance().SGNPwdLoginReaskImgCode(
      std::dynamic_pointer_cast<SGNPwdLoginListener>(shared_from_this()));
  if (result != 0) {
    SGNUICommon::alert(plat::text::format("%d", result), sgnui::kInternalError);
    return;
  }
  if (auto change = changeButton()) change->setEnabled(false);
}

void SGNUIStrPwdVerifyViewController::verifyCode() {
  auto field = codeText();
  const std::string code = field ? field->text() : std::string();
  // An empty code is stopped here and sends no request.
  if (code.empty()) {
    SGNUICommon::alert(sgnui::kCodeEmpty, sgnui::kCodeError);
    return;
  }
  const int32_t result = SGNLoginHelper::getInstance().SGNPwdLoginVerifyImgCode(
      code, std::dynamic_pointer_cast<SGNPwdLoginListener>(shared_from_this()));
  if (result != 0) {
    SGNUICommon::alert(plat::text::format("%d", result), sgnui::kInternalError);
    return;
  }
  // Blocks a second submission until an answer calls enableButtons(); on success the screen is
  // popped instead.
  if (auto verify = verifyButton()) verify->setEnabled(false);
}

// The failure answers do not tell which of the two requests they end, so both buttons are
// released.
void SGNUIStrPwdVerifyViewController::enableButtons() {
  if (auto change = changeButton()) change->setEnabled(true);
  if (auto verify = verifyButton()) verify->setEnabled(true);
}

// The new picture is stored as well as shown, which keeps picData() equal to what is on the
// screen. Only the change button is released, as it is the one this request disabled.
void SGNUIStrPwdVerifyViewController::OnPwdLoginReaskImgcodeSuccess(const std::string& picture) {
  setPicData(picture);
  showPicture(picture);
  if (auto change = changeButton()) change->setEnabled(true);
}

// A further picture code is asked for while this screen is up: the picture is replaced in place,
// where the password screen would push a new screen.
void SGNUIStrPwdVerifyViewController::OnPwdLoginNeedImgcode(const std::string& picture,
                                                            const SGNErrInfo& error) {
  setPicData(picture);
  showPicture(picture);
  SGNUIStrPwdLoginViewController::showFailure("OnPwdLoginNeedImgcode", error);
  enableButtons();
}

// finishLogin goes back to the nearest sign-in screen, so the password screen below is removed
// along with this one.
void SGNUIStrPwdVerifyViewController::OnPwdLoginSuccess(const SGNUserInfo& user) {
  SGNUIStrPwdLoginViewController::finishLogin(*this, user);
}

// The screen and its picture stay, so the user can enter the code again or ask for another
// picture.
void SGNUIStrPwdVerifyViewController::OnPwdLoginFail(const SGNErrInfo& error) {
  SGNUIStrPwdLoginViewController::showFailure("OnPwdLoginFail", error);
  enableButtons();
}

void SGNUIStrPwdVerifyViewController::OnPwdLoginTimeout(const SGNErrInfo& error) {
  SGNUIStrPwdLoginViewController::showFailure("OnPwdLoginTimeout", error);
  enableButtons();
}
