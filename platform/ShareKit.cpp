#include "platform/ShareKit.h"

#include "platform/KitSlot.h"
#include "platform/LocalShareKit.h"
#include "platform/MainLoop.h"

namespace plat {

PLAT_KIT_SLOT(ShareKit, LocalShareKit)

std::string sharePlatformName(SharePlatform platform) {
  switch (platform) {
    case SharePlatform::kSinaWeibo:
      return "SinaWeibo";
    case SharePlatform::kCorvaneWeibo:
      return "CorvaneWeibo";
    case SharePlatform::kFacebook:
      return "Facebook";
    case SharePlatform::kWeChat:
      return "WeChat";
    case SharePlatform::kQQ:
      return "QQ";
  }
  return "";
}

void LocalShareKit::registerApp(const std::string& appKey,
                                const std::vector<SharePlatform>& activePlatforms,
                                const ImportHandler& onImport,
                                const ConfigurationHandler& onConfiguration) {
  Json::Value args;
  args["appKey"] = appKey;
  args["platforms"] = Json::Value(Json::arrayValue);
  for (SharePlatform p : activePlatforms) args["platforms"].append(sharePlatformName(p));
  recorder_.record("registerApp", args);
  for (SharePlatform p : activePlatforms) {
    if (onImport) {
      Json::Value importArgs;
      importArgs["platform"] = sharePlatformName(p);
      recorder_.record("import", importArgs);
      onImport(p);
    }
    if (onConfiguration) {
      Json::Value info(Json::objectValue);
      onConfiguration(p, info);
      Json::Value configArgs;
      configArgs["platform"] = sharePlatformName(p);
      configArgs["appInfo"] = info;
      recorder_.record("configure", configArgs);
    }
  }
}

void LocalShareKit::cancelAuthorize(SharePlatform platform) {
  Json::Value args;
  args["platform"] = sharePlatformName(platform);
  recorder_.record("cancelAuthorize", args);
}

void LocalShareKit::authorize(SharePlatform platform, const Json::Value& settings,
                              StateChangedHandler onStateChanged) {
  Json::Value args;
  args["platform"] = sharePlatformName(platform);
  args["settings"] = settings;
  recorder_.record("authorize", args);
  report(platform, std::move(onStateChanged));
}

void LocalShareKit::getUserInfo(SharePlatform platform, StateChangedHandler onStateChanged) {
  Json::Value args;
  args["platform"] = sharePlatformName(platform);
  recorder_.record("getUserInfo", args);
  report(platform, std::move(onStateChanged));
}

void LocalShareKit::setOutcome(SharePlatform platform, ShareResponseState state, ShareUser user,
                               std::string error) {
  std::lock_guard<std::mutex> lock(mutex_);
  outcomes_[platform] = Outcome{state, std::move(user), std::move(error)};
}

void LocalShareKit::report(SharePlatform platform, StateChangedHandler onStateChanged) {
  if (!onStateChanged) return;
  Outcome outcome;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = outcomes_.find(platform);
    if (it != outcomes_.end()) outcome = it->second;
  }
  postToMain([onStateChanged, outcome] {
    onStateChanged(ShareResponseState::kBegin, ShareUser{}, std::string());
    onStateChanged(outcome.state, outcome.user, outcome.error);
  });
}

}  // namespace plat
