// The password and SMS sign-in starts of SGNHelper and the sign-in
// engine's callbacks, which hand each result to the listener of its
// process on the main loop.
#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvySdk.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"

namespace {

using plat::text::format;

constexpr uint32_t kTicketBitmap = Nalvo64_NalvySdk::kImTicketBitmap;
constexpr int32_t kLoginTag = 0;

enum LoginType : int32_t {
  kLoginPassword = 1,
  kLoginSms = 2,
  kLoginRefresh = 3,
  kLoginGuest = 5,
};

// The protocol that declares a listener operation.
template <class T>
struct MemberClass;
template <class C, class R, class A>
struct MemberClass<R (C::*)(A)> {
  using type = C;
};

std::shared_ptr<SGNListener> DelegateOf(const Nalvo64_NalvoCustomDataForV2& data) {
  return std::static_pointer_cast<SGNListener>(data.loginDelegate);
}

void SetDelegate(Nalvo64_NalvoCustomDataForV2& data, std::shared_ptr<SGNListener> listener) {
  data.loginDelegate = std::static_pointer_cast<void>(std::move(listener));
}

// Files a started sign-in in its process record: the account, appid,
// ticket bitmap, listener and kind of sign-in its callbacks will read.
void FileStarted(Nalvo64_NalvoCustomDataForV2& data, const std::string& account, uint32_t appid,
                 uint32_t bitmap, std::shared_ptr<SGNListener> listener, int32_t loginType) {
  data.isInProcoess_v2 = true;
  data.loginUserAccount = account;
  data.ddErodiAppid = appid;
  data.ddErodiBitmap = bitmap;
  SetDelegate(data, std::move(listener));
  data.loginType = loginType;
}

std::string DescribeCustomData(const Nalvo64_NalvoCustomDataForV2& data) {
  return format("inProcess=%d account=%s appid=%u bitmap=0x%x loginType=%d",
                data.isInProcoess_v2 ? 1 : 0, data.loginUserAccount.c_str(), data.ddErodiAppid,
                data.ddErodiBitmap, data.loginType);
}

// Posts `call` to the main loop when the listener adopts protocol L, else
// logs `missing` at level 3; true when posted.
template <class L, class F>
bool Post(const std::shared_ptr<SGNListener>& listener, const std::string& missing, F call) {
  auto target = std::dynamic_pointer_cast<L>(listener);
  if (!target) {
    NALVO64_LOG(3, missing);
    return false;
  }
  plat::MainLoop::main().post([target, call] { call(*target); });
  return true;
}

SGNErrInfo ErrorOf(const Nalvo64_NalvyErrInfo& info) {
  SGNErrInfo error;
  error.dwErrorCode = info.dwErrorCode;
  error.sErrorMsg = info.sErrorMsg;
  return error;
}

// A failure of a sign-in of protocol L: its time-out operation for the
// engine's time-out, else its failure operation; each logged by name with
// what it carried.
template <class L>
void PostFailure(const std::shared_ptr<SGNListener>& listener, int32_t result,
                 const SGNErrInfo& error, int32_t tag, const char* timeoutName,
                 void (L::*onTimeout)(const SGNErrInfo&), const char* failName,
                 void (L::*onFail)(const SGNErrInfo&)) {
  const bool timeout = result == SGNHelper::kErrTimeout;
  const char* name = timeout ? timeoutName : failName;
  auto op = timeout ? onTimeout : onFail;
  if (Post<L>(listener,
              format("%s, rst=%d, code=%d, msg=%s", name, result, error.dwErrorCode,
                     error.sErrorMsg.c_str()),
              [op, error](L& l) { (l.*op)(error); })) {
    NALVO64_LOG(1, format("%s, rst=%d, code=%d, msg=%s, tag=%d", name, result, error.dwErrorCode,
                          error.sErrorMsg.c_str(), tag));
  }
}

}  // namespace

// --- starts ------------------------------------------------------------------

int32_t SGNHelper::startFlow(bool listenerRequired, bool hasListener,
                             const std::function<int32_t()>& call) {
  const auto held = lock();
  if (inProgress_) {
    NALVO64_LOG(2, "In progress");
    return kErrInProgress;
  }
  if (listenerRequired && !hasListener) {
    NALVO64_LOG(2, "listener is nil");
    return kErrNoListener;
  }
  int32_t result = kErrOnRunQueue;
  if (!runOnQueue([&] { result = call(); })) return kErrOnRunQueue;
  if (result == 0) inProgress_ = true;
  return result;
}

