// GroupCacheInfo: the core's in-memory record of one cached group: the
// group's base data (GroupDetailInfo, also what the group-information reads
// deliver) followed by the signed-in user's own membership in it (the
// fields of GroupSelfInfo, in its order). BuildLocalGroupInfoPB /
// ParseLocalGroupInfoPB turn it into the blob that the message store keeps
// in its group-info table and back.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "imkit/imcore/src/msg/Msg.h"

namespace imcore {

struct GroupDetailInfo {
  GroupDetailInfo() = default;
  GroupDetailInfo(const GroupDetailInfo&) = default;
  GroupDetailInfo(GroupDetailInfo&&) noexcept = default;
  GroupDetailInfo& operator=(const GroupDetailInfo&) = default;
  // Takes the strings, the last message and the custom fields, leaving
  // them empty in `other`; the numbers are copied.
  GroupDetailInfo& operator=(GroupDetailInfo&& other) noexcept;

  std::string group;
  std::string groupName;
  std::string owner;
  std::string notification;
  std::string introduction;
  std::string faceURL;
  std::string groupType;
  uint64_t ownerTinyId = 0;   // not stored
  uint32_t createTime = 0;
  uint32_t infoSeq = 0;
  uint32_t lastInfoTime = 0;
  uint32_t nextMsgSeq = 0;
  uint32_t lastMsgTime = 0;
  uint32_t field9 = 0;        // read from the blob, never written to it
  uint32_t memberNum = 0;
  uint32_t maxMemberNum = 0;
  uint32_t addOpt = 0;
  uint32_t onlineMemberNum = 0;
  int32_t isMemberVisible = 0;  // 2 yes, 1 no, 0 unset; not stored
  int32_t isSearchable = 0;     // 2 yes, 1 no, 0 unset; not stored
  Msg lastMsg;                   // empty when the group has none; not stored
  std::map<std::string, std::string> customInfo;
};

struct GroupCacheInfo : GroupDetailInfo {
  uint32_t joinTime = 0;
  uint32_t role = 0;
  uint32_t unReadMessageNum = 0;  // not stored
  uint32_t recvOpt = 0;
};

std::string BuildLocalGroupInfoPB(const GroupCacheInfo& info);
GroupCacheInfo ParseLocalGroupInfoPB(const std::string& blob);
// The forms the store calls with its own identifier, which the blob does
// not depend on.
inline std::string BuildLocalGroupInfoPB(const std::string& /*self*/, const GroupCacheInfo& info) {
  return BuildLocalGroupInfoPB(info);
}
inline GroupCacheInfo ParseLocalGroupInfoPB(const std::string& /*self*/, const std::string& blob) {
  return ParseLocalGroupInfoPB(blob);
}

}  // namespace imcore
