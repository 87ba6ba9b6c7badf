#include "imkit/NalvoSDKForIOS/SGNLoginHelper.h"

#include <mutex>

#include "imkit/NalvoSDKForIOS/SGNHelper.h"

SGNLoginHelper& SGNLoginHelper::getInstance() {
  static std::mutex creation;
  static SGNLoginHelper* instance = nullptr;
  std::lock_guard<std::mutex> lock(creation);
  if (!instance) instance = new SGNLoginHelper();
  return *instance;
}

SGNLoginHelper& SGNLoginHelper::init(uint32_t appid, uint32_t accountType,
                                     const std::string& appVer) {
  SGNHelper::getInstance().init(appid, accountType, appVer);
  return *this;
}

void SGNLoginHelper::setTest() { SGNHelper::getInstance().setTest(true); }

void SGNLoginHelper::setTimeOut(int32_t timeout) { SGNHelper::getInstance().setTimeOut(timeout); }

void SGNLoginHelper::setLocalId(uint32_t language) {
  SGNHelper::getInstance().setLanguage(language);
}

void SGNLoginHelper::setLogcat(bool on) { SGNHelper::getInstance().setLogcat(on); }

std::string SGNLoginHelper::getSDKVersion() const {
  return SGNHelper::getInstance().getSDKVersion();
}

std::string SGNLoginHelper::getGUID() const { return SGNHelper::getInstance().getGUID(); }

std::vector<SGNUserInfo> SGNLoginHelper::getAllUserInfo() {
  return SGNHelper::getInstance().getAllUserInfo();
}

SGNUserInfo SGNLoginHelper::getLastUserInfo() { return SGNHelper::getInstance().getLastUserInfo(); }

bool SGNLoginHelper::clearUserInfo(const std::string& identifier, bool all) {
  return SGNHelper::getInstance().clearUserInfo(identifier, all);
}

std::optional<std::string> SGNLoginHelper::getSGNUserSig(const std::string& identifier) {
  return SGNHelper::getInstance().getSGNUserSig(identifier);
}

int32_t SGNLoginHelper::SGNPwdLogin(const std::string& account, const std::string& password,
                                    std::shared_ptr<SGNPwdLoginListener> listener) {
  return SGNHelper::getInstance().SGNPwdLogin(account, password, std::move(listener));
}

int32_t SGNLoginHelper::SGNPwdLoginReaskImgCode(std::shared_ptr<SGNPwdLoginListener> listener) {
  return SGNHelper::getInstance().SGNPwdLoginReaskImgCode(std::move(listener));
}

int32_t SGNLoginHelper::SGNPwdLoginVerifyImgCode(const std::string& code,
                                                 std::shared_ptr<SGNPwdLoginListener> listener) {
  return SGNHelper::getInstance().SGNPwdLoginVerifyImgCode(code, std::move(listener));
}

int32_t SGNLoginHelper::SGNExchangeTicket(uint32_t sdkAppId, uint32_t accountType,
                                          const std::string& identifier,
                                          const std::string& appidAt3rd,
                                          const std::string& userSig,
                                          std::shared_ptr<SGNExchangeTicketListener> listener) {
  return SGNHelper::getInstance().SGNExchangeTicket(sdkAppId, accountType, identifier, appidAt3rd,
                                                    userSig, std::move(listener));
}

int32_t SGNLoginHelper::SGNSmsAskCode(const std::string& phone,
                                      std::shared_ptr<SGNSmsLoginListener> listener) {
  return SGNHelper::getInstance().SGNSmsAskCode(phone, std::move(listener));
}

int32_t SGNLoginHelper::SGNSmsReaskCode(const std::string& phone,
                                        std::shared_ptr<SGNSmsLoginListener> listener) {
  return SGNHelper::getInstance().SGNSmsReaskCode(phone, std::move(listener));
}

int32_t SGNLoginHelper::SGNSmsVerifyCode(const std::string& phone, const std::string& code,
                                         std::shared_ptr<SGNSmsLoginListener> listener) {
  return SGNHelper::getInstance().SGNSmsVerifyCode(phone, code, std::move(listener));
}

int32_t SGNLoginHelper::SGNSmsLogin(const std::string& phone,
                                    std::shared_ptr<SGNSmsLoginListener> listener) {
  return SGNHelper::getInstance().SGNSmsLogin(phone, std::move(listener));
}

bool SGNLoginHelper::needLogin(const std::string& identifier) {
  return SGNHelper::getInstance().needLogin(identifier);
}

Json::Value SGNLoginHelper::getSSOTicket(const std::string& identifier) {
  return SGNHelper::getInstance().getSSOTicket(identifier);
}

int32_t SGNLoginHelper::SGNRefreshTicket(const std::string& identifier,
                                         std::shared_ptr<SGNRefreshTicketListener> listener) {
  return SGNHelper::getInstance().SGNRefreshTicket(identifier, std::move(listener));
}

int32_t SGNLoginHelper::SGNGuestLogin(std::shared_ptr<SGNGuestLoginListener> listener) {
  return SGNHelper::getInstance().SGNGuestLogin(std::move(listener));
}

std::shared_ptr<SGNUserInfo> SGNLoginHelper::getGuestIdentifier() {
  return SGNHelper::getInstance().getGuestIdentifier();
}
