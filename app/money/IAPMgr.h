// IAPMgr: the in-app purchase manager. Loading the store products comes
// with the money subsystem; until then it knows no products.
#pragma once

#include <json/value.h>

class IAPMgr {
 public:
  static IAPMgr& sharedInstance();
  const Json::Value& appleProducts() const { return appleProducts_; }
  // Asks the store for the server's products. The store comes with the
  // money subsystem; until then it never answers and nothing is kept.
  void requestAppleProducts(const Json::Value& serviceProducts);
  // The product lists asked for so far, oldest first.
  const Json::Value& requestedProducts() const { return requested_; }

 private:
  IAPMgr() = default;
  Json::Value appleProducts_{Json::arrayValue};
  Json::Value requested_{Json::arrayValue};
};
