// SGNHelper: the login kit's public face, from which the IM transport takes
// an account's tiny id and tickets and through which it refreshes tickets
// and signs guests in. One process-wide instance.
//
// Until the login kit's engine exists this is the kit of a device on which
// nobody ever signed in: no ticket is stored, every identity needs a new
// sign-in, and the asynchronous operations report failure (code
// kErrNoSignIn) to their listener on the main loop.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "imkit/NalvoSDKForIOS/SGNListeners.h"
#include "imkit/NalvoSDKForIOS/SGNRecords.h"

class SGNHelper {
 public:
  // Reported by the operations that need a signed-in engine.
  static constexpr int32_t kErrNoSignIn = -1;
  static constexpr const char* kNoSignInText = "no sign-in engine";

  static SGNHelper& getInstance();

  // One-time initialisation; later calls change nothing.
  void init(int32_t appId, const std::string& appVer);
  bool isInitialised() const;
  int32_t appId() const;

  // The stored tickets of an identity ("A2", "D2", "D2Key", "tinyID", ...):
  // an empty object when nothing is stored.
  Json::Value getSSOTicket(const std::string& identifier);
  // The stored guest identity, or none.
  std::shared_ptr<SGNUserInfo> getSSOId();
  bool needLogin(const std::string& identifier);
  // Unix seconds of the identity's latest refresh; 0 when none.
  int64_t getLastRefreshTime(const std::string& identifier);

  // Answer 0 when the operation started; its listener hears the result.
  int32_t SGNRefreshTicket(const std::string& identifier,
                           std::shared_ptr<SGNRefreshTicketListener> listener);
  int32_t SGNExchangeTicket(const std::string& identifier, const std::string& userSig,
                            std::shared_ptr<SGNExchangeTicketListener> listener);
  // The same exchange for an account of another account system.
  int32_t SGNExchangeTicket(int32_t sdkAppId, int32_t accountType, const std::string& identifier,
                            const std::string& appidAt3rd, const std::string& userSig,
                            std::shared_ptr<SGNExchangeTicketListener> listener);
  int32_t SSOLogin(std::shared_ptr<SGNGuestLoginListener> listener);

  void resetForTesting();

 private:
  SGNHelper() = default;
  static SGNErrInfo NoSignIn();

  mutable std::mutex mutex_;
  bool initialised_ = false;
  int32_t appId_ = 0;
  std::string appVer_;
};
