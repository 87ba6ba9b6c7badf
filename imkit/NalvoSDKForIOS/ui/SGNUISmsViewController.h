// SGNUISmsViewController: the code steps that the SMS sign-in screen and
// the SMS registration screen share: the phone and country of the last
// code request, the send-code countdown, the state of the steps (1 no
// code asked, 2 first code asked, 3 code sent, 4 new code asked, 5 code
// being verified, 6 signing in or registering with it) and the country
// choice. Each screen says which kit calls a step makes and which button
// the code leads to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imkit/NalvoSDKForIOS/SGNRecords.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUILoginListener.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIViewController.h"
#include "platform/MainLoop.h"

namespace plat::ui {
class Button;
class TextField;
}  // namespace plat::ui

// The seconds left before a new code may be asked for; it rides with the
// countdown timer.
struct SmsCountDownData {
  int32_t remainSecond = 0;
};

class SGNUISmsViewController : public SGNUIViewController,
                               public SGNUICountryViewControllerCallback {
 public:
  std::shared_ptr<plat::ui::TextField> usernameField() const;
  std::shared_ptr<plat::ui::TextField> verifyCodeField() const;
  std::shared_ptr<plat::ui::Button> sendSMSButton() const;
  std::shared_ptr<plat::ui::Button> countryButton() const;

  int32_t state() const { return state_; }
  const std::string& curPhone() const { return curPhone_; }
  const std::string& curCountry() const { return curCountry_; }
  bool countingDown() const { return smsTimer_.isValid(); }

  void viewDidLoad() override;
  void initState();
  void SendSMS();
  void VerifyCode();
  void SmsCountDownCallback(SmsCountDownData& data);
  void SGNUICountryViewControllerCallbackWithName(const std::string& code,
                                                  const std::string& name) override;

 protected:
  // The button the code leads to (sign in, register).
  virtual std::shared_ptr<plat::ui::Button> submitButton() const = 0;
  // The kit calls of the steps, with "<code digits>-<phone>".
  virtual int32_t askCode(const std::string& account) = 0;
  virtual int32_t reaskCode(const std::string& account) = 0;
  virtual int32_t verifyCode(const std::string& account, const std::string& code) = 0;

  // "<code digits>-<phone>" of the last request.
  std::string account() const;
  void setState(int32_t state) { state_ = state; }
  // A code was sent (or sent again): the expiry alert, the countdown,
  // state 3 and the submit button enabled.
  void codeSent(int32_t reaskDuration, int32_t expireDuration);
  // A failure or time-out of a step: the state and button it returns to
  // (`fromSix`: the state a failure while signing in or registering
  // returns to), the log line and the error's alert.
  void stepFailed(const char* operation, const SGNErrInfo& error, int32_t fromSix);
  static void refused(int32_t code);
  // Runs on the main loop with this screen kept alive.
  void onMain(std::function<void(SGNUISmsViewController&)> fn);

 private:
  std::string curCountry_;
  std::string curPhone_;
  plat::Timer smsTimer_;
  int32_t state_ = 1;
};
