// DataMgr: the product lists of in-app purchase: the application server's
// list (which the money manager stores here) and the store's own products.
// Both are empty arrays until set. Process-wide, main thread.
#pragma once

#include <json/value.h>

#include "app/core/BaseMgr.h"

class DataMgr : public BaseMgr {
 public:
  static DataMgr& sharedInstance();

  const Json::Value& serviceProducts() const { return serviceProducts_; }
  void setServiceProducts(Json::Value products) { serviceProducts_ = std::move(products); }
  const Json::Value& appleProducts() const { return appleProducts_; }
  void setAppleProducts(Json::Value products) { appleProducts_ = std::move(products); }

  // Loads the server's product list and, when it is not empty, asks the
  // store for those products. A failure does nothing.
  void loadIAPData();

  void resetForTesting() { initialize(); }

 private:
  DataMgr() { initialize(); }
  void initialize();

  Json::Value serviceProducts_;
  Json::Value appleProducts_;
};
