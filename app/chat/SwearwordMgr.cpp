#include "app/chat/SwearwordMgr.h"

SwearwordMgr& SwearwordMgr::sharedInstance() {
  static SwearwordMgr* instance = new SwearwordMgr();
  return *instance;
}

void SwearwordMgr::getListWithCompletionBlock(std::function<void(const Json::Value&)> /*complete*/,
                                              std::function<void(const std::string&)> /*failed*/) {
}
