// SGNSDKProxy: the access layer's bridge to the login kit. It reads an
// account's SSO ticket from SGNHelper and starts the kit's guest sign-in
// and ticket operations for guest mode. Tests can put another ticket source
// and other login-kit operations in the kit's place; an operation left
// empty is the kit's own.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class SGNGuestLoginListener;
class SGNRefreshTicketListener;
class SGNExchangeTicketListener;
struct SGNUserInfo;

class SGNSDKProxy {
 public:
  using TicketSource = std::function<Json::Value(const std::string& identifier)>;
  // The login kit's operations that guest mode and the proxy's login use.
  struct LoginKit {
    std::function<std::shared_ptr<SGNUserInfo>()> getSSOId;
    std::function<bool(const std::string& identifier)> needLogin;
    std::function<int64_t(const std::string& identifier)> getLastRefreshTime;
    std::function<int32_t(const std::string& identifier,
                          std::shared_ptr<SGNRefreshTicketListener> listener)>
        refreshTicket;
    std::function<int32_t(std::shared_ptr<SGNGuestLoginListener> listener)> ssoLogin;
    // Empty: the kit's, when it is set up; the proxy's login then logs
    // "sgn nil" without it.
    std::function<int32_t(const std::string& identifier, const std::string& userSig,
                          std::shared_ptr<SGNExchangeTicketListener> listener)>
        exchangeTicket;
  };

  static SGNSDKProxy& initSGN();

  // The identifier's stored tickets ("A2", "D2", "D2Key", "tinyID"); null
  // when none are stored (logged) or when the tiny id is empty.
  static Json::Value getSSOTicket(const std::string& identifier);
  // Starts the login kit's guest sign-in; SGNGuestDelegate hears it.
  static void GuestLogin();

  // The login kit's guest identity (null when none), whether it must sign
  // in again, the time of its last ticket refresh (Unix seconds) and a
  // refresh of its tickets.
  static std::shared_ptr<SGNUserInfo> getSSOId();
  static bool needLogin(const std::string& identifier);
  static int64_t getLastRefreshTime(const std::string& identifier);
  static int32_t refreshTicket(const std::string& identifier,
                               std::shared_ptr<SGNRefreshTicketListener> listener);
  // False when the login kit is not there to exchange with.
  static bool exchangeTicket(const std::string& identifier, const std::string& userSig,
                             std::shared_ptr<SGNExchangeTicketListener> listener);

  // An empty source or kit: the login kit again.
  static void setTicketSourceForTesting(TicketSource source);
  static void setLoginKitForTesting(LoginKit kit);

 private:
  SGNSDKProxy() = default;
};
