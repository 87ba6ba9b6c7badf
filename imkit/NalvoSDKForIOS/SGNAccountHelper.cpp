#include "imkit/NalvoSDKForIOS/SGNAccountHelper.h"

#include <mutex>

#include "imkit/NalvoSDKForIOS/SGNHelper.h"

SGNAccountHelper& SGNAccountHelper::getInstance() {
  static std::mutex creation;
  static SGNAccountHelper* instance = nullptr;
  std::lock_guard<std::mutex> lock(creation);
  if (!instance) instance = new SGNAccountHelper();
  return *instance;
}

SGNAccountHelper& SGNAccountHelper::init(uint32_t appid, uint32_t accountType,
                                         const std::string& appVer) {
  SGNHelper::getInstance().init(appid, accountType, appVer);
  return *this;
}

void SGNAccountHelper::setTimeOut(int32_t timeout) { SGNHelper::getInstance().setTimeOut(timeout); }

void SGNAccountHelper::setLocalId(uint32_t language) {
  SGNHelper::getInstance().setLanguage(language);
}

void SGNAccountHelper::setCountry(uint32_t country) { SGNHelper::getInstance().setCountry(country); }

std::string SGNAccountHelper::getSDKVersion() const {
  return SGNHelper::getInstance().getSDKVersion();
}

int32_t SGNAccountHelper::SGNPwdRegAskCode(const std::string& phone,
                                           std::shared_ptr<SGNPwdRegListener> listener) {
  return SGNHelper::getInstance().SGNPwdRegAskCode(phone, std::move(listener));
}

int32_t SGNAccountHelper::SGNPwdRegAskCode(const std::string& phone, uint32_t accountType,
                                           const std::string& openAppid,
                                           const std::string& openId,
                                           const std::string& accessToken,
                                           std::shared_ptr<SGNPwdRegListener> listener) {
  return SGNHelper::getInstance().SGNPwdRegAskCode(phone, accountType, openAppid, openId,
                                                   accessToken, std::move(listener));
}

int32_t SGNAccountHelper::SGNPwdRegReaskCode(std::shared_ptr<SGNPwdRegListener> listener) {
  return SGNHelper::getInstance().SGNPwdRegReaskCode(std::move(listener));
}

int32_t SGNAccountHelper::SGNPwdRegVerifyCode(const std::string& code,
                                              std::shared_ptr<SGNPwdRegListener> listener) {
  return SGNHelper::getInstance().SGNPwdRegVerifyCode(code, std::move(listener));
}

int32_t SGNAccountHelper::SGNPwdRegCommit(const std::string& password,
                                          std::shared_ptr<SGNPwdRegListener> listener) {
  return SGNHelper::getInstance().SGNPwdRegCommit(password, std::move(listener));
}

int32_t SGNAccountHelper::SGNPwdResetAskCode(const std::string& phone,
                                             std::shared_ptr<SGNPwdResetListener> listener) {
  return SGNHelper::getInstance().SGNPwdResetAskCode(phone, std::move(listener));
}

int32_t SGNAccountHelper::SGNPwdResetReaskCode(std::shared_ptr<SGNPwdResetListener> listener) {
  return SGNHelper::getInstance().SGNPwdResetReaskCode(std::move(listener));
}

int32_t SGNAccountHelper::SGNPwdResetVerifyCode(const std::string& code,
                                                std::shared_ptr<SGNPwdResetListener> listener) {
  return SGNHelper::getInstance().SGNPwdResetVerifyCode(code, std::move(listener));
}

int32_t SGNAccountHelper::SGNPwdResetCommit(const std::string& password,
                                            std::shared_ptr<SGNPwdResetListener> listener) {
  return SGNHelper::getInstance().SGNPwdResetCommit(password, std::move(listener));
}

int32_t SGNAccountHelper::SGNSmsRegAskCode(const std::string& phone,
                                           std::shared_ptr<SGNSmsRegListener> listener) {
  return SGNHelper::getInstance().SGNSmsRegAskCode(phone, std::move(listener));
}

int32_t SGNAccountHelper::SGNSmsRegAskCode(const std::string& phone, uint32_t accountType,
                                           const std::string& openAppid,
                                           const std::string& openId,
                                           const std::string& accessToken,
                                           std::shared_ptr<SGNSmsRegListener> listener) {
  return SGNHelper::getInstance().SGNSmsRegAskCode(phone, accountType, openAppid, openId,
                                                   accessToken, std::move(listener));
}

int32_t SGNAccountHelper::SGNSmsRegReaskCode(std::shared_ptr<SGNSmsRegListener> listener) {
  return SGNHelper::getInstance().SGNSmsRegReaskCode(std::move(listener));
}

int32_t SGNAccountHelper::SGNSmsRegVerifyCode(const std::string& code,
                                              std::shared_ptr<SGNSmsRegListener> listener) {
  return SGNHelper::getInstance().SGNSmsRegVerifyCode(code, std::move(listener));
}

int32_t SGNAccountHelper::SGNSmsRegCommit(std::shared_ptr<SGNSmsRegListener> listener) {
  return SGNHelper::getInstance().SGNSmsRegCommit(std::move(listener));
}

int32_t SGNAccountHelper::SGNStrAccountReg(const std::string& account,
                                           const std::string& password,
                                           std::shared_ptr<SGNStrAccountRegListener> listener) {
  return SGNHelper::getInstance().SGNStrAccountReg(account, password, std::move(listener));
}

int32_t SGNAccountHelper::SGNStrAccountReg(const std::string& account,
                                           const std::string& password, uint32_t accountType,
                                           const std::string& openAppid,
                                           const std::string& openId,
                                           const std::string& accessToken,
                                           std::shared_ptr<SGNStrAccountRegListener> listener) {
  return SGNHelper::getInstance().SGNStrAccountReg(account, password, accountType, openAppid,
                                                   openId, accessToken, std::move(listener));
}
