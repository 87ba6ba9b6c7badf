/*
 * Stands in for the push service by writing down what it is given. Each call packs its arguments
 * into a JSON object and hands it to recorder_ under the method's own name. Only setAlias also
 * answers, through a closure posted to the main loop.
 */
#include "platform/PushClient.h"

#include "platform/Crypto.h"
#include "platform/KitSlot.h"
#include "platform/LocalPushClient.h"
#include "platform/MainLoop.h"

namespace plat {

PLAT_KIT_SLOT(PushClient, LocalPushClient)

void LocalPushClient::registerForRemoteNotificationTypes(unsigned types,
                                                         const Json::Value& categories) {
  Json::Value args;
  args["types"] = types;
  args["categories"] = categories;
  recorder_.record("registerForRemoteNotificationTypes", args);
}

void LocalPushClient::setupWithOption(const Json::Value& launchOptions, const std::string& appKey,
                                      const std::string& channel, bool apsForProduction) {
  Json::Value args;
  args["launchOptions"] = launchOptions;
  args["appKey"] = appKey;
  args["channel"] = channel;
  args["apsForProduction"] = apsForProduction;
  recorder_.record("setupWithOption", args);
}

void LocalPushClient::registerDeviceToken(const std::vector<uint8_t>& deviceToken) {
  Json::Value args;
  // JSON has no byte type, so the token is recorded as hex text.
  args["deviceToken"] = Crypto::hex(deviceToken);
  recorder_.record("registerDeviceToken", args);
}

void LocalPushClient::handleRemoteNotification(const Json::Value& payload) {
  Json::Value args;
  args["payload"] = payload;
  recorder_.record("handleRemoteNotification", args);
}

void LocalPushClient::setAlias(const std::string& alias, AliasCallback callback) {
  Json::Value args;
  args["alias"] = alias;
  recorder_.record("setAlias", args);
  if (!callback) return;
  // Posted, so the callback does not run inside setAlias. The alias is captured by copy because
  // the caller's string may be gone by then; the answer is code 0, no tags and that same alias.
  postToMain([callback = std::move(callback), alias] { callback(0, {}, alias); });
}

}  // namespace plat
