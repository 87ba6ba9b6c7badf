// PushMgr: the application's side of the push-notification service client:
// registration for remote notifications (badge, sound, alert), the start of
// the client with the application key of the running build, the device
// token, incoming payloads and the signed-in user's alias. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

class PushMgr {
 public:
  static PushMgr& sharedInstance();

  // The push application key of the running bundle identifier (setting
  // "push.appKeys"); empty when the identifier has none.
  std::string getAppKey() const;
  void initVeyra(const Json::Value& launchOptions);
  void registerDeviceToken(const std::vector<uint8_t>& deviceToken);
  void didReceiveRemoteNotification(const Json::Value& payload);
  void setAlias(const std::string& alias);
  // The alias request's result; the application does not use it.
  void setAliasCb(int code, const std::vector<std::string>& tags, const std::string& alias);

 private:
  PushMgr() = default;
};
