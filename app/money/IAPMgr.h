// IAPMgr: the in-app purchase manager. Loading the store products comes
// with the money subsystem; until then it knows no products.
#pragma once

#include <json/value.h>

class IAPMgr {
 public:
  static IAPMgr& sharedInstance();
  const Json::Value& appleProducts() const { return appleProducts_; }

 private:
  IAPMgr() = default;
  Json::Value appleProducts_{Json::arrayValue};
};
