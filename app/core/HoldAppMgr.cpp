#include "app/core/HoldAppMgr.h"

HoldAppMgr& HoldAppMgr::sharedInstance() {
  static HoldAppMgr* instance = new HoldAppMgr();
  return *instance;
}
