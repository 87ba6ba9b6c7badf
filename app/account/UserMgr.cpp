#include "app/account/UserMgr.h"

#include "platform/Json.h"

UserMgr& UserMgr::sharedInstance() {
  static UserMgr* instance = new UserMgr();
  return *instance;
}

void UserMgr::loadUserInfoWithIds(const Json::Value& records, const std::string& uidKey,
                                  CompletionBlock completion, FaildBlock faild) {
  bool namesUsers = false;
  if (records.isArray()) {
    for (const auto& record : records) namesUsers = namesUsers || plat::json::hasKey(record, uidKey);
  }
  if (!namesUsers) {
    if (completion) completion(Json::Value());
    return;
  }
  if (faild) faild(std::string());
}
