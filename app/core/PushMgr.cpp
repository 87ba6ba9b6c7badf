/*
 * Passes the application's push events on to the shared push client and holds no data itself. The
 * application key is looked up by the running bundle identifier, so one settings table can serve
 * several builds.
 */
#include "app/core/PushMgr.h"

#include "platform/Bundle.h"
#include "platform/BuildSettings.h"
#include "platform/PushClient.h"

namespace {
constexpr const char* kSettingPushAppKeys = "push.appKeys";
constexpr unsigned kNotificationTypes =
    plat::kRemoteNotificationBadge | plat::kRemoteNotificationSound | plat::kRemoteNotificationAlert;
}  // namespace

PushMgr& PushMgr::sharedInstance() {
  // Allocated on the first call and never deleted, so it stays valid while other statics are
  // destroyed at exit.
  static PushMgr* instance = new PushMgr();
  return *instance;
}

std::string PushMgr::getAppKey() const {
  const Json::Value keys = plat::BuildSettings::shared().value(kSettingPushAppKeys);
  const std::string bundleId = plat::Bundle::main().bundleIdentifier();
  // The object test has to come first, because JsonCpp accepts isMember only on an object or null.
  if (!keys.isObject() || !keys.isMember(bundleId) || !keys[bundleId].isString()) return "";
  return keys[bundleId].asString();
}

void PushMgr::initVeyra(const Json::Value& launchOptions) {
  plat::PushClient& client = plat::PushClient::shared();
  client.registerForRemoteNotificationTypes(kNotificationTypes, Json::Value());
  // A build without a key still starts the client, with an empty key.
  client.setupWithOption(launchOptions, getAppKey(), plat::Bundle::main().bundleIdentifier(),
                         false);
}

void PushMgr::registerDeviceToken(const std::vector<uint8_t>& deviceToken) {
  plat::PushClient::shared().registerDeviceToken(deviceToken);
}

void PushMgr::didReceiveRemoteNotification(const Json::Value& payload) {
  plat::PushClient::shared().handleRemoteNotification(payload);
}

void PushMgr::setAlias(const std::string& alias) {
  // Captures nothing and reaches the manager through sharedInstance().
  plat::PushClient::shared().setAlias(
      alias, [](int code, const std::vector<std::string>& tags, const std::string& a) {
        PushMgr::sharedInstance().setAliasCb(code, tags, a);
      });
}

void PushMgr::setAliasCb(int /*code*/, const std::vector<std::string>& /*tags*/,
                         const std::string& /*alias*/) {}
