// NewGroupMemberInfo: the member record of group creation and of group
// events: who the member is, the role, a second number the server carries
// with it, the name card and the member's custom fields.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace imcore {

struct NewGroupMemberInfo {
  std::string identifier;
  int32_t role = 0;
  int32_t extra = 0;  // the number of the sender's member record in a group message head
  std::string nameCard;
  std::map<std::string, std::string> customInfo;  // key -> value bytes

  bool operator==(const NewGroupMemberInfo&) const = default;
};

}  // namespace imcore
