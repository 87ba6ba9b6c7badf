// WeChatKit: the WeChat client kit: registration with the application
// identifier, and the URLs by which WeChat hands results back to the
// application, each delivered to a delegate (requests and responses). Its
// service is not reachable here; the local implementation (LocalWeChatKit)
// records what it is given. Process-wide through shared().
#pragma once

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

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

// An authorisation request: the scope asked for and a state text that
// comes back in the response.
struct WeChatAuthReq {
  std::string scope;
  std::string state;
};

// Where a WeChat message goes.
enum class WeChatScene { kSession = 0, kTimeline = 1 };

// A send request of a media message that carries a web page.
struct WeChatSendMessageReq {
  bool bText = false;
  std::string text;
  std::string title;
  std::string description;
  std::vector<uint8_t> thumbData;  // PNG
  std::string webpageUrl;
  WeChatScene scene = WeChatScene::kSession;
};

// A payment request of an order the application's server prepared: the
// fields WeChat signs over, with the time stamp in unsigned 32 bits.
struct WeChatPayReq {
  std::string appId;
  std::string partnerId;
  std::string prepayId;
  std::string package;
  std::string nonceStr;
  uint32_t timeStamp = 0;
  std::string sign;
};

inline constexpr const char* kWeChatRespKindShare = "share";
inline constexpr const char* kWeChatRespKindPay = "pay";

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
  // Hands the request to WeChat; the result comes back later through
  // handleOpenURL. True when it was handed over.
  virtual bool sendReq(const WeChatSendMessageReq& request) = 0;
  // Hands a payment to WeChat; its outcome comes back as a "pay" response
  // through handleOpenURL. True when it was handed over.
  virtual bool sendReq(const WeChatPayReq& request) = 0;
  // Reads a URL that WeChat opened the application with and tells the
  // delegate what it carries; true when the URL was WeChat's.
  virtual bool handleOpenURL(const std::string& url,
                             const std::shared_ptr<WeChatKitDelegate>& delegate) = 0;
  // Sends an authorisation request on behalf of the presenting screen
  // (any object of the caller's); the response reaches the delegate.
  // False when the request could not be sent.
  virtual bool sendAuthReq(const WeChatAuthReq& request, const std::shared_ptr<void>& presenter,
                           const std::shared_ptr<WeChatKitDelegate>& delegate) = 0;
  // Whether the WeChat application is on the device.
  virtual bool isWXAppInstalled() const = 0;
};

}  // namespace plat
