#include "platform/PaymentKit.h"

#include "platform/KitSlot.h"
#include "platform/LocalPaymentKit.h"

namespace plat {

namespace {
KitSlot<PaymentKit>& slot() {
  static KitSlot<PaymentKit> s([] { return std::make_shared<LocalPaymentKit>(); });
  return s;
}
}  // namespace

PaymentKit& PaymentKit::shared() { return *slot().get(); }

void PaymentKit::setShared(std::shared_ptr<PaymentKit> kit) { slot().set(std::move(kit)); }

void LocalPaymentKit::initializeWithClientIdsForEnvironments(const Json::Value& clientIds) {
  Json::Value args;
  args["clientIds"] = clientIds.isObject() ? clientIds : Json::Value(Json::objectValue);
  recorder_.record("initializeWithClientIdsForEnvironments", args);
}

}  // namespace plat
