// Error pairs that the send path reports itself, and its commands.
#pragma once

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"

namespace imcore {

inline constexpr const char* kCmdC2CMsgSend = "im_open_msg.msg_send";
inline constexpr const char* kCmdGroupMsgSend = "group_open_svc.group_msg_send";

inline constexpr int kErrSendParse = 6001;
inline constexpr int kErrSendSerialize = 6002;
inline constexpr int kErrSendDetail = 6003;
inline constexpr int kErrSendConversation = 6004;
inline constexpr int kErrSendToUser = 6011;
inline constexpr int kErrSendTooMany = 6017;
inline constexpr int kErrSendExpiredSession = 6020;
inline constexpr const char* kTextCheckDetail = "Check detail error info";
inline constexpr const char* kTextInvalidConversation = "invalid conversation";
inline constexpr const char* kTextUserNotLoggedIn = "user not logged in";
inline constexpr const char* kTextToUserInvalid = "to user invalid";
inline constexpr const char* kTextTooManyUsers = "send msg to too many users";
inline constexpr const char* kTextExpiredSession = "expired session node";

// A batch goes to at most this many receivers.
inline constexpr size_t kMaxBatchReceivers = 30;

}  // namespace imcore
