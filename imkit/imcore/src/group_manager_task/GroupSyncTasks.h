// The group cache's sync tasks: GroupInitTask loads the cache from the
// store (the group assistant's Init), GroupSyncTask brings cache and store
// in step with the joined-group list after sign-in, GroupOnGroupAddTask
// fetches one group the user has just been found in. The login cache sync
// runs the first two as children when group storage is on; the group
// assistant posts the third. Every step runs on the user's "Task" queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imkit/imcore/src/GroupCacheInfo.h"
#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/group_manager_task/GetGroupListTask.h"

namespace imcore {

class GroupGetGroupInfoTask;
class GroupGetSelfInfoTask;
class GroupInfoCache;
class IGroupAssistantCallback;
class IGroupNotifyCallback;

inline constexpr uint16_t kGroupInitStepWait = 788;
inline constexpr uint16_t kGroupSyncStepList = 817;
inline constexpr uint16_t kGroupSyncStepDetails = 876;
inline constexpr uint16_t kGroupAddStepDetails = 1030;
inline constexpr int kErrGroupStorageNotEnabled = 6161;
inline constexpr int kErrGroupCacheMissing = -1;
inline constexpr const char* kTextGroupCacheMissing = "group cache not exist";
// At most this many groups per detail request of a sync.
inline constexpr size_t kGroupSyncBatch = 50;

// Runs the group assistant's Init and waits for its answer; never fails
// (a failed load is the sync's to repair).
class GroupInitTask : public IMCoreTask {
 public:
  explicit GroupInitTask(std::string owner);
  ~GroupInitTask() override;
  int run() override;

 private:
  // Cleared when the task is destroyed, so that a late answer finds
  // nothing to resume.
  std::shared_ptr<std::atomic<bool>> alive_;
};

class GroupSyncTask : public IMCoreTask {
 public:
  explicit GroupSyncTask(std::string owner);
  ~GroupSyncTask() override;
  int run() override;

  // Joins the fetched details with the listed groups' own membership into
  // `records`.
  void fillinCacheInfo();

  // May be null (the login sync sets none); held until reported.
  std::shared_ptr<IGroupNotifyCallback> callback;
  std::vector<GroupDetailInfo> details;
  std::vector<GroupCacheInfo> records;
  GetGroupListTask list_task;
  // The detail requests, owned; deleted with the task.
  std::vector<Task*> children;
  std::vector<std::string> ids_to_sync;
  std::shared_ptr<GroupInfoCache> cache;

 private:
  int Report(int code, const std::string& text);
};

class GroupOnGroupAddTask : public IMCoreTask {
 public:
  explicit GroupOnGroupAddTask(std::string owner);
  ~GroupOnGroupAddTask() override;
  int run() override;

  std::string group_id;
  // The assistant's listener when the task was made; may be empty.
  std::shared_ptr<IGroupAssistantCallback> listener;
  std::vector<GroupCacheInfo> records;
  GroupGetSelfInfoTask* self_info_task = nullptr;    // a view into `children`
  GroupGetGroupInfoTask* group_info_task = nullptr;  // a view into `children`
  std::shared_ptr<GroupInfoCache> cache;
  std::vector<Task*> children;
};

}  // namespace imcore
