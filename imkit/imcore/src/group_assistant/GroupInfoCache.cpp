/*
 * Keeps one user's groups as shared records in an ordered map. Put and Update hold the mutex for
 * one record, while PutAll and RemoveAll take it again for each element, so a reader on another
 * thread can see a batch partly applied. LoadFromStore hands the map itself to the message store
 * to fill.
 */
#include "imkit/imcore/src/group_assistant/GroupInfoCache.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_manager_proto/GroupCallbacks.h"

namespace imcore {

void GroupInfoCache::Put(const GroupCacheInfo& info) {
  std::lock_guard<std::mutex> lock(mutex_);
  groups_[info.group] = std::make_shared<GroupCacheInfo>(info);
}

void GroupInfoCache::PutAll(const std::vector<GroupCacheInfo>& infos) {
  for (const GroupCacheInfo& info : infos) Put(info);
}

void GroupInfoCache::Remove(const std::string& groupId) {
  std::lock_guard<std::mutex> lock(mutex_);
  groups_.erase(groupId);
}

void GroupInfoCache::RemoveAll(const std::vector<std::string>& groupIds) {
  for (const std::string& id : groupIds) Remove(id);
}

bool GroupInfoCache::LoadFromStore(IGroupNotifyCallback* cb) {
  bool read = false;
  {
    // Held across the store read because the store writes straight into groups_.
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<UserImp> user = UserOf(identifier_);
    std::shared_ptr<MsgStore> store = GetMsgStore(user->GetMsgManager());
    // Parsed blobs go straight in; an id already cached keeps its entry.
    read = store->ReadGroupInfosAll(groups_);
  }
  // Called outside the lock: the mutex is not recursive, so a callback that used Has or Get would
  // otherwise deadlock.
  if (cb != nullptr) {
    if (read) {
      cb->OnSuccess();
    } else {
      cb->OnError(kErrLoadGroupInfo, kTextLoadGroupInfoFailed);
    }
  }
  return read;
}

bool GroupInfoCache::Has(const std::string& groupId) {
  std::lock_guard<std::mutex> lock(mutex_);
  return groups_.count(groupId) != 0;
}

std::optional<GroupCacheInfo> GroupInfoCache::Get(const std::string& groupId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = groups_.find(groupId);
  // A null record counts as absent, as in GetAll and Update.
  if (found == groups_.end() || !found->second) return std::nullopt;
  return *found->second;
}

std::vector<GroupCacheInfo> GroupInfoCache::GetAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<GroupCacheInfo> all;
  all.reserve(groups_.size());
  for (const auto& [id, entry] : groups_) {
    if (entry) all.push_back(*entry);
  }
  return all;
}

std::optional<GroupCacheInfo> GroupInfoCache::Update(
    const std::string& groupId, const std::function<void(GroupCacheInfo&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = groups_.find(groupId);
  if (found == groups_.end() || !found->second) return std::nullopt;
  // Runs under the mutex, so `change` must not call this cache; altering the record's group id
  // would not move its map key.
  change(*found->second);
  return *found->second;
}

}  // namespace imcore