int32_t SGNHelper::SGNPwdLogin(const std::string& account, const std::string& password,
                               std::shared_ptr<SGNPwdLoginListener> listener) {
  return startFlow(true, listener != nullptr, [&] {
    const std::string name = plat::text::lowercaseAscii(Nalvo64_NalvySdk::trimmed(account));
    auto sdk = loginSDK();
    const int32_t result =
        sdk->loginWithPasswd(name, 0, appid_, password, kTicketBitmap, Nalvo64_NalvySdk::kFlagPassword);
    if (result == 0) {
      FileStarted(sdk->customDataByTag(kLoginTag), name, appid_, kTicketBitmap, listener,
                  kLoginPassword);
    }
    return result;
  });
}

int32_t SGNHelper::SGNPwdLoginReaskImgCode(std::shared_ptr<SGNPwdLoginListener> listener) {
  return startFlow(false, listener != nullptr, [&] {
    auto sdk = loginSDK();
    auto& data = sdk->customDataByTag(kLoginTag);
    if (listener) SetDelegate(data, listener);
    return sdk->refreshPictureData(data.loginUserAccount, kLoginTag);
  });
}

int32_t SGNHelper::SGNPwdLoginVerifyImgCode(const std::string& code,
                                            std::shared_ptr<SGNPwdLoginListener> listener) {
  return startFlow(false, listener != nullptr, [&] {
    auto sdk = loginSDK();
    auto& data = sdk->customDataByTag(kLoginTag);
    if (listener) {
      SetDelegate(data, listener);
      data.loginType = kLoginPassword;
    }
    return sdk->checkPictureAndLogin(data.loginUserAccount, code, kLoginTag);
  });
}

int32_t SGNHelper::SGNSmsAskCode(const std::string& phone,
                                 std::shared_ptr<SGNSmsLoginListener> listener) {
  return startFlow(true, listener != nullptr, [&] {
    auto sdk = loginSDK();
    const int32_t result = sdk->checkSmsVerifyLoginAccount(phone, appid_, 0);
    // Filled whatever the engine answered: the later steps read the phone.
    auto& data = sdk->customDataByTag(kLoginTag);
    data.isInProcoess_v2 = true;
    data.loginUserAccount = phone;
    SetDelegate(data, listener);
    data.loginType = kLoginSms;
    return result;
  });
}

int32_t SGNHelper::SGNSmsReaskCode(const std::string&,
                                   std::shared_ptr<SGNSmsLoginListener> listener) {
  return startFlow(false, listener != nullptr, [&] {
    auto sdk = loginSDK();
    auto& data = sdk->customDataByTag(kLoginTag);
    if (listener) SetDelegate(data, listener);
    return sdk->refreshSmsVerifyLoginCode(data.loginUserAccount, kLoginTag);
  });
}

int32_t SGNHelper::SGNSmsVerifyCode(const std::string&, const std::string& code,
                                    std::shared_ptr<SGNSmsLoginListener> listener) {
  return startFlow(false, listener != nullptr, [&] {
    auto sdk = loginSDK();
    auto& data = sdk->customDataByTag(kLoginTag);
    if (listener) SetDelegate(data, listener);
    return sdk->checkSmsVerifyLoginCode(data.loginUserAccount, code, kLoginTag);
  });
}

int32_t SGNHelper::SGNSmsLogin(const std::string& phone,
                               std::shared_ptr<SGNSmsLoginListener> listener) {
  const auto held = lock();
  if (inProgress_) {
    NALVO64_LOG(2, "In progress");
    return kErrInProgress;
  }
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  const std::string digest = info.mVerifyLoginPassWordMd5();
  if (info.cSmsVerifyLoginFlag() != 1 || digest.empty()) {
    NALVO64_LOG(1, format("Phone err %s vs %s, flag %u lenth %u", phone.c_str(),
                          info.SmsVerifyLoginPhone().c_str(), unsigned(info.cSmsVerifyLoginFlag()),
                          unsigned(digest.size())));
    return kErrInProgress;
  }
  NALVO64_LOG(3, format("login usercount %s ddwSalt %llu   Md5:\n", phone.c_str(),
                        static_cast<unsigned long long>(info.ddwSmsVerifyLoginMUin())));
  if (!listener) {
    NALVO64_LOG(2, "listener is nil");
    return kErrNoListener;
  }
  int32_t result = kErrOnRunQueue;
  const bool ran = runOnQueue([&] {
    const std::string name = Nalvo64_NalvySdk::trimmed(phone);
    auto sdk = loginSDK();
    result = sdk->loginBySmsVerifyLogin(name, 0, appid_, digest, kTicketBitmap,
                                        Nalvo64_NalvySdk::kFlagAfterSms);
    if (result != 0) return;
    FileStarted(sdk->customDataByTag(kLoginTag), name, appid_, kTicketBitmap, listener, kLoginSms);
    inProgress_ = true;
  });
  return ran ? result : kErrOnRunQueue;
}

