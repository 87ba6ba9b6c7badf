// The notification names of the chat, posted and observed by more than one
// component, spelled once.
#pragma once

#include "imkit/Vossa/source/ZELListeners.h"

inline constexpr const char* kNotificationNewMessage = "BQNotificationNewMessage";
inline constexpr const char* kNotificationWhiteBoardData = "BQNotificationWhiteBoardData";
inline constexpr const char* kNotificationCustomMessage = "BQNotificationCustomMessage";
inline constexpr const char* kNotificationNotifyMessage = "BQNotificationNotifyMessage";
inline constexpr const char* kNotificationSendMessage = "BQNotificationSendMessage";
// Posted by the recent list once per listed received message; the object
// is the ZELMessage. Observed by the open chat screen.
inline constexpr const char* kNotificationChatMessage = "BQNotificationChatMessage";
// Posted by the chat screen after marking its conversation read; the
// object is the receiver's identifier (a std::string).
inline constexpr const char* kNotificationCleanUnRead = "BQNotificationCleanUnRead";
// Posted by the recent list with the refreshed BQGroupInfoModel.
inline constexpr const char* kNotificationUpdateGroupInfo = "kBQNotificationUpdateGroupInfo";
inline constexpr const char* kNotificationRecentListChange = "BQNotificationRecentListChange";
inline constexpr const char* kNotificationUpdataGroupList = "updataGroupList";
inline constexpr const char* kNotificationConnSucc = "BQNotificationConnSucc";
inline constexpr const char* kNotificationDisconnect = "BQNotificationDisconnect";
inline constexpr const char* kNotificationConnecting = "BQNotificationConnecting";
inline constexpr const char* kNotificationSendSignError = "IM_SEND_MSG_ERROR_SIGN_ERROR";

// The batch of new messages that the three new-message notifications
// carry. The platform's user information holds JSON only, so the batch is
// the notification's object: observers read `as<BQNewMessages>()->msgs`.
struct BQNewMessages {
  ZELMessages msgs;
};

// Posted by the input bar at every change of its text or selection; the
// object is the current text (a std::string). Observed by the send keys of
// the emoji keyboards.
inline constexpr const char* kNotificationChatToolText = "kBQNotificationChatToolText";
