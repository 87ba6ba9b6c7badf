// SGNSDKProxy: the access layer's bridge to the login kit. It reads an
// account's SSO ticket from SGNHelper; tests can put another ticket source
// in its place.
#pragma once

#include <json/json.h>

#include <functional>
#include <string>

class SGNSDKProxy {
 public:
  using TicketSource = std::function<Json::Value(const std::string& identifier)>;

  // The identifier's stored tickets ("A2", "D2", "D2Key", "tinyID"); null
  // when none are stored (logged) or when the tiny id is empty.
  static Json::Value getSSOTicket(const std::string& identifier);
  // An empty source: the login kit again.
  static void setTicketSourceForTesting(TicketSource source);
};
