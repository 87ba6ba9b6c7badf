/*
 * Turns each analytics call into a named entry with JSON arguments in the local recorder, and
 * answers isStarted from those entries.
 */
#include "platform/Analytics.h"

#include "platform/KitSlot.h"
#include "platform/LocalAnalytics.h"

namespace plat {

PLAT_KIT_SLOT(Analytics, LocalAnalytics)

void LocalAnalytics::setAppVersion(const std::string& version) {
  Json::Value args;
  args["version"] = version;
  recorder_.record("setAppVersion", args);
}

void LocalAnalytics::startWithAppkey(const std::string& appKey, int reportPolicy,
                                     const std::string& channelId) {
  Json::Value args;
  args["appKey"] = appKey;
  // Kept as a number, while the other arguments are strings.
  args["reportPolicy"] = reportPolicy;
  args["channelId"] = channelId;
  recorder_.record("startWithAppkey", args);
}

void LocalAnalytics::beginLogPageView(const std::string& pageName) {
  Json::Value args;
  args["page"] = pageName;
  recorder_.record("beginLogPageView", args);
}

// Not matched against beginLogPageView: an end without a begin is recorded just the same.
void LocalAnalytics::endLogPageView(const std::string& pageName) {
  Json::Value args;
  args["page"] = pageName;
  recorder_.record("endLogPageView", args);
}

void LocalAnalytics::event(const std::string& eventId, const std::string& label) {
  Json::Value args;
  args["event"] = eventId;
  args["label"] = label;
  recorder_.record("event", args);
}

// No flag is kept: one recorded start is enough, and the name must stay equal to the one
// startWithAppkey records.
bool LocalAnalytics::isStarted() const { return !recorder_.callsOf("startWithAppkey").empty(); }

}  // namespace plat
