// MsgBuilder: converts server messages into local message records and local
// messages back into server messages, for one signed-in user (whose
// identifier it holds; an empty identifier makes every operation do
// nothing). The user object owns one.
//
// Server messages name users by tiny id. The caller collects the tiny ids a
// message mentions (GetMsgTinyidList), converts them to identifiers and
// passes the map to BuildLocalPbMsg; what cannot be converted is logged and
// left out. Some system notices also act on the user's managers while they
// are built (leaving a dissolved group, asking for a group's latest
// sequence, marking friendship data stale, deleting conversations).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "imkit/imcore/src/ZELUser.h"
#include "msg.pb.h"

namespace corvane::im::im_service::msg_common {
class Msg;
}

namespace imcore {

class MsgNode;

// Message types of the content head.
inline constexpr uint32_t kMsgTypeC2C = 561;
inline constexpr uint32_t kMsgTypeGroup = 564;
inline constexpr uint32_t kMsgTypeSelfSync = 565;
// Sub types of the content head.
inline constexpr uint32_t kSubTypeChat = 6;
inline constexpr uint32_t kSubTypeGroupTips = 0x14;
inline constexpr uint32_t kSubTypeGroupReport = 0x17;
inline constexpr uint32_t kSubTypeFriendChange = 0x20;
inline constexpr uint32_t kSubTypeProfileChange = 0x21;
inline constexpr uint32_t kSubTypeRecentContact = 0x37;
inline constexpr uint32_t kSubTypeGroupNews = 0x38;
// Message classes of an outgoing message.
inline constexpr uint32_t kMsgClassRedPacket = 1;
inline constexpr uint32_t kMsgClassOrdinary = 2;
inline constexpr uint32_t kMsgClassLike = 3;

class MsgBuilder {
 public:
  using ServerMsg = corvane::im::im_service::msg_common::Msg;
  using UserMap = std::map<uint64_t, ZELUser>;

  explicit MsgBuilder(std::string identifier);

  // The local record of a server message. `readMark` is the group's read
  // sequence for a group message and the conversation's read time for a
  // one-to-one message (0 when the caller has none).
  pb::Msg BuildLocalPbMsg(const ServerMsg& msg, uint32_t readMark, const UserMap& users) const;
  // Adds every tiny id the message refers to.
  void GetMsgTinyidList(const ServerMsg& msg, std::set<uint64_t>& tinyids) const;
  // Fills `out` (a fresh message) with the server form of a local message
  // whose conversation is alive. `peerTinyId` names the receiver of a
  // one-to-one message (0 otherwise); `msgClass` is 2 ordinary, 1 red
  // packet, 3 like. A message without a live conversation is not encoded.
  void BuildServerPbMsg(const MsgNode& msg, ServerMsg* out, bool isOnline, uint32_t onlineValue,
                        uint64_t peerTinyId, uint32_t msgClass) const;

  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
};

}  // namespace imcore
