// QQKit: the QQ client kit's URL hand-back: the application passes every URL
// that QQ opened it with, and the kit tells the delegate what it carries.
// Its service is not reachable here; the local implementation (LocalQQKit)
// records what it is given. Process-wide through shared().
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

namespace plat {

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

  // True when the URL was QQ's.
  virtual bool handleOpenURL(const std::string& url,
                             const std::shared_ptr<QQKitDelegate>& delegate) = 0;
};

}  // namespace plat
