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
