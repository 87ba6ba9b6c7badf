// GroupAssistantConfig: the group-cache part of a user's configuration,
// handed to the user's initialisation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imcore {

class IGroupAssistantCallback;

struct GroupAssistantConfig {
  bool enable = false;
  uint64_t member_flags = 0xffffffffu;
  std::vector<std::string> member_custom;
  uint64_t group_flags = 0xffffffffu;
  std::vector<std::string> group_custom;
  IGroupAssistantCallback* listener = nullptr;
};

}  // namespace imcore
