#include "imkit/Vossa/source/ZELManager.h"

#include "platform/MainLoop.h"

ZELManager& ZELManager::sharedInstance() {
  static ZELManager* instance = new ZELManager();
  return *instance;
}

void ZELManager::setEnv(int env) { env_ = env; }

int ZELManager::initSdk(int64_t sdkAppId, const std::string& accountType) {
  if (initialized_) return kResultOk;
  initialized_ = true;
  sdkAppId_ = sdkAppId;
  accountType_ = accountType;
  startedEnv_ = env_;
  return kResultOk;
}

void ZELManager::setConnListener(std::shared_ptr<ZELConnListener> listener) {
  connListener_ = std::move(listener);
}

void ZELManager::setUserStatusListener(std::shared_ptr<ZELUserStatusListener> listener) {
  userStatusListener_ = std::move(listener);
}

void ZELManager::setMessageListener(std::shared_ptr<ZELMessageListener> listener) {
  messageListener_ = std::move(listener);
}

void ZELManager::setGroupMemberListener(std::shared_ptr<ZELGroupMemberListener> listener) {
  groupMemberListener_ = std::move(listener);
}

int ZELManager::initStorage(const ZELLoginParam& param, Succ /*succ*/, Fail fail) {
  storageIdentifier_ = param.identifier;
  const int code = initialized_ ? kStorageUnavailable : kErrNotInitialized;
  const std::string msg = initialized_ ? "local storage is not available" : "sdk not initialized";
  if (fail) {
    plat::postToMain([fail = std::move(fail), code, msg] { fail(code, msg); });
  }
  return code;
}

void ZELManager::resetForTesting() { *this = ZELManager(); }
