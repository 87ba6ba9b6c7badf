// ZELConnListenerImpl: the application's IM connection and user-status
// listener, made at start-up and handed to the IM kit. Connection events
// become "BQNotificationConnSucc", "BQNotificationDisconnect" and
// "BQNotificationConnecting" (a failed connection is reported to the
// application server first); a sign-in on another device and an expired
// signature sign the application out and show the sign-in prompt. The kit
// reports connection events on its own thread, so every event is handled on
// the main loop. Holds no state.
#pragma once

#include "imkit/Vossa/source/ZELListeners.h"

class ZELConnListenerImpl : public ZELConnListener, public ZELUserStatusListener {
 public:
  ZELConnListenerImpl();
};
