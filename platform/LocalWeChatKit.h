// LocalWeChatKit: the WeChat client kit's local implementation. It records
// registrations and every URL handed to it with the delegate it was given;
// a URL is WeChat's when it begins with the registered identifier and
// "://". No WeChat application answers here, so no response is delivered.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/HandledUrls.h"
#include "platform/KitRecorder.h"
#include "platform/WeChatKit.h"

namespace plat {

class LocalWeChatKit final : public WeChatKit {
 public:
  bool registerApp(const std::string& appId) override;
  bool handleOpenURL(const std::string& url,
                     const std::shared_ptr<WeChatKitDelegate>& delegate) override;
  // Not installed until set.
  bool isWXAppInstalled() const override;
  void setInstalled(bool installed);

  // Each handled URL with its delegate, in order.
  std::vector<std::pair<std::string, std::weak_ptr<WeChatKitDelegate>>> handled() const;
  const KitRecorder& recorder() const { return recorder_; }

 private:
  KitRecorder recorder_;
  mutable std::mutex mutex_;
  std::string appId_;
  bool installed_ = false;
  HandledUrls<WeChatKitDelegate> handled_;
};

}  // namespace plat
