// WeChatKit: the WeChat client kit: registration with the application
// identifier, and the URLs by which WeChat hands results back to the
// application, each delivered to a delegate (requests and responses). Its
// service is not reachable here; the local implementation (LocalWeChatKit)
// records what it is given. Process-wide through shared().
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

namespace plat {

// A response of WeChat: its kind ("pay", "share", ...), error code (0 is
// success), error text and the kind's own fields.
struct WeChatResp {
  std::string kind;
  int errCode = 0;
  std::string errStr;
  Json::Value fields;
};

class WeChatKitDelegate {
 public:
  virtual ~WeChatKitDelegate() = default;
  virtual void onReq(const Json::Value& /*request*/) {}
  virtual void onResp(const WeChatResp& /*response*/) {}
};

class WeChatKit {
 public:
  virtual ~WeChatKit() = default;

  static WeChatKit& shared();
  static void setShared(std::shared_ptr<WeChatKit> kit);

  virtual bool registerApp(const std::string& appId) = 0;
  // Reads a URL that WeChat opened the application with and tells the
  // delegate what it carries; true when the URL was WeChat's.
  virtual bool handleOpenURL(const std::string& url,
                             const std::shared_ptr<WeChatKitDelegate>& delegate) = 0;
  // Whether the WeChat application is on the device.
  virtual bool isWXAppInstalled() const = 0;
};

}  // namespace plat
