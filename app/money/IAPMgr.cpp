#include "app/money/IAPMgr.h"

IAPMgr& IAPMgr::sharedInstance() {
  static IAPMgr* instance = new IAPMgr();
  return *instance;
}
