// GroupInfoCache: the in-memory half of a user's group cache, owned by the
// user's GroupAssistant (and shared with the jobs it posts): group id →
// cached group, in byte-wise id order, under one plain mutex that every
// operation holds for its whole run. LoadFromStore fills it from the
// user's message store; everything handed out is a copy.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "imkit/imcore/src/GroupCacheInfo.h"

namespace imcore {

class IGroupNotifyCallback;

inline constexpr int kErrLoadGroupInfo = 6162;
inline constexpr const char* kTextLoadGroupInfoFailed = "load groupinfo failed";

class GroupInfoCache {
 public:
  explicit GroupInfoCache(std::string identifier) : identifier_(std::move(identifier)) {}
  GroupInfoCache(const GroupInfoCache&) = delete;
  GroupInfoCache& operator=(const GroupInfoCache&) = delete;

  // Inserts a copy under the record's group id, replacing an entry there.
  void Put(const GroupCacheInfo& info);
  void PutAll(const std::vector<GroupCacheInfo>& infos);
  void Remove(const std::string& groupId);
  void RemoveAll(const std::vector<std::string>& groupIds);
  // Reads every stored group of the user into the cache (an id already
  // cached keeps its entry); the callback, when there is one, hears success
  // or 6162 "load groupinfo failed" after the lock is released.
  bool LoadFromStore(IGroupNotifyCallback* cb);
  bool Has(const std::string& groupId);
  // A copy of the entry; none when absent.
  std::optional<GroupCacheInfo> Get(const std::string& groupId);
  // Every entry, copied, in group id order.
  std::vector<GroupCacheInfo> GetAll();
  // Changes the entry under the lock and answers a copy of the result;
  // none (and no change) when absent.
  std::optional<GroupCacheInfo> Update(const std::string& groupId,
                                       const std::function<void(GroupCacheInfo&)>& change);

  const std::string& identifier() const { return identifier_; }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<GroupCacheInfo>> groups_;
  std::string identifier_;
};

}  // namespace imcore
