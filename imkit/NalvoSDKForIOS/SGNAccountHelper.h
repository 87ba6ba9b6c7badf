// SGNAccountHelper: the process-wide facade over SGNHelper for
// registration and password reset, which applications and the kit's
// registration screens call. Every operation forwards to the shared
// SGNHelper with the same arguments and result; setLocalId sets its
// language. The string account's commit is not offered: the register
// step's reply sends it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imkit/NalvoSDKForIOS/SGNListeners.h"

class SGNAccountHelper {
 public:
  static SGNAccountHelper& getInstance();

  SGNAccountHelper& init(uint32_t appid, uint32_t accountType, const std::string& appVer);
  void setTimeOut(int32_t timeout);
  void setLocalId(uint32_t language);
  void setCountry(uint32_t country);
  std::string getSDKVersion() const;

  int32_t SGNPwdRegAskCode(const std::string& phone, std::shared_ptr<SGNPwdRegListener> listener);
  int32_t SGNPwdRegAskCode(const std::string& phone, uint32_t accountType,
                           const std::string& openAppid, const std::string& openId,
                           const std::string& accessToken,
                           std::shared_ptr<SGNPwdRegListener> listener);
  int32_t SGNPwdRegReaskCode(std::shared_ptr<SGNPwdRegListener> listener);
  int32_t SGNPwdRegVerifyCode(const std::string& code, std::shared_ptr<SGNPwdRegListener> listener);
  int32_t SGNPwdRegCommit(const std::string& password, std::shared_ptr<SGNPwdRegListener> listener);
  int32_t SGNPwdResetAskCode(const std::string& phone,
                             std::shared_ptr<SGNPwdResetListener> listener);
  int32_t SGNPwdResetReaskCode(std::shared_ptr<SGNPwdResetListener> listener);
  int32_t SGNPwdResetVerifyCode(const std::string& code,
                                std::shared_ptr<SGNPwdResetListener> listener);
  int32_t SGNPwdResetCommit(const std::string& password,
                            std::shared_ptr<SGNPwdResetListener> listener);
  int32_t SGNSmsRegAskCode(const std::string& phone, std::shared_ptr<SGNSmsRegListener> listener);
  int32_t SGNSmsRegAskCode(const std::string& phone, uint32_t accountType,
                           const std::string& openAppid, const std::string& openId,
                           const std::string& accessToken,
                           std::shared_ptr<SGNSmsRegListener> listener);
  int32_t SGNSmsRegReaskCode(std::shared_ptr<SGNSmsRegListener> listener);
  int32_t SGNSmsRegVerifyCode(const std::string& code, std::shared_ptr<SGNSmsRegListener> listener);
  int32_t SGNSmsRegCommit(std::shared_ptr<SGNSmsRegListener> listener);
  int32_t SGNStrAccountReg(const std::string& account, const std::string& password,
                           std::shared_ptr<SGNStrAccountRegListener> listener);
  int32_t SGNStrAccountReg(const std::string& account, const std::string& password,
                           uint32_t accountType, const std::string& openAppid,
                           const std::string& openId, const std::string& accessToken,
                           std::shared_ptr<SGNStrAccountRegListener> listener);

  // Nothing reads or writes it.
  uint16_t retryTimes = 0;

 private:
  SGNAccountHelper() = default;
  SGNAccountHelper(const SGNAccountHelper&) = delete;
  SGNAccountHelper& operator=(const SGNAccountHelper&) = delete;
};
