// Server messages (corvane::im::im_service::msg_common::Msg) as the IM
// service sends them in pushes and long-polling replies, for tests and the
// local server set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testnet {

struct ServerMessageFields {
  uint32_t type = 0x234;    // content head: 0x234 group, 0x235 own sync, 0x231 C2C
  uint32_t subType = 0x6;
  std::string groupId;      // group messages
  std::string groupName;    // group messages: the routing head's group name
  uint32_t groupSeq = 0;
  uint32_t seq = 0;
  uint32_t random = 0;
  uint32_t time = 0;        // server time
  uint64_t fromTinyId = 0;
  uint64_t toTinyId = 0;
  std::string text;         // one text element when not empty
  std::string content;      // the body's notice content (system notices)
  std::optional<uint32_t> storeFlag;  // extra information field 2
};

// One member record of group news.
struct GroupNewsMemberInfo {
  uint64_t tinyId = 0;
  uint32_t role = 0;
  std::string nickname;
  std::string faceUrl;
  std::string nameCard;
  std::vector<std::pair<std::string, std::string>> profile;     // custom profile fields
  std::vector<std::pair<std::string, std::string>> membership;  // custom member fields
};

// One member whose membership changed (silence end time when given).
struct GroupNewsMemberChange {
  uint64_t tinyId = 0;
  std::optional<uint32_t> shutupTime;
};

// The content of group news (sub types 0x14 and 0x38).
struct GroupNewsFields {
  uint32_t type = 0;  // 6: the group's own data changed
  uint64_t opTinyId = 0;
  std::vector<uint64_t> memberTinyIds;
  // The group's changed data; all absent: no change record at all.
  std::optional<std::string> newName;
  std::optional<std::string> newIntroduction;
  std::optional<std::string> newNotification;
  std::optional<std::string> newFaceUrl;
  std::optional<uint64_t> newOwnerTinyId;
  std::vector<GroupNewsMemberChange> memberChanges;
  std::optional<GroupNewsMemberInfo> opInfo;
  std::vector<GroupNewsMemberInfo> changedInfos;
};

// The serialised message.
std::string buildServerMessage(const ServerMessageFields& fields);
// Message types and sub types of the pushes the public layer reads:
// audio/video signalling, and the service's request to upload logs.
inline constexpr uint32_t kMsgTypeVideo = 734;
inline constexpr uint32_t kMsgTypeOnline = 0x210;
inline constexpr uint32_t kSubTypeLogUpload = 0x22;

// The content of a log-upload request (sub type 0x22): the dates and tag of
// the files wanted, and the values of the old form (field 1).
std::string logUploadContent(const std::vector<std::string>& dates, const std::string& tag,
                             const std::vector<uint64_t>& oldValues = {});
// The serialised content of group news.
std::string groupNewsContent(const GroupNewsFields& fields);
// The content of a group system notice (sub type 0x17) of the given type.
std::string groupReportContent(uint32_t type, uint64_t opTinyId, const std::string& text);

}  // namespace testnet
