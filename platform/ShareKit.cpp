#include "platform/ShareKit.h"

#include "platform/KitSlot.h"
#include "platform/LocalShareKit.h"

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

}  // namespace plat
