// SGNLoginHelper: the thin process-wide facade over SGNHelper that the
// kit's screens use. Every operation forwards to the shared SGNHelper with
// the same arguments and result; setLocalId sets its language.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>

#include "imkit/NalvoSDKForIOS/SGNListeners.h"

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
  bool needLogin(const std::string& identifier);
  Json::Value getSSOTicket(const std::string& identifier);
  int32_t SGNRefreshTicket(const std::string& identifier,
                           std::shared_ptr<SGNRefreshTicketListener> listener);
  // Nothing in the kit counts failures: always 0.
  uint32_t dwFailedCount() const { return dwFailedCount_; }

 private:
  SGNLoginHelper() = default;
  SGNLoginHelper(const SGNLoginHelper&) = delete;
  SGNLoginHelper& operator=(const SGNLoginHelper&) = delete;

  uint32_t dwFailedCount_ = 0;
};
