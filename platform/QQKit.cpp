/*
 * Answers for the QQ client from values set beforehand, recording each request on the way. Setters
 * such as setInstalled and setResponseForURL prepare the state under mutex_, and sendNews and
 * handleOpenURL consult it later. URL responses reach the delegate before handleOpenURL returns,
 * while authorisation results arrive through the main loop.
 */
#include "platform/QQKit.h"

#include <optional>

#include "platform/KitSlot.h"
#include "platform/LocalQQKit.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"

namespace plat {

PLAT_KIT_SLOT(QQKit, LocalQQKit)

bool LocalQQKit::handleOpenURL(const std::string& url,
                               const std::shared_ptr<QQKitDelegate>& delegate) {
  // Noted before the test below, so URLs that are turned down are listed too.
  handled_.add(recorder_, url, delegate);
  const bool ours = text::containsString(url, "://");
  // Copied out under the lock and delivered after its release, so that a delegate calling back
  // into this kit does not deadlock on mutex_. The entry stays in the map and answers the same URL
  // again.
  std::optional<std::pair<int, Json::Value>> response;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = responses_.find(url);
    if (ours && it != responses_.end()) response = it->second;
  }
  if (response && delegate) delegate->onResp(response->first, response->second);
  return ours;
}

bool LocalQQKit::isQQInstalled() {
  std::lock_guard<std::mutex> lock(mutex_);
  return installed_;
}

QQApiSendResult LocalQQKit::sendNews(const QQNewsObject& news, bool toZone) {
  Json::Value args;
  args["url"] = news.url;
  args["title"] = news.title;
  args["description"] = news.description;
  args["previewImageURL"] = news.previewImageURL;
  // The record gets only the picture's size; the bytes themselves are kept in sent_.
  args["previewBytes"] = Json::UInt64(news.previewImageData.size());
  args["toZone"] = toZone;
  recorder_.record("sendNews", args);
  std::lock_guard<std::mutex> lock(mutex_);
  // Kept even when the answer is kQQNotInstalled.
  sent_.emplace_back(news, toZone);
  return installed_ ? QQApiSendResult::kSent : QQApiSendResult::kQQNotInstalled;
}

void LocalQQKit::setInstalled(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  installed_ = on;
}

void LocalQQKit::setResponseForURL(const std::string& url, int result, Json::Value response) {
  std::lock_guard<std::mutex> lock(mutex_);
  responses_[url] = {result, std::move(response)};
}

std::vector<std::pair<QQNewsObject, bool>> LocalQQKit::sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}

std::vector<std::pair<std::string, std::weak_ptr<QQKitDelegate>>> LocalQQKit::handled() const {
  return handled_.entries();
}

bool LocalQQAuthorization::authorize(const std::vector<std::string>& permissions) {
  Json::Value args(Json::objectValue);
  args["permissions"] = Json::Value(Json::arrayValue);
  for (const auto& p : permissions) args["permissions"].append(p);
  recorder_.record("authorize", args);
  const Answer answer = answer_;
  // With None the request counts as made, but the delegate hears nothing.
  if (answer == Answer::None) return true;
  // The delegate is fixed at the time of the call, and held weakly: if it is gone when the loop
  // gets here, the result is dropped.
  std::weak_ptr<QQSessionDelegate> weak = sessionDelegate();
  MainLoop::main().post([weak, answer] {
    auto delegate = weak.lock();
    if (!delegate) return;
    switch (answer) {
      case Answer::Login: delegate->qqDidLogin(); break;
      case Answer::NotLogin: delegate->qqDidNotLogin(false); break;
      case Answer::Cancelled: delegate->qqDidNotLogin(true); break;
      case Answer::NoNetwork: delegate->qqDidNotNetWork(); break;
      case Answer::None: break;
    }
  });
  return true;
}

}  // namespace plat
