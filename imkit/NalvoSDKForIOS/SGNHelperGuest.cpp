// Guest sign-in of SGNHelper: a guest is registered with the account
// service's command 0x76 (a random password whose digest stays in this
// process only), filed under its configuration key and signed in through
// the sign-in engine with that digest. The application's guest lives under
// "appid_visitor", the IM transport's own under "sso_appid_visitor"; the
// two never replace each other.
#include <memory>

#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvySdk.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_RegisterCmd.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"

namespace {

constexpr int32_t kGuestLoginTag = 0;
constexpr int32_t kGuestLoginType = 5;
constexpr const char* kGuestUserIdKey = "userid";
constexpr const char* kGuestAccTypeKey = "acctype";

std::string AppidText(uint32_t appid) { return plat::text::format("%u", appid); }

// Sign-in outcomes reach their listener on the main loop, as the engine's do.
void PostGuestFailure(const std::shared_ptr<SGNGuestLoginListener>& listener,
                      const SGNErrInfo& error, bool timeout) {
  if (!listener) return;
  plat::MainLoop::main().post([listener, error, timeout] {
    if (timeout)
      listener->OnGuestLoginTimeout(error);
    else
      listener->OnGuestLoginFail(error);
  });
}

}  // namespace

Json::Value SGNHelper::guestRecords(bool forSSO) const {
  return Nalvo64_NalvoPlatformInfo::shared().configObjectForKey(forSSO ? kSSOGuestKey : kGuestKey);
}

std::shared_ptr<SGNGuestLoginListener> SGNHelper::takeGuestListener() {
  std::lock_guard<std::mutex> state(stateMutex_);
  std::shared_ptr<SGNGuestLoginListener> listener = std::move(guestListener_);
  guestListener_.reset();
  return listener;
}

int32_t SGNHelper::SGNGuestLogin(std::shared_ptr<SGNGuestLoginListener> listener) {
  return SGNGuestLoginImpl(std::move(listener), true, false);
}

int32_t SGNHelper::SSOLogin(std::shared_ptr<SGNGuestLoginListener> listener) {
  return SGNGuestLoginImpl(std::move(listener), true, true);
}

int32_t SGNHelper::SGNGuestLoginImpl(std::shared_ptr<SGNGuestLoginListener> listener,
                                     bool canReg, bool forSSO) {
  const auto held = lock();
  if (canReg && inProgress_) {
    NALVO64_LOG(2, "In progress");
    return kErrInProgress;
  }
  if (!listener) {
    NALVO64_LOG(2, "listener is nil");
    return kErrNoListener;
  }
  std::string digest;
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    guestListener_ = listener;
    forSSO_ = forSSO;
    digest = passMd5_;
  }
  const Json::Value records = guestRecords(forSSO);
  const std::string appidKey = AppidText(appid_);
  const Json::Value record =
      records.isObject() && records.isMember(appidKey) ? records[appidKey] : Json::Value();

  if (canReg) {
    // A new guest each time, whether or not one is stored. An accepted
    // send has set in-progress already (before its reply could arrive).
    return SGNGuestReg(std::static_pointer_cast<SGNGuestRegListener>(shared_from_this()));
  }

  const bool stored = record.isObject() && record[kGuestUserIdKey].isString() &&
                      record.isMember(kGuestAccTypeKey);
  if (stored && !digest.empty()) {
    const std::string userid = record[kGuestUserIdKey].asString();
    int32_t result = kErrOnRunQueue;
    const bool ran = runOnQueue([&] {
      auto sdk = loginSDK();
      sdk->resetLoginProcess(kGuestLoginTag);
      result = sdk->loginBySmsVerifyLogin(userid, 0, appid_, digest, kGuestBitmap,
                                          Nalvo64_NalvySdk::kFlagGuest);
      if (result != 0) return;
      auto& data = sdk->customDataByTag(kGuestLoginTag);
      data.isInProcoess_v2 = true;
      data.loginUserAccount = userid;
      data.ddErodiAppid = appid_;
      data.ddErodiBitmap = kGuestBitmap;
      data.loginDelegate = std::static_pointer_cast<void>(
          std::static_pointer_cast<SGNListener>(listener));
      data.loginType = kGuestLoginType;
      // The engine's result callbacks clear it again.
      inProgress_ = true;
    });
    return ran ? result : kErrOnRunQueue;
  }

  // No guest to sign in with: either none is stored, or its password went
  // with the process that registered it.
  inProgress_ = false;
  SGNErrInfo error;
  error.dwErrorCode = kErrGuestEncode;
  PostGuestFailure(listener, error, false);
  return 0;
}