int32_t SGNHelper::SGNRefreshTicket(const std::string& identifier,
                                    std::shared_ptr<SGNRefreshTicketListener> listener) {
  return startFlow(true, listener != nullptr, [&] {
    const std::string name = Nalvo64_NalvySdk::trimmed(identifier);
    auto sdk = loginSDK();
    int32_t tag = 0;
    const int32_t result =
        sdk->loginByExchangeSig(name, 0, appid_, appid_, kTicketBitmap, 0, nullptr, &tag);
    if (result == 0) {
      FileStarted(sdk->customDataByTag(tag), name, appid_, kTicketBitmap, listener, kLoginRefresh);
    }
    return result;
  });
}

// --- the sign-in engine's callbacks ------------------------------------------

void SGNHelper::loginSuccessSig(const std::vector<Nalvo64_MemSig>&,
                                const Nalvo64_NalvyUserBaseInfo& baseInfo, const std::string&,
                                int32_t tag) {
  inProgress_ = false;
  auto sdk = loginSDK();
  if (!sdk) return;
  auto& data = sdk->customDataByTag(tag);
  const std::shared_ptr<SGNListener> listener = DelegateOf(data);
  NALVO64_LOG(4, format("listener=%p", static_cast<void*>(listener.get())));
  NALVO64_LOG(4, DescribeCustomData(data));
  SGNUserInfo user;
  user.identifier = baseInfo.sUserMainAccount;
  user.accountType = 0;
  auto deliver = [&](auto op, const char* name) {
    using L = typename MemberClass<decltype(op)>::type;
    if (Post<L>(listener, format("need %s.", name), [op, user](L& l) { (l.*op)(user); }))
      NALVO64_LOG(3, format("%s return and call, tag:%d", name, tag));
  };
  switch (data.loginType) {
    case kLoginPassword: deliver(&SGNPwdLoginListener::OnPwdLoginSuccess, "OnPwdLoginSuccess"); break;
    case kLoginSms: deliver(&SGNSmsLoginListener::OnSmsLoginSuccess, "OnSmsLoginSuccess"); break;
    case kLoginRefresh:
      deliver(&SGNRefreshTicketListener::OnRefreshTicketSuccess, "OnRefreshTicketSuccess");
      break;
    case kLoginGuest: deliver(&SGNGuestLoginListener::OnGuestLoginSuccess, "OnGuestLoginSuccess"); break;
    default: break;
  }
  data.isInProcoess_v2 = false;
}

void SGNHelper::loginFailed(int32_t result, const Nalvo64_NalvyErrInfo& errInfo, int32_t tag) {
  inProgress_ = false;
  auto sdk = loginSDK();
  if (!sdk) return;
  auto& data = sdk->customDataByTag(tag);
  const std::shared_ptr<SGNListener> listener = DelegateOf(data);
  NALVO64_LOG(4, format("listener=%p", static_cast<void*>(listener.get())));
  NALVO64_LOG(4, DescribeCustomData(data));
  const SGNErrInfo error = ErrorOf(errInfo);
  switch (data.loginType) {
    case kLoginPassword:
      PostFailure(listener, result, error, tag, "OnPwdLoginTimeout",
                  &SGNPwdLoginListener::OnPwdLoginTimeout, "OnPwdLoginFail",
                  &SGNPwdLoginListener::OnPwdLoginFail);
      break;
    case kLoginSms:
      PostFailure(listener, result, error, tag, "OnSmsLoginTimeout",
                  &SGNSmsLoginListener::OnSmsLoginTimeout, "OnSmsLoginFail",
                  &SGNSmsLoginListener::OnSmsLoginFail);
      break;
    case kLoginRefresh:
      PostFailure(listener, result, error, tag, "OnRefreshTicketTimeout",
                  &SGNRefreshTicketListener::OnRefreshTicketTimeout, "OnRefreshTicketFail",
                  &SGNRefreshTicketListener::OnRefreshTicketFail);
      break;
    case kLoginGuest:
      PostFailure(listener, result, error, tag, "OnGuestLoginTimeout",
                  &SGNGuestLoginListener::OnGuestLoginTimeout, "OnGuestLoginFail",
                  &SGNGuestLoginListener::OnGuestLoginFail);
      break;
    default: break;
  }
  data.isInProcoess_v2 = false;
}

