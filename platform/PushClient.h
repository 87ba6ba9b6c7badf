// PushClient: the push-notification service client: registration for the
// system's remote notifications, the start of the service with its
// application key and channel, the device token, incoming payloads and the
// user's alias. Its service is not reachable here; the local implementation
// (LocalPushClient) records what it is given. Process-wide through shared().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

namespace plat {

// The system's remote-notification type bits.
enum RemoteNotificationType : unsigned {
  kRemoteNotificationBadge = 1u << 0,
  kRemoteNotificationSound = 1u << 1,
  kRemoteNotificationAlert = 1u << 2,
};

class PushClient {
 public:
  // Result of an alias request: result code (0 success), tags, alias.
  using AliasCallback =
      std::function<void(int code, const std::vector<std::string>& tags, const std::string& alias)>;

  virtual ~PushClient() = default;

  static PushClient& shared();
  static void setShared(std::shared_ptr<PushClient> kit);

  // Asks the system for remote notifications of `types`; `categories` null
  // for none.
  virtual void registerForRemoteNotificationTypes(unsigned types,
                                                  const Json::Value& categories) = 0;
  virtual void setupWithOption(const Json::Value& launchOptions, const std::string& appKey,
                               const std::string& channel, bool apsForProduction) = 0;
  virtual void registerDeviceToken(const std::vector<uint8_t>& deviceToken) = 0;
  virtual void handleRemoteNotification(const Json::Value& payload) = 0;
  // The callback runs later on the main loop.
  virtual void setAlias(const std::string& alias, AliasCallback callback) = 0;
};

}  // namespace plat
