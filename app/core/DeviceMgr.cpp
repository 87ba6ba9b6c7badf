#include "app/core/DeviceMgr.h"

DeviceMgr& DeviceMgr::sharedInstance() {
  static DeviceMgr* instance = new DeviceMgr();
  return *instance;
}

void DeviceMgr::checkAppCofig() {}

void DeviceMgr::resetForTesting() { *this = DeviceMgr(); }
