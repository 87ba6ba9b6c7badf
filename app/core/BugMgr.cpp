/*
 * Packs the signed-in user's uid, the class name and the failure text into one line and posts it
 * as a single form field through the base manager, with no block waiting for an outcome.
 */
#include "app/core/BugMgr.h"

#include "app/account/LoginMgr.h"
#include "platform/Text.h"

namespace {
constexpr const char* kBugApi = "base/bug/gather";
constexpr const char* kTextField = "text";
constexpr const char* kReportFormat = "【iOS】用户：%s-页面：%s-错误信息：%s";
}  // namespace

BugMgr& BugMgr::sharedInstance() {
  // Created on first use and never deleted, so it stays usable while other statics are destroyed
  // at exit.
  static BugMgr* instance = new BugMgr();
  return *instance;
}

std::string BugMgr::reportText(const std::string& text, const std::string& className) {
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  return plat::text::format(kReportFormat, uid.c_str(), className.c_str(), text.c_str());
}

BaseMgr::RequestHandle BugMgr::bugInfo(const std::string& text, const std::string& className) {
  Json::Value params(Json::objectValue);
  params[kTextField] = reportText(text, className);
  // Nothing is done with the answer: a report that fails is dropped.
  return postApiName(kBugApi, &params, DataParts(), false, false, nullptr, nullptr);
}
