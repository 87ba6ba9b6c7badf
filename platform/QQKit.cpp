#include "platform/QQKit.h"

#include "platform/KitSlot.h"
#include "platform/LocalQQKit.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"

namespace plat {

PLAT_KIT_SLOT(QQKit, LocalQQKit)

bool LocalQQKit::handleOpenURL(const std::string& url,
                               const std::shared_ptr<QQKitDelegate>& delegate) {
  handled_.add(recorder_, url, delegate);
  return text::containsString(url, "://");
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
  if (answer == Answer::None) return true;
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
