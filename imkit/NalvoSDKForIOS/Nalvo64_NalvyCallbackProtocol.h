// Nalvo64_NalvyCallbackProtocol: what the sign-in engine tells its delegate
// about its sign-in processes, with the records it hands over. Every call
// names the tag of the process it belongs to and arrives on the engine's
// dispatch queue (on the thread that delivered the reply when none is set).
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imkit/NalvoSDKForIOS/Nalvo64_Records.h"

// Why a step failed: the service's result code and text, or the engine's
// own (time-out, unreadable reply).
struct Nalvo64_NalvyErrInfo {
  int32_t dwErrorCode = 0;
  std::string sErrorTitle;
  std::string sErrorMsg;
  std::string sExtraMsg;
};

// The account a sign-in signed in.
struct Nalvo64_NalvyUserBaseInfo {
  std::string sUserMainAccount;  // the account name as signed in
  uint64_t dwUin = 0;
};

class Nalvo64_NalvyCallbackProtocol {
 public:
  virtual ~Nalvo64_NalvyCallbackProtocol() = default;

  // The tickets are stored, the account is mapped to its uin and recorded
  // as the last one signed in. `passwdSig` is the password signature the
  // service gave (empty when none).
  virtual void loginSuccessSig(const std::vector<Nalvo64_MemSig>& sigs,
                               const Nalvo64_NalvyUserBaseInfo& baseInfo,
                               const std::string& passwdSig, int32_t tag) {
    (void)sigs, (void)baseInfo, (void)passwdSig, (void)tag;
  }
  // `result` is -2200 for a time-out, the engine's code for an unreadable
  // reply, else the service's result code.
  virtual void loginFailed(int32_t result, const Nalvo64_NalvyErrInfo& errInfo, int32_t tag) {
    (void)result, (void)errInfo, (void)tag;
  }
  // The service wants a picture code before it signs the account in;
  // `wording` carries "pic_reason".
  virtual void showPicture(const std::string& picture, const Json::Value& wording, int32_t tag) {
    (void)picture, (void)wording, (void)tag;
  }
  virtual void refreshPictureSucc(const std::string& picture, const Json::Value& wording,
                                  int32_t tag) {
    (void)picture, (void)wording, (void)tag;
  }
  // An SMS code asked for in the middle of a password sign-in, and a wrong
  // one: no step of the sign-in service asks for that, so the engine never
  // calls them; they stay for delegates that answer the whole protocol.
  virtual void inputSmsCode(const std::string& msg, int32_t tag) { (void)msg, (void)tag; }
  virtual void inputSmsCodeError(const Nalvo64_NalvyErrInfo& errInfo, int32_t tag) {
    (void)errInfo, (void)tag;
  }
  // An SMS code was sent: seconds until it may be asked again and until it
  // expires; `refreshFlag` is 1 for a code asked again.
  virtual void inputSmsCodeBySmsVerifyLogin(uint16_t reaskInterval, uint16_t expiry,
                                            const std::string& msg, int32_t refreshFlag,
                                            int32_t tag) {
    (void)reaskInterval, (void)expiry, (void)msg, (void)refreshFlag, (void)tag;
  }
  // The SMS code given was not the one sent.
  virtual void inputSmsCodeErrorBySmsVerifyLogin(const Nalvo64_NalvyErrInfo& errInfo,
                                                 int32_t tag) {
    (void)errInfo, (void)tag;
  }
  // The code was right; the platform record holds the verified SMS state.
  virtual void SmsCodeSuccessBySmsVerifyLogin(int32_t tag) { (void)tag; }
  virtual void SmsVerifyLoginFailed(int32_t result, const Nalvo64_NalvyErrInfo& errInfo,
                                    int32_t tag) {
    (void)result, (void)errInfo, (void)tag;
  }
};
