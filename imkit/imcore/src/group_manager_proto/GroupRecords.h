// The group service's result records as the group manager hands them to
// its callbacks: a member (MemberInfo), the outcome of a member operation
// (MemberResult), one page of a paged member read (GroupMemberInfoPage),
// and the page and entries of the join applications and invitations
// (GroupPendencyMeta, GroupPendencyItem). Plain values, copied freely.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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
  std::string handledMsg;
  std::string auth;            // bytes
  std::string selfIdentifier;  // the receiving user
};

}  // namespace imcore
