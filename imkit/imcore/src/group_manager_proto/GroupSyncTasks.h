// GroupInitTask and GroupSyncTask: the two steps of the local group cache's
// sync after sign-in (initial load of the account's groups, then the
// incremental sync).
//
// The group requests join them with the group subsystem; until then each
// finishes at its first step with 6014 "sdk not login", as a task that
// cannot reach the group service.
#pragma once

#include <string>

#include "imkit/imcore/src/Task.h"

namespace imcore {

class GroupInitTask : public IMCoreTask {
 public:
  explicit GroupInitTask(std::string owner) : IMCoreTask(std::move(owner)) {}
  int run() override;
};

class GroupSyncTask : public IMCoreTask {
 public:
  explicit GroupSyncTask(std::string owner) : IMCoreTask(std::move(owner)) {}
  int run() override;
};

}  // namespace imcore
