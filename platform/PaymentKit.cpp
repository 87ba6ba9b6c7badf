#include "platform/PaymentKit.h"

#include "platform/KitSlot.h"
#include "platform/LocalPaymentKit.h"

namespace plat {

PLAT_KIT_SLOT(PaymentKit, LocalPaymentKit)

void LocalPaymentKit::initializeWithClientIdsForEnvironments(const Json::Value& clientIds) {
  Json::Value args;
  args["clientIds"] = clientIds.isObject() ? clientIds : Json::Value(Json::objectValue);
  recorder_.record("initializeWithClientIdsForEnvironments", args);
}

}  // namespace plat
