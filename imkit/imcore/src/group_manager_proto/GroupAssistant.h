// GroupAssistant: the signed-in user's local group cache (the account's
// groups and their members), owned by the user object.
//
// Only its settings are here yet; the group sync joins it with the group
// subsystem. Until then the cache holds no group.
#pragma once

#include <mutex>
#include <string>

#include "imkit/imcore/src/GroupAssistantConfig.h"

namespace imcore {

class GroupAssistant {
 public:
  explicit GroupAssistant(std::string identifier) : identifier_(std::move(identifier)) {}
  virtual ~GroupAssistant() = default;
  GroupAssistant(const GroupAssistant&) = delete;
  GroupAssistant& operator=(const GroupAssistant&) = delete;

  // The settings; `enable` is the local group storage switch.
  GroupAssistantConfig GetConfig();
  void SetConfig(const GroupAssistantConfig& config);
  // Whether the local cache holds the group.
  virtual bool HasGroup(const std::string& groupId);

  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
  std::mutex mutex_;
  GroupAssistantConfig config_;
};

}  // namespace imcore
