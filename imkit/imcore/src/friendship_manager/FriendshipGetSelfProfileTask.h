// FriendshipGetSelfProfileTask: the task that fetches the signed-in
// account's own profile after sign-in (one of the cache sync's children).
//
// The profile request joins it with the friendship subsystem; until then
// the task finishes at its first step with 6014 "sdk not login", as a task
// that cannot reach the friendship service.
#pragma once

#include <string>

#include "imkit/imcore/src/Task.h"

namespace imcore {

class FriendshipGetSelfProfileTask : public IMCoreTask {
 public:
  explicit FriendshipGetSelfProfileTask(std::string owner) : IMCoreTask(std::move(owner)) {}
  int run() override;
};

}  // namespace imcore
