#include "imkit/imcore/src/group_manager_proto/GroupManager.h"

#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/NotLoggedInAnswer.h"
#include "imkit/imcore/src/group_manager_task/CreateGroupTask.h"
#include "imkit/imcore/src/group_manager_task/GetGroupListTask.h"

namespace imcore {

namespace group_tasks {

// Posts a task; when the user's queue refuses it (nobody signed in as the
// identifier), the callback hears 6014 as from a signed-out user.
template <class Callback>
void PostOrRefuse(Task* task, std::shared_ptr<Callback> cb) {
  if (task->Post() || cb == nullptr) return;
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
  task->callback = cb;
  group_tasks::PostOrRefuse(task, std::move(cb));
}

void GroupManager::GetGroupList(uint64_t fieldChoice, std::shared_ptr<IGroupListCallback> cb) {
  auto* task = new GetGroupListTask(identifier_);
  task->basic_only = fieldChoice != 0;
  task->callback = cb;
  // Posted like every other task: a step run on the caller's thread could
  // still be returning when the reply resumes the task on the "Task" queue.
  group_tasks::PostOrRefuse(task, std::move(cb));
}

void GroupManager::GetGroupInfo(const Ids&, std::shared_ptr<IGroupInfoListCallback> cb) {
  AnswerNotLoggedIn("GetGroupInfo", std::move(cb));
}
void GroupManager::SearchGroup(const std::string&, uint64_t, const Ids&, uint32_t, uint32_t,
                               std::shared_ptr<IGroupInfoListCallbackV2> cb) {
  AnswerNotLoggedIn("SearchGroup", std::move(cb));
}
void GroupManager::GetGroupSelfInfo(const std::string&, std::shared_ptr<IGroupMemberCallback> cb) {
  AnswerNotLoggedIn("GetGroupSelfInfo", std::move(cb));
}
void GroupManager::GetGroupMembersInfo(const std::string&, const Ids&,
                                       std::shared_ptr<IGroupMemberCallback> cb) {
  AnswerNotLoggedIn("GetGroupMembersInfo", std::move(cb));
}
void GroupManager::GetPendency(uint64_t, uint32_t, std::shared_ptr<IGroupGetPendencyCallback> cb) {
  AnswerNotLoggedIn("GetPendency", std::move(cb));
}
void GroupManager::PendencyReport(uint64_t, std::shared_ptr<IGroupNotifyCallback> cb) {
  AnswerNotLoggedIn("PendencyReport", std::move(cb));
}

}  // namespace imcore