void SGNHelper::showPicture(const std::string& picture, const Json::Value& wording, int32_t tag) {
  inProgress_ = false;
  auto sdk = loginSDK();
  if (!sdk) return;
  SGNErrInfo error;
  error.dwErrorCode = kErrNeedImgCode;
  if (wording.isObject() && wording["pic_reason"].isString())
    error.sErrorMsg = wording["pic_reason"].asString();
  if (Post<SGNPwdLoginListener>(DelegateOf(sdk->customDataByTag(tag)),
                                "need OnPwdLoginNeedImgcode.",
                                [picture, error](SGNPwdLoginListener& l) {
                                  l.OnPwdLoginNeedImgcode(picture, error);
                                }))
    NALVO64_LOG(3, format("OnPwdLoginNeedImgcode, tag:%d.", tag));
}

void SGNHelper::refreshPictureSucc(const std::string& picture, const Json::Value&, int32_t tag) {
  inProgress_ = false;
  auto sdk = loginSDK();
  if (!sdk) return;
  if (Post<SGNPwdLoginListener>(
          DelegateOf(sdk->customDataByTag(tag)), "need OnPwdLoginReaskImgcodeSuccess.",
          [picture](SGNPwdLoginListener& l) { l.OnPwdLoginReaskImgcodeSuccess(picture); }))
    NALVO64_LOG(3, format("OnPwdLoginReaskImgcodeSuccess, tag:%d.", tag));
}

void SGNHelper::inputSmsCode(const std::string&, int32_t) {}

void SGNHelper::inputSmsCodeBySmsVerifyLogin(uint16_t reaskInterval, uint16_t expiry,
                                             const std::string&, int32_t refreshFlag,
                                             int32_t tag) {
  inProgress_ = false;
  auto sdk = loginSDK();
  if (!sdk) return;
  const bool reask = refreshFlag == 1;
  const char* name = reask ? "OnSmsLoginReaskCodeSuccess" : "OnSmsLoginAskCodeSuccess";
  const int32_t first = reaskInterval;
  const int32_t second = expiry;
  if (Post<SGNSmsLoginListener>(DelegateOf(sdk->customDataByTag(tag)), format("need %s.", name),
                                [reask, first, second](SGNSmsLoginListener& l) {
                                  if (reask)
                                    l.OnSmsLoginReaskCodeSuccess(first, second);
                                  else
                                    l.OnSmsLoginAskCodeSuccess(first, second);
                                }))
    NALVO64_LOG(3, format("%s, tag:%d.", name, tag));
}

void SGNHelper::SmsCodeSuccessBySmsVerifyLogin(int32_t tag) {
  inProgress_ = false;
  auto sdk = loginSDK();
  if (!sdk) return;
  if (Post<SGNSmsLoginListener>(DelegateOf(sdk->customDataByTag(tag)),
                                "need OnSmsLoginVerifyCodeSuccess.",
                                [](SGNSmsLoginListener& l) { l.OnSmsLoginVerifyCodeSuccess(); }))
    NALVO64_LOG(3, format("OnSmsLoginVerifyCodeSuccess, tag:%d.", tag));
}

namespace {

void PostSmsFail(Nalvo64_NalvySdk& sdk, const Nalvo64_NalvyErrInfo& errInfo, int32_t tag,
                 const char* name) {
  const SGNErrInfo error = ErrorOf(errInfo);
  if (Post<SGNSmsLoginListener>(DelegateOf(sdk.customDataByTag(tag)), format("need %s.", name),
                                [error](SGNSmsLoginListener& l) { l.OnSmsLoginFail(error); }))
    NALVO64_LOG(3, format("%s, tag:%d.", name, tag));
}

}  // namespace

void SGNHelper::SmsVerifyLoginFailed(int32_t, const Nalvo64_NalvyErrInfo& errInfo, int32_t tag) {
  inProgress_ = false;
  if (auto sdk = loginSDK()) PostSmsFail(*sdk, errInfo, tag, "OnSmsLoginFail");
}

void SGNHelper::inputSmsCodeErrorBySmsVerifyLogin(const Nalvo64_NalvyErrInfo& errInfo,
                                                  int32_t tag) {
  inProgress_ = false;
  if (auto sdk = loginSDK()) PostSmsFail(*sdk, errInfo, tag, "OnSmsLoginFail");
}

void SGNHelper::inputSmsCodeError(const Nalvo64_NalvyErrInfo& errInfo, int32_t tag) {
  inProgress_ = false;
  if (auto sdk = loginSDK()) PostSmsFail(*sdk, errInfo, tag, "inputSmsCodeError_v2");
}
