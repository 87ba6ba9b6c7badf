// LocalUserActionAnalytics: the user-action analytics kit's local
// implementation; it keeps every call in its recorder and sends nothing.
#pragma once

#include "platform/KitRecorder.h"
#include "platform/UserActionAnalytics.h"

namespace plat {

class LocalUserActionAnalytics final : public UserActionAnalytics {
 public:
  void setAppKey(const std::string& appKey) override;
  void enableAnalytics(const std::string& userId, const std::string& gatewayIP) override;
  void setLogLevel(int32_t level) override;
  void onUserAction(const std::string& action, bool isSucceed, int64_t elapse, int64_t size,
                    const Json::Value& params) override;

  const KitRecorder& recorder() const { return recorder_; }

 private:
  KitRecorder recorder_;
};

}  // namespace plat
