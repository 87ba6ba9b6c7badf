// PaymentKit: the card-and-account payment kit (the application's PayPal
// payments). At launch the application gives it one client identifier per
// environment ("live", "sandbox"). Its service is not reachable here; the
// local implementation (LocalPaymentKit) records what it is given.
// Process-wide through shared().
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

namespace plat {

class PaymentKit {
 public:
  virtual ~PaymentKit() = default;

  static PaymentKit& shared();
  static void setShared(std::shared_ptr<PaymentKit> kit);

  // `clientIds`: an object from environment name to client identifier.
  virtual void initializeWithClientIdsForEnvironments(const Json::Value& clientIds) = 0;
};

}  // namespace plat
