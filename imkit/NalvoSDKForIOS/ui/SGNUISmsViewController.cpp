/*
 * Drives the steps that sign-in and registration share: asking for a code, counting down to the
 * next request, checking the code typed and recovering from failures. Derived screens supply the
 * submit button and the three requests, and report answers back through codeSent() and
 * stepFailed(). state_ ties these together: it decides between a first request and a repeat, and
 * tells stepFailed() which button to free. curPhone_ and curCountry_ keep the account last asked
 * for, which can differ from what the fields show.
 */
#include "imkit/NalvoSDKForIOS/ui/SGNUISmsViewController.h"

#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUICommon.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIStoryboard.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUITexts.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"

using plat::text::format;

std::shared_ptr<plat::ui::TextField> SGNUISmsViewController::usernameField() const {
  return outlet<plat::ui::TextField>("usernameField");
}
std::shared_ptr<plat::ui::TextField> SGNUISmsViewController::verifyCodeField() const {
  return outlet<plat::ui::TextField>("verifyCodeField");
}
std::shared_ptr<plat::ui::Button> SGNUISmsViewController::sendSMSButton() const {
  return outlet<plat::ui::Button>("sendSMSButton");
}
std::shared_ptr<plat::ui::Button> SGNUISmsViewController::countryButton() const {
  return outlet<plat::ui::Button>("countryButton");
}

void SGNUISmsViewController::viewDidLoad() {
  SGNUIViewController::viewDidLoad();
  initState();
  const plat::ui::Color border = plat::ui::Color::grayColor().withAlpha(0.5);
  std::weak_ptr<SGNUISmsViewController> weak =
      std::dynamic_pointer_cast<SGNUISmsViewController>(shared_from_this());
  if (auto send = sendSMSButton()) {
    send->layer().setBorderColor(border);
    send->addTarget(this, [weak](plat::ui::Control&) {
      if (auto self = weak.lock()) self->SendSMS();
    }, plat::ui::kControlEventTouchUpInside);
  }
  if (auto country = countryButton()) {
    country->layer().setBorderColor(border);
    // The segue to the country picker.
    country->addTarget(this, [weak](plat::ui::Control&) {
      if (auto self = weak.lock()) self->pushScreen(SGNUIStoryboard::kCountryView);
    }, plat::ui::kControlEventTouchUpInside);
  }
  if (auto submit = submitButton()) {
    // Nothing can be submitted until codeSent() reports a code on its way.
    submit->setEnabled(false);
    submit->setBackgroundImage(SGNUICommon::imageWithColor(plat::ui::Color::grayColor()),
                               plat::ui::kControlStateDisabled);
    submit->addTarget(this, [weak](plat::ui::Control&) {
      if (auto self = weak.lock()) self->VerifyCode();
    }, plat::ui::kControlEventTouchUpInside);
  }
}

// States: 1 no code asked, 2 first request sent, 3 code can be entered, 4 repeat sent, 5 code
// being checked, 6 sign-in or commit running. Registration adds 7, committed.
void SGNUISmsViewController::initState() {
  curPhone_.clear();
  curCountry_.clear();
  state_ = 1;
}

// Country "86" and phone "138" give "86-138".
std::string SGNUISmsViewController::account() const { return curCountry_ + "-" + curPhone_; }

void SGNUISmsViewController::refused(int32_t code) {
  SGNUICommon::alert(format("%d", code), sgnui::kInternalError);
}

void SGNUISmsViewController::SendSMS() {
  auto field = usernameField();
  const std::string phone = field ? field->text() : std::string();
  if (phone.empty()) {
    SGNUICommon::alert(sgnui::kEnterPhone, "");
    return;
  }
  auto country = countryButton();
  const std::string title =
      country ? country->titleForState(plat::ui::kControlStateNormal).value_or("") : "";
  // The code is cut from the button's title: "中国 +86" gives "86", and a title without a plus gives
  // an empty code.
  const size_t plus = title.find('+');
  const std::string code = plus == std::string::npos ? std::string() : title.substr(plus + 1);
  auto send = sendSMSButton();
  // A repeat is possible only for the account already asked for; a changed phone or country starts
  // over with askCode().
  if (state_ == 1 || phone != curPhone_ || code != curCountry_) {
    curPhone_ = phone;
    curCountry_ = code;
    const int32_t result = askCode(account());
    if (result != 0) {
      refused(result);
      state_ = 1;
      return;
    }
    state_ = 2;
  } else {
    const int32_t result = reaskCode(account());
    if (result != 0) {
      refused(result);
      state_ = 3;
      return;
    }
    state_ = 4;
  }
  // Off until the countdown ends, the step fails or another country is chosen.
  if (send) send->setEnabled(false);
}

