// CacheSyncTask: fills the user's local caches after a sign-in (friend
// cache, local group cache, own profile) with three children run side by
// side, and then calls the sign-in callback's success on the main thread.
// Without a callback it is the public layer's cache refresh.
//
// A child that never answers would keep the sign-in waiting for ever: a
// one-shot timer of the user ends the wait after kCacheSyncTimeoutSeconds,
// and the sync then finishes as if every child had. A sync dropped before
// it finished (its identifier is not signed in) answers the callback with
// 6014 "ERR_SDK_NOT_LOGGED_IN" instead of vanishing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imkit/imcore/src/Task.h"

namespace imcore {

class FriendshipGetSelfProfileTask;
class GroupInitTask;
class GroupSyncTask;
class IInit;

inline constexpr uint64_t kCacheSyncTimeoutSeconds = 120;
inline constexpr uint16_t kCacheSyncWaitStep = 71;
inline constexpr uint16_t kFriendProxyWaitStep = 32;
inline constexpr uint16_t kGroupInitStep = 51;
inline constexpr uint16_t kGroupSyncStep = 52;

// The friend cache's part: a full load the first time, else an
// incremental sync that it does not wait for.
class FriendProxySyncTask : public IMCoreTask {
 public:
  explicit FriendProxySyncTask(std::string owner);
  ~FriendProxySyncTask() override;
  int run() override;

 private:
  // Cleared when the task is destroyed, so that a late answer of the cache
  // finds nothing to resume.
  std::shared_ptr<std::atomic<bool>> alive_;
};

// The local group cache's part: the initial load, then the sync.
class GroupAssistantSyncTask : public IMCoreTask {
 public:
  explicit GroupAssistantSyncTask(std::string owner);
  ~GroupAssistantSyncTask() override;
  int run() override;

 private:
  std::unique_ptr<GroupInitTask> init_;
  std::unique_ptr<GroupSyncTask> sync_;
};

class CacheSyncTask : public IMCoreTask {
 public:
  // `init` may be null; the task shares it until it is told.
  CacheSyncTask(std::string owner, std::shared_ptr<IInit> init);
  ~CacheSyncTask() override;
  int run() override;

 private:
  void StartTimeout();

  std::shared_ptr<IInit> init_;
  std::unique_ptr<FriendProxySyncTask> friend_task_;
  std::unique_ptr<GroupAssistantSyncTask> group_task_;
  std::unique_ptr<FriendshipGetSelfProfileTask> profile_task_;
  std::vector<Task*> tasks_;
  std::shared_ptr<std::atomic<bool>> alive_;
  bool timed_out_ = false;
};

}  // namespace imcore
