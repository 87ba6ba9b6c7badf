// IGroupAssistantCallback: the group cache's listener, implemented by the
// public layer and handed over in a user's GroupAssistantConfig. The group
// cache calls it from its own queues as its sync finds changes; the base
// operations ignore the event.
#pragma once

#include <string>
#include <vector>

#include "imkit/imcore/src/GroupCacheInfo.h"
#include "imkit/imcore/src/group_manager_proto/GroupRecords.h"

namespace imcore {

class IGroupAssistantCallback {
 public:
  virtual ~IGroupAssistantCallback() = default;
  virtual void OnMemberJoin(const std::string& groupId, const std::vector<MemberInfo>& members) {
    (void)groupId, (void)members;
  }
  virtual void OnMemberQuit(const std::string& groupId, const std::vector<std::string>& members) {
    (void)groupId, (void)members;
  }
  virtual void OnMemberUpdate(const std::string& groupId, const std::vector<MemberInfo>& members) {
    (void)groupId, (void)members;
  }
  virtual void OnGroupAdd(const GroupCacheInfo& info) { (void)info; }
  virtual void OnGroupDelete(const std::string& groupId) { (void)groupId; }
  virtual void OnGroupUpdate(const GroupCacheInfo& info) { (void)info; }
};

}  // namespace imcore
