// GetGroupListTask: asks the group service for the groups the signed-in
// user belongs to, reports the list and keeps the local group
// conversations in line with it. The login sync runs it as a child beside
// the offline message sync and merges the groups' message sequences from
// `groups`.
//
// The group requests join it with the group subsystem; until then it ends
// at its first step with 6014 "sdk not login", as a task that cannot reach
// the group service, and reports that to its callback when it has one.
#pragma once

#include <string>
#include <vector>

#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/group_manager_proto/GroupCallbacks.h"
#include "imkit/imcore/src/group_manager_task/GroupListItem.h"

namespace imcore {

class GetGroupListTask : public IMCoreTask {
 public:
  explicit GetGroupListTask(std::string owner) : IMCoreTask(std::move(owner)) {}
  int run() override;

  // True asks only for the fields every caller needs.
  bool basic_only = true;
  // Told on the main thread; may be null; not owned.
  IGroupListCallback* callback = nullptr;
  // The joined groups, in reply order.
  std::vector<GroupListItem> groups;
};

}  // namespace imcore
