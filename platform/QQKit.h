// QQKit: the QQ client kit's URL hand-back: the application passes every URL
// that QQ opened it with, and the kit tells the delegate what it carries.
// Its service is not reachable here; the local implementation (LocalQQKit)
// records what it is given. Process-wide through shared().
#pragma once

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

namespace plat {

// A news message: a link with a title, a description and a preview given
// as picture data (PNG) or as a picture address.
struct QQNewsObject {
  std::string url;
  std::string title;
  std::string description;
  std::vector<uint8_t> previewImageData;
  std::string previewImageURL;
};

// What the kit answers a send with.
enum class QQApiSendResult { kSent = 0, kQQNotInstalled = 1, kMessageTypeInvalid = 2, kFailed = 3 };

// A response's "kind" field; a send response is kQQRespKindSend.
inline constexpr const char* kQQRespKindKey = "kind";
inline constexpr const char* kQQRespKindSend = "sendMessageToQQ";

class QQKitDelegate {
 public:
  virtual ~QQKitDelegate() = default;
  virtual void onReq(const Json::Value& /*request*/) {}
  // `result` 0 is success.
  virtual void onResp(int /*result*/, const Json::Value& /*response*/) {}
};

class QQKit {
 public:
  virtual ~QQKit() = default;

  static QQKit& shared();
  static void setShared(std::shared_ptr<QQKit> kit);

  virtual bool isQQInstalled() = 0;
  // To a friend, or with `toZone` to the user's zone.
  virtual QQApiSendResult sendNews(const QQNewsObject& news, bool toZone) = 0;

  // True when the URL was QQ's.
  virtual bool handleOpenURL(const std::string& url,
                             const std::shared_ptr<QQKitDelegate>& delegate) = 0;
};

}  // namespace plat