void SGNUISmsViewController::codeSent(int32_t reaskDuration, int32_t expireDuration) {
  SGNUICommon::alert(format(sgnui::kExpiresInMinutes, int(expireDuration / 60)), sgnui::kSmsSent);
  auto data = std::make_shared<SmsCountDownData>();
  data->remainSecond = reaskDuration;
  std::weak_ptr<SGNUISmsViewController> weak =
      std::dynamic_pointer_cast<SGNUISmsViewController>(shared_from_this());
  // Repeats each second until the callback stops it. The count lives in shared data owned by the
  // timer's function.
  smsTimer_ = plat::Timer(plat::seconds(1), true, [weak, data] {
    if (auto self = weak.lock()) self->SmsCountDownCallback(*data);
  });
  state_ = 3;
  if (auto submit = submitButton()) submit->setEnabled(true);
}

void SGNUISmsViewController::SmsCountDownCallback(SmsCountDownData& data) {
  // The count drops before it is shown: 3 seconds give "2", "1", then the button is enabled at the
  // third tick.
  --data.remainSecond;
  auto send = sendSMSButton();
  // A countdown that starts at 0 or below ends at its first tick.
  if (data.remainSecond <= 0) {
    smsTimer_.invalidate();
    if (send) send->setEnabled(true);
    return;
  }
  if (send) send->setTitle(format("%d", int(data.remainSecond)), send->state());
}

void SGNUISmsViewController::VerifyCode() {
  auto field = verifyCodeField();
  const std::string code = field ? field->text() : std::string();
  if (code.empty()) {
    SGNUICommon::alert(sgnui::kEnterCode, "");
    return;
  }
  // Uses the account last asked for, since the code was sent to that number.
  const int32_t result = verifyCode(account(), code);
  auto submit = submitButton();
  if (result != 0) {
    refused(result);
    if (submit) submit->setEnabled(false);
    state_ = 3;
    return;
  }
  if (submit) submit->setEnabled(true);
  state_ = 5;
}

void SGNUISmsViewController::stepFailed(const char* operation, const SGNErrInfo& error,
                                        int32_t fromSix) {
  auto send = sendSMSButton();
  auto submit = submitButton();
  switch (state_) {
    case 2:
    case 4:
      if (send) send->setEnabled(true);
      // A failed first request returns to 1, a failed repeat to 3, because the earlier code was
      // already sent.
      state_ = state_ == 2 ? 1 : 3;
      break;
    case 5:
    case 6:
      if (submit) submit->setEnabled(true);
      // The caller picks the state after 6: sign-in passes 1 for a failure and 3 for a timeout,
      // registration 3 for both.
      state_ = state_ == 5 ? 3 : fromSix;
      break;
    default: NALVO64_LOG(2, format(sgnui::kInvalidState, int(state_))); break;
  }
  NALVO64_LOG(1, format("%s:%d %s", operation, int(error.dwErrorCode), error.sExtraMsg.c_str()));
  SGNUICommon::alert(error.sErrorMsg, error.sErrorTitle);
}

void SGNUISmsViewController::SGNUICountryViewControllerCallbackWithName(const std::string& code,
                                                                        const std::string& name) {
  if (code == "+" + curCountry_) return;
  if (auto country = countryButton()) country->setTitle(format("%s %s", name.c_str(), code.c_str()),
                                                         country->state());
  // The running countdown belonged to the previous country, so the button is freed at once and the
  // next press is a first request.
  smsTimer_.invalidate();
  if (auto send = sendSMSButton()) send->setEnabled(true);
  state_ = 1;
}

void SGNUISmsViewController::onMain(std::function<void(SGNUISmsViewController&)> fn) {
  // The strong pointer keeps the screen alive until the posted function has run.
  auto self = std::dynamic_pointer_cast<SGNUISmsViewController>(shared_from_this());
  plat::MainLoop::main().post([self, fn] { fn(*self); });
}
