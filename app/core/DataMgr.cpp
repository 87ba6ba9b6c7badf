/*
 * Keeps the two product lists and starts the load in order: the server's list first, then the
 * store request built from it.
 */
#include "app/core/DataMgr.h"

#include "app/money/IAPMgr.h"
#include "app/money/MoneyMgr.h"

DataMgr& DataMgr::sharedInstance() {
  static DataMgr* instance = new DataMgr();
  return *instance;
}

void DataMgr::initialize() {
  // Arrays rather than null, so both lists can be iterated before a load.
  serviceProducts_ = Json::Value(Json::arrayValue);
  appleProducts_ = Json::Value(Json::arrayValue);
}

void DataMgr::loadIAPData() {
  MoneyMgr::sharedInstance().loadProductList(
      [](const std::vector<DiamondModel>& products) {
        if (!products.empty()) IAPMgr::sharedInstance().requestAppleProducts(products);
      },
      nullptr);
}
