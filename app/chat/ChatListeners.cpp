/*
 * Turns the IM kit's callbacks into the application's notifications. A batch of messages goes out
 * whole under three names, after which the administrative account's messages are posted again, one
 * notice per text element. Connection events hop to the main loop before they are posted, while a
 * forced sign-off and an expired signature both end the session.
 */
#include <memory>
#include <string>
#include <utility>

#include "app/account/LoginMgr.h"
#include "app/account/UserUtil.h"
#include "app/chat/BQNotifyMsgModel.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/ZELConnListenerImpl.h"
#include "app/chat/ZELMessageListenerImpl.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/StorageNotices.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"

namespace chatlisteners {
constexpr const char* kConnListenerClass = "ZELConnListenerImpl";
constexpr const char* kConnFailedFormat = "连接失败 Failed: code=%d err=%s";
constexpr const char* kNoticeMsgKey = "msg";
constexpr const char* kNoticeTagKey = "tag";

// A member of the notice's object as text; none when absent or null.
std::optional<std::string> noticeMember(const std::optional<Json::Value>& object, const char* key) {
  if (!object || !object->isObject()) return std::nullopt;
  const Json::Value* member = plat::json::find(*object, key);
  if (member == nullptr || member->isNull()) return std::nullopt;
  return plat::json::textForm(*member);
}

// Passes on only one-to-one messages whose conversation is with `admin`. Elements other than text
// are skipped, so a message with two texts and a picture posts two notices, and one with no text
// posts none and leaves the read state alone.
void postNotices(const std::shared_ptr<ZELMessage>& msg, const std::string& admin) {
  std::shared_ptr<ZELConversation> conversation = msg->getConversation();
  if (!conversation || conversation->getType() != ZELConversationTypeC2C ||
      conversation->getReceiver() != admin) {
    return;
  }
  const int count = msg->elemCount();
  for (int i = 0; i < count; ++i) {
    auto text = std::dynamic_pointer_cast<ZELTextElem>(msg->getElem(i));
    if (!text) continue;
    // Notices never count as unread chat.
    conversation->setReadMessage();
    // Text that does not parse to a JSON object still posts a notice: noticeMember() then gives
    // none for both fields, and observers have only `message` to go by.
    const std::optional<Json::Value> object = plat::json::parse(text->text.value_or(""));
    BQNotifyMsgModel model;
    model.message = msg;
    model.msg = noticeMember(object, kNoticeMsgKey);
    model.tag = noticeMember(object, kNoticeTagKey);
    NotificationUtil::postNotification(kNotificationNotifyMessage,
                                       plat::NotificationObject::make(std::move(model)));
  }
}

// Shared by the two events that end a session. The logout comes first, so the prompt appears when
// the user is already signed out.
void signOutAndPrompt() {
  LoginMgr::sharedInstance().logout();
  UserUtil::sharedInstance().alertShodErodi();
}
}  // namespace chatlisteners

ZELMessageListenerImpl::ZELMessageListenerImpl() {
  // A handler that does nothing, so a call made before another one is assigned has no effect.
  onMemberUpdate = [](const std::string&, int64_t, const std::vector<std::string>&) {};
}

void ZELMessageListenerImpl::onNewMessage(const ZELMessages& msgs) {
  // One object serves all three notifications, so their observers share the same batch. It is
  // passed on as received, null entries included; only the loop below skips those.
  const auto batch = plat::NotificationObject::make(BQNewMessages{msgs});
  NotificationUtil::postNotification(kNotificationNewMessage, batch);
  NotificationUtil::postNotification(kNotificationWhiteBoardData, batch);
  NotificationUtil::postNotification(kNotificationCustomMessage, batch);
  const std::string admin = AppServerMgr::sharedInstance().getImAdminAccount();
  for (const auto& msg : msgs) {
    if (msg) chatlisteners::postNotices(msg, admin);
  }
}

// The kit may report from its own thread; the application hears on the
// main loop, in the order of the events.
ZELConnListenerImpl::ZELConnListenerImpl() {
  onConnSucc = [] {
    plat::runOnMain([] { NotificationUtil::postNotification(kNotificationConnSucc); });
  };
  onConnFailed = [](int32_t code, const std::string& err) {
    // Both values are captured by copy, because `err` is a reference that may no longer be valid
    // when the main loop runs the block.
    plat::runOnMain([code, err] {
      BugMgr::sharedInstance().bugInfo(
          plat::text::format(chatlisteners::kConnFailedFormat, static_cast<int>(code), err.c_str()),
          chatlisteners::kConnListenerClass);
      NotificationUtil::postNotification(kNotificationDisconnect);
    });
  };
  // A dropped connection posts the same notification as a failed one, but its code and text are
  // discarded and no report is made.
  onDisconnect = [](int32_t, const std::string&) {
    plat::runOnMain([] { NotificationUtil::postNotification(kNotificationDisconnect); });
  };
  onConnecting = [] {
    plat::runOnMain([] { NotificationUtil::postNotification(kNotificationConnecting); });
  };
  onForceOffline = [] { plat::runOnMain(chatlisteners::signOutAndPrompt); };
  onUserSigExpired = [] { plat::runOnMain(chatlisteners::signOutAndPrompt); };
  onLocalStorageReset = [] { plat::runOnMain([] { StorageNotices::sharedInstance().showHistoryUnreadable(); }); };
}
