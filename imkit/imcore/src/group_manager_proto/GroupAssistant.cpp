/*
 * Stores and returns the settings as whole copies under one mutex, and answers that no group is
 * held.
 */
#include "imkit/imcore/src/group_manager_proto/GroupAssistant.h"

namespace imcore {

GroupAssistantConfig GroupAssistant::GetConfig() {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_;
}

void GroupAssistant::SetConfig(const GroupAssistantConfig& config) {
  std::lock_guard<std::mutex> lock(mutex_);
  config_ = config;
}

bool GroupAssistant::HasGroup(const std::string&) { return false; }

}  // namespace imcore
