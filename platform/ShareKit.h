// ShareKit: the social share and outside-account kit. The application
// registers it once with its key and the platforms it offers; during
// registration the kit asks, platform by platform, for the client kit to
// connect (import) and for the platform's settings (configuration). Its
// service is not reachable here; the local implementation (LocalShareKit)
// records what it is given and answers as tests or the host set. One-step
// shares, authorisations and profile fetches answer on the main loop.
// Process-wide through shared().
#pragma once

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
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

// Where a share, an authorisation or a profile fetch is.
enum class ShareResponseState { kBegin, kSuccess, kFail, kCancel };

// Sina Weibo's error for a share whose authorisation is no longer valid.
inline constexpr int kShareErrorWeiboAuthExpired = 205;
// What the local kit answers when a test has set nothing: no service here.
inline constexpr int kShareErrorUnreachable = -1004;

// The content of a one-step share; pictures as PNG data.
struct ShareContent {
  std::string text;
  std::vector<std::vector<uint8_t>> images;
  std::string url;
  std::string title;
  std::string contentType;  // "image", "webpage", "text", "auto"
};

enum class ShareGender { kMale, kFemale, kUnknown };

// What the platform proved: its access token.
struct ShareCredential {
  std::string token;
};

// An outside account's profile; a field the platform gave not is absent.
struct ShareUser {
  std::optional<std::string> uid;
  std::optional<std::string> nickname;
  std::optional<std::string> icon;
  ShareGender gender = ShareGender::kUnknown;
  // Seconds since 1 January 2001 00:00 UTC.
  std::optional<double> birthday;
  std::optional<ShareCredential> credential;
  // The platform's own fields, as it sent them.
  Json::Value rawData{Json::objectValue};
};

class ShareKit {
 public:
  using ImportHandler = std::function<void(SharePlatform)>;
  // Fills `appInfo` with the platform's settings (keys, secrets, addresses).
  using ConfigurationHandler = std::function<void(SharePlatform, Json::Value& appInfo)>;
  // `errorCode` is the platform's code for kFail, else 0.
  using StateHandler = std::function<void(ShareResponseState, int errorCode)>;

  virtual ~ShareKit() = default;

  static ShareKit& shared();
  static void setShared(std::shared_ptr<ShareKit> kit);

  // Registers the kit; calls `onImport` and then `onConfiguration` for
  // each active platform, in the given order, before it returns.
  virtual void registerApp(const std::string& appKey,
                           const std::vector<SharePlatform>& activePlatforms,
                           const ImportHandler& onImport,
                           const ConfigurationHandler& onConfiguration) = 0;

  // Shares at once to the platform; with none the kit lets the user pick.
  virtual void share(std::optional<SharePlatform> platform, const ShareContent& content,
                     StateHandler onState) = 0;
  virtual bool hasAuthorized(SharePlatform platform) = 0;
  virtual void authorize(SharePlatform platform, StateHandler onState) = 0;
  // Forgets the platform's stored authorisation.
  virtual void cancelAuthorize(SharePlatform platform) = 0;
  // Every step of one authorisation or profile fetch, on the main loop.
  using StateChangedHandler =
      std::function<void(ShareResponseState state, const ShareUser& user, const std::string& error)>;
  // Authorises with `settings` (for example {"scopes": [...]}).
  virtual void authorize(SharePlatform platform, const Json::Value& settings,
                         StateChangedHandler onStateChanged) = 0;
  // Fetches the platform's user profile, authorising on the way.
  virtual void getUserInfo(SharePlatform platform, StateChangedHandler onStateChanged) = 0;
};

}  // namespace plat
