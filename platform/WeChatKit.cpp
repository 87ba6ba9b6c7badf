/*
 * Takes the place of the WeChat client by recording calls and giving back answers set beforehand.
 * Message and payment requests are also kept in lists, and the return values follow installed_ or
 * authSent_. Responses travel two ways: handleOpenURL looks one up by its exact URL and calls the
 * delegate at once, while sendAuthReq posts one to the main loop. mutex_ guards the state shared
 * by the setters and these calls.
 */
#include "platform/WeChatKit.h"

#include <optional>

#include "platform/KitSlot.h"
#include "platform/LocalWeChatKit.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"

namespace plat {

PLAT_KIT_SLOT(WeChatKit, LocalWeChatKit)

bool LocalWeChatKit::registerApp(const std::string& appId) {
  Json::Value args;
  args["appId"] = appId;
  recorder_.record("registerApp", args);
  std::lock_guard<std::mutex> lock(mutex_);
  appId_ = appId;
  return !appId.empty();
}

bool LocalWeChatKit::handleOpenURL(const std::string& url,
                                   const std::shared_ptr<WeChatKitDelegate>& delegate) {
  handled_.add(recorder_, url, delegate);
  std::optional<WeChatResp> response;
  bool ours = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ours = !appId_.empty() && text::hasPrefix(url, appId_ + "://");
    auto it = responses_.find(url);
    if (ours && it != responses_.end()) response = it->second;
  }
  // Called after the lock is released: a delegate that calls back into this object would otherwise
  // block on mutex_, which is not recursive. A URL that is ours but has no response set still
  // returns true.
  if (response && delegate) delegate->onResp(*response);
  return ours;
}

bool LocalWeChatKit::sendReq(const WeChatSendMessageReq& request) {
  Json::Value args;
  args["bText"] = request.bText;
  args["title"] = request.title;
  args["description"] = request.description;
  args["webpageUrl"] = request.webpageUrl;
  args["scene"] = static_cast<int>(request.scene);
  args["thumbBytes"] = Json::UInt64(request.thumbData.size());
  recorder_.record("sendReq", args);
  std::lock_guard<std::mutex> lock(mutex_);
  sent_.push_back(request);
  // The request is recorded and kept even when this is false.
  return installed_;
}

bool LocalWeChatKit::sendReq(const WeChatPayReq& request) {
  Json::Value args(Json::objectValue);
  args["appId"] = request.appId;
  args["partnerId"] = request.partnerId;
  args["prepayId"] = request.prepayId;
  args["package"] = request.package;
  args["nonceStr"] = request.nonceStr;
  args["timeStamp"] = Json::UInt64(request.timeStamp);
  args["sign"] = request.sign;
  recorder_.record("sendPayReq", args);
  std::lock_guard<std::mutex> lock(mutex_);
  sentPay_.push_back(request);
  return installed_;
}

std::vector<WeChatPayReq> LocalWeChatKit::sentPayRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sentPay_;
}

void LocalWeChatKit::setResponseForURL(const std::string& url, WeChatResp response) {
  std::lock_guard<std::mutex> lock(mutex_);
  responses_[url] = std::move(response);
}

std::vector<WeChatSendMessageReq> LocalWeChatKit::sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}

bool LocalWeChatKit::sendAuthReq(const WeChatAuthReq& request, const std::shared_ptr<void>&,
                                 const std::shared_ptr<WeChatKitDelegate>& delegate) {
  Json::Value args(Json::objectValue);
  args["scope"] = request.scope;
  args["state"] = request.state;
  recorder_.record("sendAuthReq", args);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!authSent_) return false;
  if (authResponse_ && delegate) {
    // The posted task holds the delegate weakly, so a delegate gone by then is skipped, and
    // carries its own copy of the response, which a later setAuthAnswer cannot change.
    std::weak_ptr<WeChatKitDelegate> weak = delegate;
    WeChatResp response = *authResponse_;
    MainLoop::main().post([weak, response] {
      if (auto d = weak.lock()) d->onResp(response);
    });
  }
  return true;
}

// With sent true and no response, sendAuthReq succeeds but the delegate hears nothing.
void LocalWeChatKit::setAuthAnswer(bool sent, std::optional<WeChatResp> response) {
  std::lock_guard<std::mutex> lock(mutex_);
  authSent_ = sent;
  authResponse_ = std::move(response);
}

std::vector<std::pair<std::string, std::weak_ptr<WeChatKitDelegate>>> LocalWeChatKit::handled()
    const {
  return handled_.entries();
}

bool LocalWeChatKit::isWXAppInstalled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return installed_;
}

void LocalWeChatKit::setInstalled(bool installed) {
  std::lock_guard<std::mutex> lock(mutex_);
  installed_ = installed;
}

}  // namespace plat
