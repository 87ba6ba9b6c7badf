// LocalPaymentKit: the payment kit's local implementation; records the
// client identifiers it is given (never logs them).
#pragma once

#include "platform/KitRecorder.h"
#include "platform/PaymentKit.h"

namespace plat {

class LocalPaymentKit final : public PaymentKit {
 public:
  void initializeWithClientIdsForEnvironments(const Json::Value& clientIds) override;

  const KitRecorder& recorder() const { return recorder_; }

 private:
  KitRecorder recorder_;
};

}  // namespace plat
