#include "imkit/NalvoSDKForIOS/SGNHelper.h"

#include "platform/MainLoop.h"

SGNHelper& SGNHelper::getInstance() {
  static SGNHelper* instance = new SGNHelper();
  return *instance;
}

void SGNHelper::init(int32_t appId, const std::string& appVer) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (initialised_) return;
  initialised_ = true;
  appId_ = appId;
  appVer_ = appVer;
}

bool SGNHelper::isInitialised() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return initialised_;
}

int32_t SGNHelper::appId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return appId_;
}

Json::Value SGNHelper::getSSOTicket(const std::string&) { return Json::Value(Json::objectValue); }

std::shared_ptr<SGNUserInfo> SGNHelper::getSSOId() { return nullptr; }

bool SGNHelper::needLogin(const std::string&) { return true; }

int64_t SGNHelper::getLastRefreshTime(const std::string&) { return 0; }

SGNErrInfo SGNHelper::NoSignIn() {
  SGNErrInfo error;
  error.dwErrorCode = kErrNoSignIn;
  error.sErrorMsg = kNoSignInText;
  return error;
}

int32_t SGNHelper::SGNRefreshTicket(const std::string&,
                                    std::shared_ptr<SGNRefreshTicketListener> listener) {
  if (!listener) return kErrNoSignIn;
  plat::MainLoop::main().post([listener] { listener->OnRefreshTicketFail(NoSignIn()); });
  return 0;
}

int32_t SGNHelper::SGNExchangeTicket(const std::string&, const std::string&,
                                     std::shared_ptr<SGNExchangeTicketListener> listener) {
  if (!listener) return kErrNoSignIn;
  plat::MainLoop::main().post([listener] { listener->OnExchangeTicketFail(NoSignIn()); });
  return 0;
}

int32_t SGNHelper::SGNExchangeTicket(int32_t, int32_t, const std::string& identifier,
                                     const std::string&, const std::string& userSig,
                                     std::shared_ptr<SGNExchangeTicketListener> listener) {
  return SGNExchangeTicket(identifier, userSig, std::move(listener));
}

int32_t SGNHelper::SSOLogin(std::shared_ptr<SGNGuestLoginListener> listener) {
  if (!listener) return kErrNoSignIn;
  plat::MainLoop::main().post([listener] { listener->OnGuestLoginFail(NoSignIn()); });
  return 0;
}

void SGNHelper::resetForTesting() {
  std::lock_guard<std::mutex> lock(mutex_);
  initialised_ = false;
  appId_ = 0;
  appVer_.clear();
}
