#include "app/account/LoginMgr.h"

#include "app/core/NotificationUtil.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

namespace {
constexpr const char* kLoginPhoneKey = "phone";
constexpr const char* kLogoutNotification = "10002";
constexpr const char* kBasicInfoApi = "account/info/getBasic";
}  // namespace

LoginMgr& LoginMgr::sharedInstance() {
  static LoginMgr* instance = new LoginMgr();
  return *instance;
}

bool LoginMgr::isLogin() const { return plat::text::integerValue(getLoginUserInfo().login_uid) > 0; }

LoginUserModel LoginMgr::getLoginUserInfo() const {
  LoginUserModel record;
  auto stored = plat::UserDefaults::standardUserDefaults().stringForKey(kLoginMemberInfoKey);
  if (stored) {
    if (auto dict = plat::json::parse(*stored)) record.fillFromDictionary(*dict);
  }
  return record;
}

double LoginMgr::getServerTime() const {
  return plat::Clock::current().unixSeconds() - static_cast<double>(serverTimeOffset_);
}

void LoginMgr::asyncServerTime() {}

void LoginMgr::logout() {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  Json::Value kept(Json::objectValue);
  if (auto stored = defaults.stringForKey(kLoginMemberInfoKey)) {
    if (auto dict = plat::json::parse(*stored)) {
      if (const Json::Value* phone = plat::json::find(*dict, kLoginPhoneKey)) kept[kLoginPhoneKey] = *phone;
    }
  }
  defaults.setObject(Json::Value(plat::json::write(kept, plat::json::Style::kCompact)),
                     kLoginMemberInfoKey);
  NotificationUtil::postNotification(kLogoutNotification);
}

void LoginMgr::loadUserInfoFromServerAndStart() {
  isLogining_ = true;
  queryApiName(
      kBasicInfoApi, nullptr, 0, 0, [](const Json::Value&) { sharedInstance().isLogining_ = false; },
      [](const std::string&) { sharedInstance().isLogining_ = false; });
}

void LoginMgr::loadNicknameLimit(CompletionBlock /*complete*/, FaildBlock /*failed*/) {}

void LoginMgr::resetForTesting() {
  serverTimeOffset_ = 0;
  isLogining_ = false;
  nicknameLimit_.clear();
}
