// The group service's result records as the group manager hands them to
// its callbacks: a member (MemberInfo), the outcome of a member operation
// (MemberResult), one page of a paged member read (GroupMemberInfoPage),
// and the page and entries of the join applications and invitations
// (GroupPendencyMeta, GroupPendencyItem); and the inputs of a creation
// (CreateGroupParam) and of the group and member changes
// (ModifyGroupBaseInfoOption, ModifyGroupMemberInfoOption). Plain values,
// copied freely.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "imkit/imcore/src/group_manager_proto/NewGroupMemberInfo.h"

namespace imcore {

struct MemberInfo {
  std::string member;
  uint32_t joinTime = 0;
  uint32_t role = 0;
  uint32_t msgFlag = 0;  // the member's receive-message option
  uint64_t silentUntil = 0;
  std::string nameCard;
  std::map<std::string, std::string> customInfo;  // key -> value bytes

  bool operator==(const MemberInfo&) const = default;
};

struct MemberResult {
  std::string member;
  uint32_t status = 0;

  bool operator==(const MemberResult&) const = default;
};

struct GroupMemberInfoPage {
  uint64_t nextSeq = 0;  // 0 after the last page
  std::vector<MemberInfo> members;
};

struct GroupPendencyMeta {
  uint64_t nextStartTime = 0;
  uint64_t readTimeSeq = 0;
  uint32_t unReadCnt = 0;
};

struct GroupPendencyItem {
  std::string groupId;
  std::string fromUser;
  std::string toUser;
  uint64_t addTime = 0;
  uint32_t getType = 0;  // 0 join application, 1 invitation
  uint32_t handleStatus = 0;
  uint32_t handleResult = 0;
  std::string requestMsg;
  std::string tag9;  // texts of the service's fields 9, 11 and 12
  std::string handledMsg;
  std::string tag11;
  std::string tag12;
  std::string auth;            // bytes
  std::string selfIdentifier;  // the receiving user
};

// Role classes of a filtered member read: bits 0x1, 0x2 and 0x4 each
// switch on one of the request's three role filters; 0 asks for everyone.
using GroupMemRoleFilter = uint32_t;

struct CreateGroupParam {
  std::string groupType;
  std::string groupName;
  std::vector<NewGroupMemberInfo> members;
  std::string notification;
  std::string introduction;
  std::string faceURL;
  std::string groupId;  // empty lets the service choose
  uint8_t setAddOpt = 0;  // whether addOpt is applied
  uint32_t addOpt = 0;
  uint32_t maxMemberNum = 0;
  uint64_t extra = 0;
  std::map<std::string, std::string> customInfo;  // key -> value bytes

  bool operator==(const CreateGroupParam&) const = default;
};

// Selection bits of ModifyGroupBaseInfoOption.
inline constexpr uint64_t kModifyGroupName = 0x1;
inline constexpr uint64_t kModifyGroupNotification = 0x2;
inline constexpr uint64_t kModifyGroupIntroduction = 0x4;
inline constexpr uint64_t kModifyGroupFaceUrl = 0x8;
inline constexpr uint64_t kModifyGroupAddOpt = 0x10;
inline constexpr uint64_t kModifyGroupMaxMemberNum = 0x20;
inline constexpr uint64_t kModifyGroupVisible = 0x40;
inline constexpr uint64_t kModifyGroupSearchable = 0x80;

struct ModifyGroupBaseInfoOption {
  std::string groupId;
  uint64_t flags = 0;
  std::string groupName;
  std::string notification;
  std::string introduction;
  std::string faceURL;
  uint32_t addOpt = 0;
  uint32_t maxMemberNum = 0;
  uint32_t visible = 0;     // 2 yes, 1 no, 0 unset
  uint32_t searchable = 0;  // 2 yes, 1 no, 0 unset
  std::map<std::string, std::string> customInfo;  // always sent

  bool operator==(const ModifyGroupBaseInfoOption&) const = default;
};

// Selection bits of ModifyGroupMemberInfoOption.
inline constexpr uint64_t kModifyMemberMsgFlag = 0x1;
inline constexpr uint64_t kModifyMemberRole = 0x2;
inline constexpr uint64_t kModifyMemberSilence = 0x4;
inline constexpr uint64_t kModifyMemberNameCard = 0x8;

struct ModifyGroupMemberInfoOption {
  std::string groupId;
  std::string member;
  uint64_t flags = 0;
  uint32_t msgFlag = 0;
  uint32_t role = 0;
  uint32_t silenceTime = 0;
  std::string nameCard;
  std::map<std::string, std::string> customInfo;  // always sent

  bool operator==(const ModifyGroupMemberInfoOption&) const = default;
};

}  // namespace imcore
