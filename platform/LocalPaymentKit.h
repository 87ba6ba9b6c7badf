// LocalPaymentKit: the payment kit's local implementation; records the
// client identifiers it is given (never logs them) and each pre-connection.
#pragma once

#include <mutex>
#include <string>

#include "platform/KitRecorder.h"
#include "platform/PaymentKit.h"

namespace plat {

class LocalPaymentKit final : public PaymentKit {
 public:
  void initializeWithClientIdsForEnvironments(const Json::Value& clientIds) override;
  void preconnectWithEnvironment(const std::string& environment) override;
  std::string environment() const override;

  const KitRecorder& recorder() const { return recorder_; }

 private:
  KitRecorder recorder_;
  mutable std::mutex mutex_;
  std::string environment_;
};

}  // namespace plat
