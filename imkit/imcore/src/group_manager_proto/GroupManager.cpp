#include "imkit/imcore/src/group_manager_proto/GroupManager.h"

#include <utility>

#include "imkit/imcore/src/CoreErrors.h"

namespace imcore {

GroupManager::GroupManager(std::string identifier) : identifier_(std::move(identifier)) {}

GroupManager::~GroupManager() = default;

bool GroupManager::GetMsgSeq(const std::string& /*groupId*/, SuccessFn /*onSuccess*/,
                             FailureFn onFailure) {
  if (onFailure) onFailure(kErrNotLoggedIn, kTextSdkNotLogin);
  return true;
}

}  // namespace imcore
