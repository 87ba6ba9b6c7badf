#include "imkit/imcore/src/group_assistant/GroupAssistant.h"

#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/msg/GroupTipsElem.h"

namespace imcore {

GroupAssistantConfig GroupAssistant::GetConfig() {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_;
}

void GroupAssistant::SetConfig(const GroupAssistantConfig& config) {
  std::lock_guard<std::mutex> lock(mutex_);
  config_ = config;
}

bool GroupAssistant::HasGroup(const std::string& /*groupId*/) { return false; }

void GroupAssistant::OnGroupAdd(const std::string& groupId) {
  IMCORE_LOGD("group cache not loaded, group %s not added", groupId.c_str());
}

void GroupAssistant::OnGroupReport(const std::string& groupId, uint32_t reportType) {
  IMCORE_LOGD("group cache not loaded, report %u of group %s ignored", reportType,
              groupId.c_str());
}

void GroupAssistant::OnGroupTips(const std::string& groupId, const GroupTipsElem& tips) {
  IMCORE_LOGD("group cache not loaded, tips %d of group %s ignored", tips.type, groupId.c_str());
}

}  // namespace imcore
