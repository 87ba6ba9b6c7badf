/*
 * Fetches the joined groups in one request and brings local state in line with the reply. run()
 * prepares the request at step 0, then stays at the reply step until the answer is in. A good
 * reply fills `groups`, joins polling where a key is given, and hands the set of listed ids to
 * DropUnlisted, which removes the group conversations outside it. The list goes to the callback
 * last, after the local clean-up.
 */
#include "imkit/imcore/src/group_manager_task/GetGroupListTask.h"

#include <set>
#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/group_manager_task/GroupTaskReply.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"
#include "imkit/imcore/src/pbgen/commands/GroupSelection.h"
#include "imkit/imcore/src/session/Session.h"

namespace imcore {

namespace group_list_task {

// Deletes every group conversation whose group is not in `listed`. A
// deletion removes the conversation from the list at once, so the walk
// looks at the same position again; one that stays is passed.
void DropUnlisted(const std::string& owner, const std::set<std::string>& listed) {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(owner);
  MsgManager* manager = user->GetMsgManager();
  if (manager == nullptr) return;
  // The list by index holds the conversations as of the last re-sort; one
  // made since would be passed over.
  manager->UpdateTimeLine();
  uint64_t index = 0;
  // The count is read anew on each pass because deletions shrink it. With g1 listed and g2, g3
  // not: index 0 moves to 1, g2 goes and g3 slides into position 1, g3 goes, and the count of 1
  // ends the loop.
  while (index < user->SessionCount()) {
    Session session = user->GetSessionByIndex(index);
    const std::string sid = session.sid();
    if (session.type() != kGroupSession || listed.count(sid) != 0) {
      ++index;
      continue;
    }
    IMCORE_LOGI("Delete Session: %s", sid.c_str());
    const uint64_t before = user->SessionCount();
    manager->DeleteSession(kGroupSession, sid);
    // An unchanged count means the conversation stayed; without this step the loop would try the
    // same position forever.
    if (user->SessionCount() >= before) ++index;
  }
}

}  // namespace group_list_task

GetGroupListTask::GetGroupListTask(std::string owner)
    : IMCoreTask(owner), sso_task(owner) {}

GetGroupListTask::~GetGroupListTask() = default;

int GetGroupListTask::Report(int code, const std::string& text) {
  if (std::shared_ptr<IGroupListCallback> cb = std::exchange(callback, nullptr)) {
    CallOnMainThread([cb, code, text] { cb->OnError(code, text); });
  }
  return Fail(code, text);
}

int GetGroupListTask::run() {
  namespace gl = group_list;
  if (step == 0) {
    // A basic request keeps flags at 0 and the tag set empty; the cache settings are consulted
    // only for the full one.
    uint64_t flags = 0;
    std::set<std::string> tags;
    if (!basic_only) {
      std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
      // No group ids are passed, since this request names no groups; only the flags and the custom
      // keys of the option are used.
      const GetGroupInfoOption option = user->GetGroupAssistant()->BuildGetGroupInfoOption({});
      flags = option.flags;
      for (const auto& [key, value] : option.custom) tags.insert(key);
    }
    const gl::ReqBody req = BuildGetGroupListReq(!basic_only, flags, tags);
    sso_task.Reset();
    if (!req.SerializeToString(&sso_task.request_body)) {
      return Report(kErrSerializeReq, kTextSerializeReqFailed);
    }
    sso_task.command = kCmdGetGroupList;
    sso_task.timeout = 0;
    IMCORE_LOGI("cmd: %s|req: %s", kCmdGetGroupList, BytesToHexString(sso_task.request_body).c_str());
    sso_task.parent = this;
    step = kGroupListStepReply;
  }
  if (step != kGroupListStepReply) return Finish();
  gl::RspBody rsp;
  const GroupTaskReply reply = ReadGroupTaskReply(sso_task, kCmdGetGroupList, rsp);
  if (reply.waiting) return kTaskWaiting;
  // This return must stay ahead of DropUnlisted: a failed read leaves `listed` unfilled, and going
  // on would delete conversations of groups the user still belongs to.
  if (reply.code != 0) return Report(reply.code, reply.text);
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  MsgManager* manager = user->GetMsgManager();
  std::set<std::string> listed;
  groups.clear();
  for (const auto& info : rsp.msg_sub_cmd0x1_rsp_body().rpt_msg_group_base_info()) {
    groups.push_back(GroupListItemOf(info));
    // Every group is recorded, with or without a polling key, because this set alone protects its
    // conversation below.
    listed.insert(info.bytes_group_id());
    const std::string& key = info.msg_self_info().bytes_long_polling_key();
    if (!key.empty() && manager != nullptr) manager->JoinLongPollingGroup(info.bytes_group_id(), key);
  }
  // A successful reply without groups gives an empty set, which puts every group conversation up
  // for deletion.
  group_list_task::DropUnlisted(identifier, listed);
  if (std::shared_ptr<IGroupListCallback> cb = std::exchange(callback, nullptr)) {
    // The callback gets a copy, so `groups` remains for a parent to read after the task has
    // finished.
    CallOnMainThread([cb, list = groups] { cb->OnSuccess(list); });
  }
  return Finish();
}

}  // namespace imcore
