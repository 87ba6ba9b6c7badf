#include "app/core/BugMgr.h"

BugMgr& BugMgr::sharedInstance() {
  static BugMgr* instance = new BugMgr();
  return *instance;
}

void BugMgr::bugInfo(const std::string& /*text*/, const std::string& /*className*/) {}
