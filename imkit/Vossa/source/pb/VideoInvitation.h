// VideoInvitation: the video invitation that asks other users into an AV
// room, as the bridge sends it with "openim.videoinvitaion" and as an
// invitee's synced message delivers it (subtype 0x32).
//
// The builder turns the inviter's request into the framed request body; the
// reader turns a delivered body into the invitation record that the
// invitation listener receives. Owned by the public layer's bridge.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa {

// One inviter or invitee, as the invitation listener sees it.
struct VideoInvitationUser {
  std::string userAcounttype;
  std::string userAppId;
  std::string userOpenId;

  bool operator==(const VideoInvitationUser&) const = default;
};

// What the inviter asks for.
struct VideoInvitationRequest {
  int32_t bussType = 0;
  int32_t authType = 0;
  uint32_t authId = 0;
  int32_t requestType = 0;
  std::vector<std::string> receivers;  // identifiers, in order
  int64_t roomId = 0;
  std::optional<std::string> reverseData;  // present (maybe empty) when a buffer is given
};

// The signed-in user who invites; absent texts are absent values.
struct VideoInvitationSender {
  std::optional<std::string> appidAt3rd;
  std::optional<std::string> identifier;
  std::optional<std::string> accoutType;
};

// A delivered invitation.
struct VideoInvitation {
  int32_t bussType = 0;
  int32_t authType = 0;
  uint32_t authId = 0;
  int32_t requestType = 0;
  uint32_t sdkAppId = 0;
  int64_t roomId = 0;
  VideoInvitationUser sender;
  std::optional<std::vector<VideoInvitationUser>> receivers;  // unset when the body lists none
  std::optional<std::string> reverseData;                     // unset when empty or absent
};

inline constexpr int kVideoInvitationBuilt = 0;
inline constexpr int kVideoInvitationNoSender = 1;
inline constexpr int kVideoInvitationSerializeFailed = -1;

// Builds the framed request body of "openim.videoinvitaion" into `framed`.
// Returns kVideoInvitationBuilt; kVideoInvitationNoSender when there is no
// sender or it lacks its identifier or account type;
// kVideoInvitationSerializeFailed when a serialisation does not write its
// computed size. `framed` is left untouched unless the body is built.
int buildVideoInvitation(const VideoInvitationRequest& request, uint32_t sdkAppId,
                         const VideoInvitationSender* sender, std::string& framed);

// Reads a delivered invitation body (the raw bytes of the message body's
// content, no length prefix). A body that parses only partly still yields
// the fields read before the damage, defaults elsewhere.
VideoInvitation readVideoInvitation(std::string_view body);

// True when the framed reply of "openim.videoinvitaion" parses; its content
// is not read.
bool videoInvitationReplyParses(std::string_view framedReply);

}  // namespace vossa
