// SGNUILoginListener: how the kit's screens report to the host that shows
// them; SGNUICountryViewControllerCallback: how the country picker tells
// the screen below it the country chosen. Every operation is optional.
#pragma once

#include <string>

#include "imkit/NalvoSDKForIOS/SGNRecords.h"
#include "platform/WeChatKit.h"

class SGNUILoginListener {
 public:
  virtual ~SGNUILoginListener() = default;
  // An SMS, guest or password sign-in succeeded.
  virtual void SGNUILoginOK(const SGNUserInfo& user) { (void)user; }
  // The QQ client kit authorised; its result stays in the host's object.
  virtual void SGNUILoginQQOK() {}
  // The WeChat client kit answered with error code 0.
  virtual void SGNUILoginWXOK(const plat::WeChatResp& response) { (void)response; }
  // The user left with the back button.
  virtual void SGNUILoginCancel() {}
};

class SGNUICountryViewControllerCallback {
 public:
  virtual ~SGNUICountryViewControllerCallback() = default;
  // The code with its "+" ("+86") and the country's name.
  virtual void SGNUICountryViewControllerCallbackWithName(const std::string& code,
                                                          const std::string& name) = 0;
};
