// GroupTipsElem: the record of one group event as the core hands it to the
// public layer's group listeners and to the group assistant: who acted,
// on which group, whom it concerned, which group fields changed and the
// member records that came with it. Copied by value.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/group_manager_proto/NewGroupMemberInfo.h"
#include "imkit/imcore/src/msg/Elem.h"

namespace imcore {

struct GroupTipsElem {
  int32_t type = 0;
  std::string opUser;
  std::string groupName;
  std::string group;
  uint32_t time = 0;
  std::vector<std::string> userList;
  std::vector<GroupTipsElem_GroupInfo> groupChangeList;
  std::vector<GroupTipsElem_MemberInfo> memberChangeList;
  FriendProfile opUserInfo;
  NewGroupMemberInfo opGroupMemberInfo;
  std::map<std::string, FriendProfile> changedUserInfo;
  std::map<std::string, NewGroupMemberInfo> changedGroupMemberInfo;

  bool operator==(const GroupTipsElem&) const = default;
};

}  // namespace imcore
