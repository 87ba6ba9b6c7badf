#include "imkit/imcore/src/group_manager_proto/GroupManager.h"

#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/group_manager_proto/GroupCallbacks.h"

namespace imcore {

GroupManager::GroupManager(std::string identifier) : identifier_(std::move(identifier)) {}

GroupManager::~GroupManager() = default;

bool GroupManager::GetMsgSeq(const std::string& /*groupId*/, SuccessFn /*onSuccess*/,
                             FailureFn onFailure) {
  if (onFailure) onFailure(kErrNotLoggedIn, kTextSdkNotLogin);
  return true;
}

// The group service's answer commands come with the group manager; until
// then no answer reaches the server.
void GroupManager::HandleJoinRequest(const std::string&, const std::string&, const std::string&,
                                     const std::string&, uint32_t, uint64_t, const std::string&,
                                     IGroupNotifyCallback* callback) {
  if (callback != nullptr) callback->OnError(kErrNotLoggedIn, kTextSdkNotLogin);
}

void GroupManager::HandleInviteRequest(const std::string&, const std::string&, const std::string&,
                                       const std::string&, uint32_t, uint64_t,
                                       const std::string&, IGroupNotifyCallback* callback) {
  if (callback != nullptr) callback->OnError(kErrNotLoggedIn, kTextSdkNotLogin);
}

}  // namespace imcore
