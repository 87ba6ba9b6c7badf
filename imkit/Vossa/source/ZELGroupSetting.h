// ZELGroupSetting: what the group cache keeps of each group and member: the
// information flag bits and the custom tags of groups and of members.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZELGroupSetting {
  uint64_t groupFlags = 0;
  std::vector<std::string> groupCustom;
  uint64_t memberFlags = 0;
  std::vector<std::string> memberCustom;
};
