#include "app/core/shareView.h"

#include "platform/BuildSettings.h"
#include "platform/ShareKit.h"

namespace {

constexpr const char* kAuthBoth = "both";  // client application or web page

std::string setting(const std::string& path) { return plat::BuildSettings::shared().string(path); }

void configure(plat::SharePlatform platform, Json::Value& info) {
  switch (platform) {
    case plat::SharePlatform::kSinaWeibo:
      info["appKey"] = setting("share.sinaWeibo.appKey");
      info["appSecret"] = setting("share.sinaWeibo.appSecret");
      info["redirectUri"] = setting("share.sinaWeibo.redirectUri");
      info["authType"] = kAuthBoth;
      break;
    case plat::SharePlatform::kFacebook:
      info["apiKey"] = setting("share.facebook.apiKey");
      info["appSecret"] = setting("share.facebook.appSecret");
      info["authType"] = kAuthBoth;
      break;
    case plat::SharePlatform::kWeChat:
      info["appId"] = setting("wechat.appId");
      info["appSecret"] = setting("wechat.appSecret");
      break;
    case plat::SharePlatform::kQQ:
      info["appId"] = setting("qq.appId");
      info["appKey"] = setting("qq.appKey");
      info["authType"] = kAuthBoth;
      break;
    case plat::SharePlatform::kCorvaneWeibo:
      break;
  }
}

}  // namespace

std::shared_ptr<shareView> shareView::sharedInstance() {
  static std::shared_ptr<shareView> instance = std::make_shared<shareView>();
  return instance;
}

void shareView::initglimra() {
  plat::ShareKit::shared().registerApp(
      setting("share.appKey"),
      {plat::SharePlatform::kSinaWeibo, plat::SharePlatform::kFacebook,
       plat::SharePlatform::kWeChat, plat::SharePlatform::kQQ},
      [](plat::SharePlatform platform) {
        // WeChat shares and payments go through the WeChat client kit.
        if (platform == plat::SharePlatform::kWeChat) {
          plat::WeChatKit::shared().registerApp(setting("wechat.appId"));
        }
      },
      configure);
}
