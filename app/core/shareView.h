// shareView: the application's one share facility. At start-up it
// registers the share kit with its platforms (Sina Weibo, Facebook, WeChat,
// QQ) and their settings; it is the delegate of the WeChat and QQ client
// kits for share results. The share panel and the shares themselves come
// with the share panel's screens; until then results are not acted on.
#pragma once

#include <memory>
#include <string>

#include "platform/QQKit.h"
#include "platform/WeChatKit.h"

class shareView : public plat::WeChatKitDelegate, public plat::QQKitDelegate {
 public:
  static std::shared_ptr<shareView> sharedInstance();

  // Registers the share kit; once, at start-up.
  void initglimra();

  const std::string& text() const { return text_; }

  shareView() = default;

 private:
  std::string text_;
};