int32_t SGNHelper::SGNGuestReg(std::shared_ptr<SGNGuestRegListener> listener) {
  const auto held = lock();
  NALVO64_LOG(4, plat::text::format("%s enter", "SGNGuestReg"));
  if (inProgress_) {
    NALVO64_LOG(2, "Has in Process, return error");
    return kErrHasInProcess;
  }
  if (listener) setListener(listener);
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  Nalvo64_RegisterCmd_0x76 command;
  command.reqBody.dwSdkAppid = appid_;
  command.reqBody.dwAccType = 0;
  command.reqBody.dwCountry = country_;
  command.reqBody.dwLanguage = language_;
  command.reqBody.aGUID = info.guid();
  // Kept before the send, whose reply may come first; a refused send
  // leaves the digest of the guest registered before.
  std::string previous;
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    previous = passMd5_;
    passMd5_ = command.reqBody.aPwdMd5;
  }
  const int32_t result = sendRegister(command, kOpGuestReg);
  if (result != 0) {
    std::lock_guard<std::mutex> state(stateMutex_);
    passMd5_ = previous;
  }
  return result;
}

void SGNHelper::OnGuestRegSuccess(const SGNUserInfo& user) {
  bool forSSO = false;
  std::shared_ptr<SGNGuestLoginListener> listener;
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    forSSO = forSSO_;
    listener = guestListener_;
  }
  Json::Value records = guestRecords(forSSO);
  if (!records.isObject()) records = Json::Value(Json::objectValue);
  Json::Value record(Json::objectValue);
  record[kGuestUserIdKey] = user.identifier;
  record[kGuestAccTypeKey] = Json::UInt(user.accountType);
  records[AppidText(appid_)] = record;
  Nalvo64_NalvoPlatformInfo::shared().setConfigObject(records, forSSO ? kSSOGuestKey : kGuestKey);
  SGNGuestLoginImpl(listener, false, forSSO);
}

void SGNHelper::OnGuestRegFail(const std::optional<SGNErrInfo>& error) {
  inProgress_ = false;
  PostGuestFailure(takeGuestListener(), error.value_or(SGNErrInfo()), false);
}

void SGNHelper::OnGuestRegTimeout(const SGNErrInfo& error) {
  inProgress_ = false;
  PostGuestFailure(takeGuestListener(), error, true);
}

std::shared_ptr<SGNUserInfo> SGNHelper::getGuestImpl(bool forSSO) {
  const Json::Value records = guestRecords(forSSO);
  const std::string appidKey = AppidText(appid_);
  if (!records.isObject() || !records.isMember(appidKey)) return nullptr;
  const Json::Value& record = records[appidKey];
  if (!record.isObject() || !record[kGuestUserIdKey].isString() ||
      !record[kGuestAccTypeKey].isIntegral())
    return nullptr;
  const std::string userid = record[kGuestUserIdKey].asString();
  if (needLogin(userid)) return nullptr;
  auto user = std::make_shared<SGNUserInfo>();
  user->accountType = record[kGuestAccTypeKey].asUInt();
  user->identifier = userid;
  return user;
}

std::shared_ptr<SGNUserInfo> SGNHelper::getGuestIdentifier() { return getGuestImpl(false); }

std::shared_ptr<SGNUserInfo> SGNHelper::getSSOId() { return getGuestImpl(true); }
