#include "app/money/IAPMgr.h"

IAPMgr& IAPMgr::sharedInstance() {
  static IAPMgr* instance = new IAPMgr();
  return *instance;
}

void IAPMgr::requestAppleProducts(const Json::Value& serviceProducts) {
  requested_.append(serviceProducts);
}
