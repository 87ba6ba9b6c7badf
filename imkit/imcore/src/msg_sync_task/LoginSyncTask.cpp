#include "imkit/imcore/src/msg_sync_task/LoginSyncTask.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/INotify.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_manager_task/GetGroupListTask.h"
#include "imkit/imcore/src/group_manager_task/StepTasks.h"
#include "imkit/imcore/src/msg_sync_task/MsgSyncDoResultTask.h"

namespace imcore {

LoginSyncTask::~LoginSyncTask() {
  for (IMCoreTask* child : children) delete child;
}

int LoginSyncTask::run() {
  if (step == 0) {
    auto* sync = new MsgSyncDoResultTask(identifier);
    sync->from_push = 0;
    sync->parent = this;
    auto* groups = new GetGroupListTask(identifier);
    groups->parent = this;
    children = {sync, groups};
    step = kLoginSyncStepChildren;
  }
  if (step == kLoginSyncStepChildren) {
    if (!StepTasks(children)) return kTaskWaiting;
    std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
    // A failed group list has no groups: it merges nothing.
    if (MsgManager* manager = user->GetMsgManager()) {
      manager->UpdateGroupMsgSeqs(static_cast<GetGroupListTask*>(children[1])->groups);
    }
    if (!IMCoreCtx::GetInstance().IsRecentContactEnabled()) {
      PushUserOneRefreshNotify();
      return Finish();
    }
    recent_contact_task.Reset();
    recent_contact_task.parent = this;
    step = kLoginSyncStepRecent;
  }
  if (step == kLoginSyncStepRecent) {
    if (!recent_contact_task.call()) return kTaskWaiting;
    // A failed request leaves an empty result; the refresh still follows.
    if (MsgManager* manager = IMCoreCtx::GetInstance().GetUserImp(identifier)->GetMsgManager()) {
      manager->ProcSyncMsgsResult(recent_contact_task.result, true);
      PushUserOneRefreshNotify();
    }
  }
  return Finish();
}

void LoginSyncTask::PushUserOneRefreshNotify() {
  const std::string owner = identifier;
  IMCoreCtx::GetInstance().GetUserImp(owner)->RunOnMainThread([owner] {
    IMCORE_LOGI("login refresh nofity");
    std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(owner);
    if (INotify* notify = user->GetNotify()) {
      notify->OnRefresh();
    }
  });
}

}  // namespace imcore
