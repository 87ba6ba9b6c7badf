#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"

#include <type_traits>
#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/NotLoggedInAnswer.h"
#include "imkit/imcore/src/friendship_manager/FriendshipFrame.h"
#include "imkit/imcore/src/friendship_manager_task/FriendGroupTasks.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"

namespace imcore {

namespace {

// The entry that a profile names: same non-zero tiny id or same non-empty
// identifier.
bool SameFriend(const FriendProfile& entry, const FriendProfile& profile) {
  return (profile.tinyId != 0 && profile.tinyId == entry.tinyId) ||
         (!profile.identifier.empty() && profile.identifier == entry.identifier);
}

// Starts a friend-group task; one that the user's queue does not take
// (signed out) is gone already and its callback hears 6014.
template <class Callback>
bool StartFriendGroupTask(Task* task, const char* operation, Callback* cb) {
  if (!task->Post()) AnswerNotLoggedIn(operation, cb);
  return true;
}

}  // namespace

FriendshipProxy* FriendshipManager::EnabledProxy() const {
  FriendshipProxy* proxy = IMCoreCtx::GetInstance().GetUserImp(identifier_)->GetFriendShipPrxy();
  return proxy != nullptr && proxy->IsEnabled() ? proxy : nullptr;
}

FriendshipManager::FriendshipManager(std::string identifier) : identifier_(std::move(identifier)) {}

FriendshipManager::~FriendshipManager() = default;

void FriendshipManager::SetListStale() { list_stale_.store(1); }

void FriendshipManager::ClearCache() {
  friend_list_.clear();
  list_timestamp_ = 0;
  list_info_seq_ = 0;
  list_stale_.store(1);
}

bool FriendshipManager::MergeIntoFriendList(const FriendProfile& profile) {
  for (FriendProfile& entry : friend_list_) {
    if (!SameFriend(entry, profile)) continue;
    if (profile.tinyId != 0) entry.tinyId = profile.tinyId;
    if (!profile.identifier.empty()) entry.identifier = profile.identifier;
    if (!profile.nickname.empty()) entry.nickname = profile.nickname;
    if (!profile.faceURL.empty()) entry.faceURL = profile.faceURL;
    return true;
  }
  friend_list_.push_back(profile);
  return true;
}

bool FriendshipManager::RemoveFromFriendList(const FriendProfile& profile) {
  for (auto it = friend_list_.begin(); it != friend_list_.end(); ++it) {
    if (!SameFriend(*it, profile)) continue;
    friend_list_.erase(it);
    break;
  }
  return true;
}

bool FriendshipManager::CreateFriendGroup(const Ids& names, const Ids& users,
                                          IFriendshipActionCallback* cb) {
  if (cb == nullptr) {
    IMCORE_LOGE("callback is null !!!");
    return false;
  }
  if (names.empty()) return false;
  if (FriendshipProxy* proxy = EnabledProxy()) cb = proxy->GetCreateFriendGroupCB(names, users, cb);
  auto* task = new CreateFriendGroupTask(identifier_);
  task->group_names = names;
  task->identifiers = users;
  task->callback = cb;
  return StartFriendGroupTask(task, "CreateFriendGroup", cb);
}

bool FriendshipManager::DeleteFriendGroup(const Ids& names, IFriendshipCallback* cb) {
  if (cb == nullptr) {
    IMCORE_LOGE("callback is null !!!");
    return false;
  }
  if (names.empty()) return false;
  if (FriendshipProxy* proxy = EnabledProxy()) cb = proxy->GetDeleteFriendGroup(names, cb);
  auto* task = new DeleteFriendGroupTask(identifier_);
  task->group_names = names;
  task->callback = cb;
  return StartFriendGroupTask(task, "DeleteFriendGroup", cb);
}

bool FriendshipManager::GetFriendGroup(const Ids& names, bool withFriends,
                                       IFriendGroupCallback* cb) {
  if (cb == nullptr) {
    IMCORE_LOGE("callback is null !!!");
    return false;
  }
  auto* task = new GetFriendGroupTask(identifier_);
  task->group_names = names;
  task->need_friend_type = withFriends ? kNeedFriendTypeYes : kNeedFriendTypeNo;
  task->callback = cb;
  return StartFriendGroupTask(task, "GetFriendGroup", cb);
}

bool FriendshipManager::UpdateFriendGroup(const Ids& updateTypes, const std::string& name,
                                          const std::string& newName, const Ids& users,
                                          IFriendshipActionCallback* cb) {
  if (cb == nullptr) {
    IMCORE_LOGE("callback is null !!!");
    return false;
  }
  auto* task = new UpdateFriendGroupTask(identifier_);
  task->update_types = updateTypes;
  task->group_name = name;
  task->new_group_name = newName;
  task->identifiers = users;
  task->callback = cb;
  return StartFriendGroupTask(task, "UpdateFriendGroup", cb);
}

bool FriendshipManager::AddFriendsToFriendGroup(const std::string& name, const Ids& users,
                                                IFriendshipActionCallback* cb) {
  // A null callback is refused (and logged) by UpdateFriendGroup.
  FriendshipProxy* proxy = cb == nullptr ? nullptr : EnabledProxy();
  if (proxy != nullptr) cb = proxy->GetAddFriend2GroupCB(name, users, cb);
  return UpdateFriendGroup({kUpdateTypeAdd}, name, "", users, cb);
}

bool FriendshipManager::DelFriendsFromFriendGroup(const std::string& name, const Ids& users,
                                                  IFriendshipActionCallback* cb) {
  // A null callback is refused (and logged) by UpdateFriendGroup.
  FriendshipProxy* proxy = cb == nullptr ? nullptr : EnabledProxy();
  if (proxy != nullptr) {
    cb = proxy->GetDelFriendsFromGroupCB(name, users, cb);
  }
  return UpdateFriendGroup({kUpdateTypeDelete}, name, "", users, cb);
}

bool FriendshipManager::RenameFriendGroup(const std::string& oldName, const std::string& newName,
                                          IFriendshipActionCallback* cb) {
  // A null callback is refused (and logged) by UpdateFriendGroup.
  FriendshipProxy* proxy = cb == nullptr ? nullptr : EnabledProxy();
  if (proxy != nullptr) {
    cb = proxy->GetModifyFriendGroupName(oldName, newName, cb);
  }
  return UpdateFriendGroup({}, oldName, newName, {}, cb);
}

}  // namespace imcore
