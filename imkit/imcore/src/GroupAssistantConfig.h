// GroupAssistantConfig: the group-cache part of a user's configuration,
// handed to the user's initialisation.
#pragma once

#include <cstdint>
#include <memory>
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
  // Owned with the configuration, then by the user's group cache.
  std::shared_ptr<IGroupAssistantCallback> listener;
};

}  // namespace imcore
