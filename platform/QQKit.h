// QQKit: the QQ client kit's URL hand-back: the application passes every URL
// that QQ opened it with, and the kit tells the delegate what it carries.
// Its service is not reachable here; the local implementation (LocalQQKit)
// records what it is given. Process-wide through shared().
#pragma once

#include <memory>
#include <cstdint>
#include <string>
#include <utility>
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

// The session delegate of an authorisation: how a sign-in through the QQ
// client ended.
class QQSessionDelegate {
 public:
  virtual ~QQSessionDelegate() = default;
  virtual void qqDidLogin() {}
  // `cancelled`: the user turned the request down.
  virtual void qqDidNotLogin(bool cancelled) { (void)cancelled; }
  virtual void qqDidNotNetWork() {}
};

// The QQ client kit's authorisation object, which a host creates with its
// application identifier and hands to screens that sign in through QQ.
// An authorisation asks for the permissions and ends at the session
// delegate; its result (tokens, open id) stays in the object.
class QQAuthorization {
 public:
  virtual ~QQAuthorization() = default;
  // False when the request could not be made.
  virtual bool authorize(const std::vector<std::string>& permissions) = 0;
  std::shared_ptr<QQSessionDelegate> sessionDelegate() const { return delegate_.lock(); }
  void setSessionDelegate(std::weak_ptr<QQSessionDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

 private:
  std::weak_ptr<QQSessionDelegate> delegate_;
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
