// ShareKit: the social share and outside-account kit. The application
// registers it once with its key and the platforms it offers; during
// registration the kit asks, platform by platform, for the client kit to
// connect (import) and for the platform's settings (configuration). Its
// service is not reachable here; the local implementation (LocalShareKit)
// records what it is given. Process-wide through shared().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

namespace plat {

enum class SharePlatform {
  kSinaWeibo,
  kCorvaneWeibo,
  kFacebook,
  kWeChat,
  kQQ,
};

std::string sharePlatformName(SharePlatform platform);

class ShareKit {
 public:
  using ImportHandler = std::function<void(SharePlatform)>;
  // Fills `appInfo` with the platform's settings (keys, secrets, addresses).
  using ConfigurationHandler = std::function<void(SharePlatform, Json::Value& appInfo)>;

  virtual ~ShareKit() = default;

  static ShareKit& shared();
  static void setShared(std::shared_ptr<ShareKit> kit);

  // Registers the kit; calls `onImport` and then `onConfiguration` for
  // each active platform, in the given order, before it returns.
  virtual void registerApp(const std::string& appKey,
                           const std::vector<SharePlatform>& activePlatforms,
                           const ImportHandler& onImport,
                           const ConfigurationHandler& onConfiguration) = 0;
};

}  // namespace plat
