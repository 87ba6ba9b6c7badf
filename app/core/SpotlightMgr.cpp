#include "app/core/SpotlightMgr.h"

SpotlightMgr& SpotlightMgr::sharedInstance() {
  static SpotlightMgr* instance = new SpotlightMgr();
  return *instance;
}

void SpotlightMgr::handlerApplicationContinueUserActivity(const Json::Value& /*userActivity*/) {}
