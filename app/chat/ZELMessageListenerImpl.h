// ZELMessageListenerImpl: the application's IM message and group-member
// listener, made at start-up and handed to the IM kit. It re-posts every
// batch of new messages as the chat's three batch notifications, then
// turns each text element of a notice (a person message whose
// conversation is the administrative IM account's) into a
// "BQNotificationNotifyMessage" and marks that conversation read. Member
// updates do nothing. Holds no state; main thread.
#pragma once

#include "imkit/Vossa/source/ZELListeners.h"

class ZELMessageListenerImpl : public ZELMessageListener, public ZELGroupMemberListener {
 public:
  ZELMessageListenerImpl();
  void onNewMessage(const ZELMessages& msgs) override;
};
