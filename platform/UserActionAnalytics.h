// UserActionAnalytics: the analytics kit that the IM kit tells about user
// actions (sign-in, sign-out, message and group operations): its app key, the
// user and gateway it reports for, its log level, and one call per action
// with success, elapsed time, size and parameters. Its service is not
// reachable here; the local implementation (LocalUserActionAnalytics)
// records what it is given. Process-wide through shared(); owned by the
// platform layer.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class UserActionAnalytics {
 public:
  virtual ~UserActionAnalytics() = default;

  static UserActionAnalytics& shared();
  // Installs another implementation (null: a fresh local one).
  static void setShared(std::shared_ptr<UserActionAnalytics> kit);

  virtual void setAppKey(const std::string& appKey) = 0;
  virtual void enableAnalytics(const std::string& userId, const std::string& gatewayIP) = 0;
  virtual void setLogLevel(int32_t level) = 0;
  // `params` is an object, or null when the action has none.
  virtual void onUserAction(const std::string& action, bool isSucceed, int64_t elapse,
                            int64_t size, const Json::Value& params) = 0;
};

}  // namespace plat
