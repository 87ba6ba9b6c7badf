/*
 * Wraps the conversation's own send so that a failure reaches the caller first and a refused
 * signature is then also announced to the whole application.
 */
#include "app/chat/ZELConversationBQLive.h"

#include <utility>

#include "app/chat/ChatNotifications.h"
#include "app/core/NotificationUtil.h"
#include "imkit/interface/source/ZELConversation.h"

int sendBQMessage(ZELConversation& conversation, const std::shared_ptr<ZELMessage>& msg,
                  std::function<void()> succ,
                  std::function<void(int code, const std::string& text)> fail) {
  return conversation.sendMessage(
      msg,
      [succ = std::move(succ)] {
        if (succ) succ();
      },
      [fail = std::move(fail)](int code, const std::string& text) {
        if (fail) fail(code, text);
        // Checked even when `fail` is empty, so a sender that ignores errors still raises the
        // notice.
        if (code == kIMSendSignatureRefused || code == kIMSendSignatureInvalid) {
          NotificationUtil::postNotification(kNotificationSendSignError);
        }
      });
}
