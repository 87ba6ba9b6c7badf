// LocalPushClient: the push client's local implementation. It records every
// call; an alias request is answered on the main loop with result 0 and no
// tags, as the service answers an accepted alias.
#pragma once

#include "platform/KitRecorder.h"
#include "platform/PushClient.h"

namespace plat {

class LocalPushClient final : public PushClient {
 public:
  void registerForRemoteNotificationTypes(unsigned types, const Json::Value& categories) override;
  void setupWithOption(const Json::Value& launchOptions, const std::string& appKey,
                       const std::string& channel, bool apsForProduction) override;
  void registerDeviceToken(const std::vector<uint8_t>& deviceToken) override;
  void handleRemoteNotification(const Json::Value& payload) override;
  void setAlias(const std::string& alias, AliasCallback callback) override;

  const KitRecorder& recorder() const { return recorder_; }

 private:
  KitRecorder recorder_;
};

}  // namespace plat
