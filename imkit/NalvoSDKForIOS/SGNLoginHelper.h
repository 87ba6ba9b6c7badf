// SGNLoginHelper: the thin process-wide facade over SGNHelper that the
// kit's screens use. Every operation forwards to the shared SGNHelper with
// the same arguments and result; setLocalId sets its language.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imkit/NalvoSDKForIOS/SGNListeners.h"
#include "imkit/NalvoSDKForIOS/SGNRecords.h"

class SGNLoginHelper {
 public:
  static SGNLoginHelper& getInstance();

  SGNLoginHelper& init(uint32_t appid, uint32_t accountType, const std::string& appVer);
  void setTest();
  void setTimeOut(int32_t timeout);
  void setLocalId(uint32_t language);
  void setLogcat(bool on);
  std::string getSDKVersion() const;
  std::string getGUID() const;
  std::vector<SGNUserInfo> getAllUserInfo();
  SGNUserInfo getLastUserInfo();
  bool clearUserInfo(const std::string& identifier, bool all);
  bool needLogin(const std::string& identifier);
  Json::Value getSSOTicket(const std::string& identifier);
  std::optional<std::string> getSGNUserSig(const std::string& identifier);
  int32_t SGNPwdLogin(const std::string& account, const std::string& password,
                      std::shared_ptr<SGNPwdLoginListener> listener);
  int32_t SGNPwdLoginReaskImgCode(std::shared_ptr<SGNPwdLoginListener> listener);
  int32_t SGNPwdLoginVerifyImgCode(const std::string& code,
                                   std::shared_ptr<SGNPwdLoginListener> listener);
  int32_t SGNRefreshTicket(const std::string& identifier,
                           std::shared_ptr<SGNRefreshTicketListener> listener);
  int32_t SGNExchangeTicket(uint32_t sdkAppId, uint32_t accountType,
                            const std::string& identifier, const std::string& appidAt3rd,
                            const std::string& userSig,
                            std::shared_ptr<SGNExchangeTicketListener> listener);
  int32_t SGNSmsAskCode(const std::string& phone, std::shared_ptr<SGNSmsLoginListener> listener);
  int32_t SGNSmsReaskCode(const std::string& phone, std::shared_ptr<SGNSmsLoginListener> listener);
  int32_t SGNSmsVerifyCode(const std::string& phone, const std::string& code,
                           std::shared_ptr<SGNSmsLoginListener> listener);
  int32_t SGNSmsLogin(const std::string& phone, std::shared_ptr<SGNSmsLoginListener> listener);
  int32_t SGNGuestLogin(std::shared_ptr<SGNGuestLoginListener> listener);
  std::shared_ptr<SGNUserInfo> getGuestIdentifier();
  // Nothing in the kit counts failures: always 0.
  uint32_t dwFailedCount() const { return dwFailedCount_; }

 private:
  SGNLoginHelper() = default;
  SGNLoginHelper(const SGNLoginHelper&) = delete;
  SGNLoginHelper& operator=(const SGNLoginHelper&) = delete;

  uint32_t dwFailedCount_ = 0;
};
