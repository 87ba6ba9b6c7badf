/*
 * Turns each group request into a heap-allocated task for the manager's identifier, fills in its
 * fields and callback, and posts it. The methods return nothing, so a caller learns the outcome
 * through the callback alone. PostOrRefuse is the common last step and covers the case where the
 * queue does not take the task. The calls share no state here beyond the identifier.
 */
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"

#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/group_manager_task/CreateGroupTask.h"
#include "imkit/imcore/src/group_manager_task/GetGroupListTask.h"
#include "imkit/imcore/src/group_manager_task/GroupInfoTasks.h"
#include "imkit/imcore/src/group_manager_task/GroupSearchTasks.h"

namespace imcore {

namespace group_tasks {

// Posts a task; when the user's queue refuses it (nobody signed in as the
// identifier), the callback hears 6014 as from a signed-out user.
template <class Callback>
void PostOrRefuse(Task* task, std::shared_ptr<Callback> cb) {
  // Post must stay the left operand: with the test for a null callback first, a request made
  // without a callback would never be posted.
  if (task->Post() || cb == nullptr) return;
  // The lambda holds its own share of the callback, which keeps it alive until the main thread
  // runs it.
  CallOnMainThread([cb] { cb->OnError(kErrNotLoggedIn, kTextCurrentUserNotLogin); });
}

}  // namespace group_tasks

GroupManager::GroupManager(std::string identifier) : identifier_(std::move(identifier)) {}

GroupManager::~GroupManager() = default;

void GroupManager::CreateGroup(const std::string& type, const Ids& members, const std::string& name,
                               std::shared_ptr<ICreateGroupCallback> cb) {
  CreateGroupParam param;
  param.groupType = type;
  param.groupName = name;
  // Only the identifier is set, the other member fields keep their defaults. Ids "a", "b", "a"
  // give three records in that order, since duplicates are kept; an empty list gives none.
  for (const std::string& id : members) {
    NewGroupMemberInfo member;
    member.identifier = id;
    param.members.push_back(std::move(member));
  }
  CreateGroup(param, std::move(cb));
}

void GroupManager::CreateGroup(const CreateGroupParam& param, std::shared_ptr<ICreateGroupCallback> cb) {
  auto* task = new CreateGroupTask(identifier_);
  task->info = param;
  // The task gets one share of the callback and PostOrRefuse the other, so a refusal can be
  // reported without touching the task after Post. Fields are set before posting because the task
  // may run on another thread at once.
  task->callback = cb;
  group_tasks::PostOrRefuse(task, std::move(cb));
}

void GroupManager::GetGroupList(uint64_t fieldChoice, std::shared_ptr<IGroupListCallback> cb) {
  auto* task = new GetGroupListTask(identifier_);
  // The choice shrinks to a yes or no: 0 gives false, while 1 and 0x10 both give true, and the
  // single bits go no further.
  task->basic_only = fieldChoice != 0;
  task->callback = cb;
  // Posted like every other task: a step run on the caller's thread could
  // still be returning when the reply resumes the task on the "Task" queue.
  group_tasks::PostOrRefuse(task, std::move(cb));
}

void GroupManager::GetGroupInfo(const Ids& groupIds, std::shared_ptr<IGroupInfoListCallback> cb) {
  auto* task = new GroupGetGroupInfoTask(identifier_);
  task->group_ids = groupIds;
  task->callback = cb;
  group_tasks::PostOrRefuse(task, std::move(cb));
}

void GroupManager::SearchGroup(const std::string& name, uint64_t flags, const Ids& tags,
                               uint32_t pageIndex, uint32_t pageSize,
                               std::shared_ptr<IGroupInfoListCallbackV2> cb) {
  auto* task = new SearchGroupByNameContentTask(identifier_);
  // Text, flags, tags and paging values reach the task unchanged; no bounds are applied here.
  task->search_text = name;
  task->flags = flags;
  task->custom_keys = tags;
  task->page_index = pageIndex;
  task->page_size = pageSize;
  task->callback = cb;
  group_tasks::PostOrRefuse(task, std::move(cb));
}

void GroupManager::GetGroupSelfInfo(const std::string& groupId, std::shared_ptr<IGroupMemberCallback> cb) {
  auto* task = new GroupGetSelfInfoTask(identifier_);
  task->group_id = groupId;
  task->callback = cb;
  group_tasks::PostOrRefuse(task, std::move(cb));
}

void GroupManager::GetGroupMembersInfo(const std::string& groupId, const Ids& members,
                                       std::shared_ptr<IGroupMemberCallback> cb) {
  auto* task = new GroupGetMemberInfoTask(identifier_);
  task->group_id = groupId;
  // Copied, since the task can run after the caller's list is gone.
  task->members = members;
  task->callback = cb;
  group_tasks::PostOrRefuse(task, std::move(cb));
}

void GroupManager::GetPendency(uint64_t startTime, uint32_t numPerPage,
                               std::shared_ptr<IGroupGetPendencyCallback> cb) {
  auto* task = new GetGroupPendencyTask(identifier_);
  task->start_time = startTime;
  task->num_per_page = numPerPage;
  task->callback = cb;
  group_tasks::PostOrRefuse(task, std::move(cb));
}

void GroupManager::PendencyReport(uint64_t timestamp, std::shared_ptr<IGroupNotifyCallback> cb) {
  auto* task = new GroupPendencyReportTask(identifier_);
  // Passed on without conversion, like the start time in GetPendency, so the caller must already
  // use the unit the task expects.
  task->report_time = timestamp;
  task->callback = cb;
  group_tasks::PostOrRefuse(task, std::move(cb));
}

}  // namespace imcore
