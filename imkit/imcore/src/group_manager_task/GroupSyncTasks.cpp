/*
 * Three step-driven tasks fill and update the group cache and the message store. The sync compares
 * the joined-group list with the cache, removes what has left the list, and fetches details in
 * parallel batches for what is new or outdated; the add task fetches details and own membership of
 * one group side by side. Both combine the two sources through CacheRecordOf and write the cache
 * first, then the store. Child tasks are held by raw pointer and deleted with their parent.
 */
#include "imkit/imcore/src/group_manager_task/GroupSyncTasks.h"

#include <unordered_set>
#include <utility>

#include "imkit/imcore/src/IGroupAssistantCallback.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/group_assistant/GroupInfoCache.h"
#include "imkit/imcore/src/group_manager_task/GroupInfoTasks.h"
#include "imkit/imcore/src/group_manager_task/GroupTaskReply.h"
#include "imkit/imcore/src/group_manager_task/StepTasks.h"

namespace imcore {

namespace group_sync_tasks {

void DeleteChildren(std::vector<Task*>& children) {
  for (Task* child : children) delete child;
  children.clear();
}

// The cache record of a group: its details, then the user's own part.
GroupCacheInfo CacheRecordOf(GroupDetailInfo detail, uint32_t joinTime, uint32_t role,
                             uint32_t unread, uint32_t recvOpt) {
  // The details fill the GroupDetailInfo base part of the record. They are taken by value: the add
  // task moves them in, while the sync passes a copy and keeps its list.
  GroupCacheInfo record;
  static_cast<GroupDetailInfo&>(record) = std::move(detail);
  record.joinTime = joinTime;
  record.role = role;
  record.unReadMessageNum = unread;
  record.recvOpt = recvOpt;
  return record;
}

}  // namespace group_sync_tasks

// --- init ---

GroupInitTask::GroupInitTask(std::string owner)
    : IMCoreTask(std::move(owner)), alive_(std::make_shared<std::atomic<bool>>(true)) {}

GroupInitTask::~GroupInitTask() { alive_->store(false); }

int GroupInitTask::run() {
  if (step == 0) {
    // Both answers resume the chain on the "Task" queue, whatever thread
    // the assistant answers on; an error counts as done.
    const std::string owner = identifier;
    // The identifier and the flag are captured by copy, because the assistant may answer after
    // this task is destroyed, when its members can no longer be read.
    auto resume = [this, owner, alive = alive_] {
      UserOf(owner)->PostTask([this, alive] {
        // `this` may be dangling at this point, so the shared flag is tested before any member is
        // touched.
        if (!alive->load()) return;
        // Must precede RunTop: with `done` still false, run() would only return kTaskWaiting
        // again.
        done = true;
        RunTop(Top());
      });
    };
    auto* answer = new GroupAssisNotifyCallback();
    answer->on_success = resume;
    answer->on_error = [resume](int, const std::string&) { resume(); };
    // Set before Init, so that an answer arriving during that call already finds the task in its
    // waiting step; the check of `done` afterwards covers the same case.
    step = kGroupInitStepWait;
    UserOf(identifier)->GetGroupAssistant()->Init(answer);
    if (done) return Finish();
    return kTaskWaiting;
  }
  if (step == kGroupInitStepWait && !done) return kTaskWaiting;
  return Finish();
}

// --- sync ---

GroupSyncTask::GroupSyncTask(std::string owner) : IMCoreTask(owner), list_task(owner) {}

GroupSyncTask::~GroupSyncTask() { group_sync_tasks::DeleteChildren(children); }

int GroupSyncTask::Report(int code, const std::string& text) {
  PostGroupTaskError(callback, code, text);
  return Fail(code, text);
}

void GroupSyncTask::fillinCacheInfo() {
  IMCORE_LOGI("group sync final size: %d", static_cast<int>(details.size()));
  // A detail whose group is not in the list produces no record. Unread count, role, join time and
  // receive option come from the list entry, not from the detail.
  for (const GroupDetailInfo& detail : details) {
    for (const GroupListItem& listed : list_task.groups) {
      if (listed.group != detail.group) continue;
      const GroupSelfInfo& self = listed.self_info;
      records.push_back(group_sync_tasks::CacheRecordOf(detail, self.join_time, self.role,
                                                        self.unread_msg_num, self.recv_opt));
    }
  }
}

int GroupSyncTask::run() {
  if (step == 0) {
    if (!UserOf(identifier)->GetGroupAssistant()->GetConfig().enable) {
      return Report(kErrGroupStorageNotEnabled, kTextGroupStorageOff);
    }
    list_task.basic_only = false;
    list_task.parent = this;
    step = kGroupSyncStepList;
  }
  if (step == kGroupSyncStepList) {
    if (!list_task.call()) return kTaskWaiting;
    // A failed list changes nothing and is not reported.
    if (list_task.error_code != 0) return Fail(list_task.error_code, list_task.error_text);
    IMCORE_LOGI("group sync begin...");
    std::shared_ptr<UserImp> user = UserOf(identifier);
    // Kept in a member because the details step, usually a later run(), writes through it.
    cache = user->GetGroupAssistant()->cache();
    if (cache == nullptr) return Report(kErrGroupCacheMissing, kTextGroupCacheMissing);
    std::unordered_set<std::string> listed;
    for (const GroupListItem& item : list_task.groups) listed.insert(item.group);
    std::vector<std::string> gone;
    for (const GroupCacheInfo& cached : cache->GetAll()) {
      if (listed.count(cached.group) == 0) gone.push_back(cached.group);
    }
    // With A, B, C cached and B, C, D listed, A is removed from store and cache. This happens
    // before any details are requested, so it stands whatever becomes of the batches.
    if (!gone.empty()) {
      GetMsgStore(user->GetMsgManager())->DeleteGroupInfos(gone);
      cache->RemoveAll(gone);
    }
    ids_to_sync.clear();
    for (const GroupListItem& item : list_task.groups) {
      const std::optional<GroupCacheInfo> cached = cache->Get(item.group);
      // The comparison is strict: cached 7 against listed 9 is fetched, 7 against 7 is not. A
      // group that is skipped keeps its whole cached record, the user's own part included.
      if (!cached || cached->infoSeq < item.infoSeq) ids_to_sync.push_back(item.group);
    }
    IMCORE_LOGI("group sync, need to sync groups count: %d", static_cast<int>(ids_to_sync.size()));
    // For 120 ids the batches are 0-49, 50-99 and 100-119; the min keeps the last one inside the
    // vector. With no ids there are no children, and the step below completes at once.
    for (size_t first = 0; first < ids_to_sync.size(); first += kGroupSyncBatch) {
      const size_t last = std::min(ids_to_sync.size(), first + kGroupSyncBatch);
      auto* child = new GroupGetGroupInfoTask(identifier);
      child->group_ids.assign(ids_to_sync.begin() + static_cast<std::ptrdiff_t>(first),
                              ids_to_sync.begin() + static_cast<std::ptrdiff_t>(last));
      child->copy_to_parent = true;
      // The batches share this vector by pointer, which holds because the destructor deletes the
      // children before the members go.
      child->collector = &details;
      children.push_back(child);
    }
    for (Task* child : children) child->parent = this;
    step = kGroupSyncStepDetails;
  }
  if (step != kGroupSyncStepDetails) return Finish();
  // A failed batch adds nothing to the details.
  if (!StepTasks(children)) return kTaskWaiting;
  fillinCacheInfo();
  // A group missing from `records` keeps its old cached state, so the comparison of infoSeq
  // selects it again in the next sync.
  cache->PutAll(records);
  GetMsgStore(UserOf(identifier)->GetMsgManager())->WriteGroupInfos(records);
  IMCORE_LOGI("group sync end...");
  if (std::shared_ptr<IGroupNotifyCallback> cb = std::exchange(callback, nullptr)) {
    CallOnMainThread([cb] { cb->OnSuccess(); });
  }
  return Finish();
}

// --- one group added ---

GroupOnGroupAddTask::GroupOnGroupAddTask(std::string owner) : IMCoreTask(std::move(owner)) {}

GroupOnGroupAddTask::~GroupOnGroupAddTask() { group_sync_tasks::DeleteChildren(children); }

int GroupOnGroupAddTask::run() {
  if (step == 0) {
    IMCORE_LOGI("begin sync group %s from server", group_id.c_str());
    self_info_task = new GroupGetSelfInfoTask(identifier);
    self_info_task->group_id = group_id;
    self_info_task->use_settings = false;
    group_info_task = new GroupGetGroupInfoTask(identifier);
    group_info_task->group_ids = {group_id};
    children = {self_info_task, group_info_task};
    for (Task* child : children) child->parent = this;
    step = kGroupAddStepDetails;
  }
  if (step != kGroupAddStepDetails) return Finish();
  if (!StepTasks(children)) return kTaskWaiting;
  const std::vector<MemberInfo>& self = self_info_task->result;
  std::vector<GroupDetailInfo>& groups = group_info_task->results;
  // Empty results are the failure test here. The failure is logged, the listener hears nothing,
  // and the task still ends through Finish().
  if (self.empty() || groups.empty()) {
    IMCORE_LOGE("get groupinfo(%d) or get selfinfo(%d) from server failed", static_cast<int>(groups.size()),
                static_cast<int>(self.size()));
    return Finish();
  }
  GroupDetailInfo detail;
  detail = std::move(groups.front());
  // The unread count starts at 0, and the member's msgFlag supplies recvOpt.
  records.push_back(group_sync_tasks::CacheRecordOf(std::move(detail), self.front().joinTime,
                                                    self.front().role, 0, self.front().msgFlag));
  std::shared_ptr<UserImp> user = UserOf(identifier);
  cache = user->GetGroupAssistant()->cache();
  if (cache == nullptr) return Finish();
  cache->PutAll(records);
  GetMsgStore(user->GetMsgManager())->WriteGroupInfos(records);
  // Called directly from run(), not through CallOnMainThread, and only after cache and store have
  // been given the record.
  if (listener) listener->OnGroupAdd(records.front());
  IMCORE_LOGI("end sync group %s from server", group_id.c_str());
  return Finish();
}

}  // namespace imcore
