// GroupListItem: one joined group as the group list reports it; the login
// sync hands the list to the message manager to merge group sequences.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/imcore/src/group_assistant/GroupSelfInfo.h"

namespace imcore {

struct GroupListItem {
  std::string group;
  std::string groupName;
  uint32_t infoSeq = 0;
  uint32_t latestMsgSeq = 0;
  uint32_t readSeq = 0;
  uint32_t recvOpt = 0;
  std::string groupType;
  std::string faceURL;
  GroupSelfInfo self_info;
};

}  // namespace imcore
