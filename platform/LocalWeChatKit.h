// LocalWeChatKit: the WeChat client kit's local implementation. It records
// registrations and every URL handed to it with the delegate it was given;
// a URL is WeChat's when it begins with the registered identifier and
// "://". WeChat counts as installed as tests set (not by default); sends
// are recorded, messages and payments apart. A URL for which a test set a
// response delivers it to the delegate handed in with the URL, as WeChat's
// hand-back does.
#pragma once

#include <map>
#include <mutex>
#include <optional>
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

  // Recorded; refused unless a test let it through, and then answered on
  // the main loop with the scripted response when one is set.
  bool sendAuthReq(const WeChatAuthReq& request, const std::shared_ptr<void>& presenter,
                   const std::shared_ptr<WeChatKitDelegate>& delegate) override;
  void setAuthAnswer(bool sent, std::optional<WeChatResp> response);
  bool sendReq(const WeChatSendMessageReq& request) override;
  void setResponseForURL(const std::string& url, WeChatResp response);
  std::vector<WeChatSendMessageReq> sent() const;
  // Recorded as "sendPayReq"; handed over when WeChat is installed.
  bool sendReq(const WeChatPayReq& request) override;
  std::vector<WeChatPayReq> sentPayRequests() const;

  // Each handled URL with its delegate, in order.
  std::vector<std::pair<std::string, std::weak_ptr<WeChatKitDelegate>>> handled() const;
  const KitRecorder& recorder() const { return recorder_; }

 private:
  KitRecorder recorder_;
  mutable std::mutex mutex_;
  std::string appId_;
  bool installed_ = false;
  std::vector<WeChatSendMessageReq> sent_;
  std::vector<WeChatPayReq> sentPay_;
  std::map<std::string, WeChatResp> responses_;
  HandledUrls<WeChatKitDelegate> handled_;
  bool authSent_ = false;
  std::optional<WeChatResp> authResponse_;
};

}  // namespace plat
