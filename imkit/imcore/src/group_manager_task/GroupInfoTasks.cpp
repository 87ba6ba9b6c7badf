/*
 * Reads own member data, chosen members and group base data through one command, with one
 * resumable task for each. The group assistant's options supply the fields to ask for,
 * StartRequest prepares the SSO child, and ReadGroupTaskReply yields a wait, an error or the
 * parsed body. Replies name people by tiny id, so the member and group tasks run a further
 * conversion to identifiers before they answer, while the own-data task takes the identifier from
 * the signed-in user. Results stay in the task for a parent and are copied for the callback.
 */
#include "imkit/imcore/src/group_manager_task/GroupInfoTasks.h"

#include <set>
#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/ErrorConverter.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/imcore/src/group_manager_proto/GroupPublicRecords.h"
#include "imkit/imcore/src/group_manager_task/GroupTaskReply.h"
#include "imkit/imcore/src/pbgen/commands/GroupSelection.h"

namespace imcore {

namespace group_info_tasks {

// Only the names matter for a selection, so the values in the settings map are dropped.
std::set<std::string> KeysOf(const std::map<std::string, std::string>& custom) {
  std::set<std::string> keys;
  for (const auto& [key, value] : custom) keys.insert(key);
  return keys;
}

// Serialises the request into the SSO child, logs it and makes the child
// wait for its reply; false when the request does not serialise.
bool StartRequest(Task* owner, SSOTask& sso, const group_info::ReqBody& req) {
  // Reset comes first so that nothing from an earlier use survives beside the new body. On a false
  // return the command and parent are not set, and the caller has to report instead of moving to
  // its reply step.
  sso.Reset();
  if (!req.SerializeToString(&sso.request_body)) return false;
  sso.command = kCmdGetGroupInfo;
  sso.timeout = 0;
  IMCORE_LOGI("cmd: %s|req: %s", kCmdGetGroupInfo, BytesToHexString(sso.request_body).c_str());
  sso.parent = owner;
  return true;
}

// The server's own code and text of a member read, translated as the
// group commands translate them.
GroupTaskReply Converted(GroupTaskReply reply) {
  // Convert rewrites code and text in place; `reply` is a by-value copy, so the caller sees the
  // change only through the returned object.
  ErrorConverter::GetInstance().Convert(kCmdGetGroupInfo, reply.code, reply.text);
  return reply;
}

}  // namespace group_info_tasks

// --- own member data ---

GroupGetSelfInfoTask::GroupGetSelfInfoTask(std::string owner)
    : IMCoreTask(owner), sso_task(owner) {}

GroupGetSelfInfoTask::~GroupGetSelfInfoTask() = default;

int GroupGetSelfInfoTask::Report(int code, const std::string& text) {
  // The callback is told first, then the task fails with the same pair, which is how a parent that
  // set no callback learns of the error.
  PostGroupTaskError(callback, code, text);
  return Fail(code, text);
}

int GroupGetSelfInfoTask::run() {
  namespace git = group_info_tasks;
  if (step == 0) {
    group_info::GroupMemberInfo selection;
    std::string requested = group_id;
    if (use_settings) {
      const GetMemberInfoOption option =
          UserOf(identifier)->GetGroupAssistant()->BuildGetMemberInfoOption(group_id, {});
      // With settings, the id the option carries is the one sent, not `group_id` directly; without
      // them `group_id` is sent as it is.
      requested = option.group_id;
      selection = MemberSelection(option.flags, MemberSelectionSender::SelfInfo, git::KeysOf(option.custom));
    } else {
      selection = SelfInfoJoinSelection();
    }
    if (!git::StartRequest(this, sso_task, BuildGetSelfInfoReq(requested, selection))) {
      return Report(kErrSerializeReq, kTextSerializeReqFailed);
    }
    step = kSelfInfoStepReply;
  }
  if (step != kSelfInfoStepReply) return Finish();
  group_info::RspBody rsp;
  GroupTaskReply reply = ReadGroupTaskReply(sso_task, kCmdGetGroupInfo, rsp);
  if (reply.waiting) return kTaskWaiting;
  if (reply.code != 0) {
    // Only the server's own codes are translated; transport and parse
    // failures pass as they are.
    if (reply.from_server) reply = git::Converted(std::move(reply));
    return Report(reply.code, reply.text);
  }
  MemberInfo self = MemberInfoOf(rsp.msg_subcmd0x8_rsp_body().msg_self_info());
  // The reply describes the signed-in user, so the local record supplies the identifier and no
  // conversion task is needed. Without a self user, `member` keeps what MemberInfoOf gave it.
  if (const ZELUser* user = UserOf(identifier)->GetSelfUser()) self.member = user->identifier;
  result.push_back(std::move(self));
  if (std::shared_ptr<IGroupMemberCallback> cb = std::exchange(callback, nullptr)) {
    CallOnMainThread([cb, members = result] { cb->OnSuccess(members); });
  }
  return Finish();
}

// --- chosen members ---

GroupGetMemberInfoTask::GroupGetMemberInfoTask(std::string owner)
    : IMCoreTask(owner), u2t_task(owner), sso_task(owner), t2u_task(owner) {}

GroupGetMemberInfoTask::~GroupGetMemberInfoTask() = default;

int GroupGetMemberInfoTask::Report(int code, const std::string& text) {
  PostGroupTaskError(callback, code, text);
  return Fail(code, text);
}

// kTaskFinished tells the caller that serialising failed and Report has already ended the task.
// kTaskWaiting here means only that the request is prepared and `step` advanced: run() does not
// return it but carries on into the reply step.
int GroupGetMemberInfoTask::SendRequest(const std::vector<uint64_t>& tinyids) {
  namespace git = group_info_tasks;
  const GetMemberInfoOption option =
      UserOf(identifier)->GetGroupAssistant()->BuildGetMemberInfoOption(group_id, members);
  const group_info::GroupMemberInfo selection =
      MemberSelection(option.flags, MemberSelectionSender::MemberRecords, git::KeysOf(option.custom));
  if (!git::StartRequest(this, sso_task, BuildGetMembersInfoReq(option.group_id, tinyids, selection))) {
    return Report(kErrSerializeReq, kTextSerializeReqFailed);
  }
  step = kMemberInfoStepReply;
  return kTaskWaiting;
}

int GroupGetMemberInfoTask::run() {
  namespace git = group_info_tasks;
  if (step == 0) {
    // With no members named there is nothing to convert, so the request goes out with an empty id
    // list and the convert step is skipped.
    if (members.empty()) {
      if (SendRequest({}) == kTaskFinished) return kTaskFinished;
    } else {
      u2t_task.Reset();
      u2t_task.identifiers = std::set<std::string>(members.begin(), members.end());
      u2t_task.tinyids.clear();
      u2t_task.parent = this;
      step = kMemberInfoStepConvert;
    }
  }
  if (step == kMemberInfoStepConvert) {
    if (!u2t_task.call()) return kTaskWaiting;
    if (u2t_task.error_code != 0) return Report(u2t_task.error_code, u2t_task.error_text);
    std::vector<uint64_t> tinyids;
    // The ids follow the order of the conversion's map, not that of `members`, and a member named
    // twice appears once.
    for (const auto& [member, tinyid] : u2t_task.tinyids) tinyids.push_back(tinyid);
    if (SendRequest(tinyids) == kTaskFinished) return kTaskFinished;
  }
  if (step == kMemberInfoStepReply) {
    group_info::RspBody rsp;
    GroupTaskReply reply = ReadGroupTaskReply(sso_task, kCmdGetGroupInfo, rsp);
    if (reply.waiting) return kTaskWaiting;
    if (reply.code != 0) {
      // As in the own-data read, only codes the server itself gave are translated.
      if (reply.from_server) reply = git::Converted(std::move(reply));
      return Report(reply.code, reply.text);
    }
    result.clear();
    t2u_task.Reset();
    t2u_task.tinyids.clear();
    t2u_task.identifiers.clear();
    // This list runs parallel to `result`: entry i holds the tiny id of member i. Both must be
    // cleared and filled together, or names would land on the wrong members.
    reply_tinyids_.clear();
    for (const auto& entry : rsp.msg_subcmd0x10_rsp_body().rpt_msg_group_member_info()) {
      t2u_task.tinyids.insert(entry.uint64_member_tiny_id());
      reply_tinyids_.push_back(entry.uint64_member_tiny_id());
      result.push_back(MemberInfoOf(entry));
    }
    t2u_task.parent = this;
    step = kMemberInfoStepUsers;
  }
  if (step != kMemberInfoStepUsers) return Finish();
  if (!t2u_task.call()) return kTaskWaiting;
  if (t2u_task.error_code != 0) return Report(t2u_task.error_code, t2u_task.error_text);
  std::vector<MemberInfo> named;
  // Members without an identifier are left out and do not fail the read. For reply ids 7, 9, 8
  // with identifiers {7: "a", 8: "b"}, `named` ends as a, b. Collecting into a second vector keeps
  // index i valid for both lists during the walk.
  for (size_t i = 0; i < result.size(); ++i) {
    MemberInfo& member = result[i];
    auto found = t2u_task.identifiers.find(reply_tinyids_[i]);
    if (found == t2u_task.identifiers.end() || found->second.empty()) {
      IMCORE_LOGE("%s", kTextEmptyUser);
      continue;
    }
    member.member = found->second;
    named.push_back(std::move(member));
  }
  // From here on `result` may be shorter than reply_tinyids_, so the two can no longer be matched
  // by index.
  result = std::move(named);
  if (std::shared_ptr<IGroupMemberCallback> cb = std::exchange(callback, nullptr)) {
    CallOnMainThread([cb, members = result] { cb->OnSuccess(members); });
  }
  return Finish();
}

// --- groups ---

GroupGetGroupInfoTask::GroupGetGroupInfoTask(std::string owner)
    : IMCoreTask(owner), sso_task(owner), t2u_task(owner) {}

GroupGetGroupInfoTask::~GroupGetGroupInfoTask() = default;

int GroupGetGroupInfoTask::Report(int code, const std::string& text) {
  PostGroupTaskError(callback, code, text);
  return Fail(code, text);
}

int GroupGetGroupInfoTask::run() {
  namespace git = group_info_tasks;
  if (step == 0) {
    const GetGroupInfoOption option =
        UserOf(identifier)->GetGroupAssistant()->BuildGetGroupInfoOption(group_ids);
    const group_info::GroupBaseInfo selection = GroupInfoSelection(option.flags, git::KeysOf(option.custom));
    // The ids come from the option built for `group_ids`, so the request follows what the
    // assistant returned.
    if (!git::StartRequest(this, sso_task, BuildGetGroupInfoReq(option.group_ids, selection))) {
      return Report(kErrSerializeReq, kTextSerializeReqFailed);
    }
    step = kGroupInfoStepReply;
  }
  if (step == kGroupInfoStepReply) {
    group_info::RspBody rsp;
    const GroupTaskReply reply = ReadGroupTaskReply(sso_task, kCmdGetGroupInfo, rsp);
    if (reply.waiting) return kTaskWaiting;
    if (reply.code != 0) return Report(reply.code, reply.text);
    results.clear();
    t2u_task.Reset();
    t2u_task.tinyids.clear();
    t2u_task.identifiers.clear();
    for (const auto& group : rsp.msg_subcmd0x1_rsp_body().rpt_msg_group_base_info()) {
      // Each group has a code of its own, apart from that of the whole reply, so a good reply can
      // still hold failed groups.
      if (group.uint32_err_code() != 0) {
        IMCORE_LOGE("ApiCall(%s) resp item uint32_err_code failed: %d, %s", kCmdGetGroupInfo,
                    static_cast<int>(group.uint32_err_code()), group.bytes_err_msg().c_str());
        // Asked for one group, its failure is the read's; among several,
        // the group is left out.
        if (group_ids.size() <= 1) {
          return Report(static_cast<int>(group.uint32_err_code()), group.bytes_err_msg());
        }
        continue;
      }
      results.push_back(GroupDetailInfoOf(group));
      // Groups with the same owner add one id to the set, and the lookup below serves them all.
      t2u_task.tinyids.insert(results.back().ownerTinyId);
    }
    // Reached with nothing usable, either because every group failed or because the reply listed
    // none. If two of three groups succeed, the read goes on with those two.
    if (results.empty()) return Report(kErrGroupNoSuccResult, kTextNoSuccResult);
    t2u_task.parent = this;
    step = kGroupInfoStepOwners;
  }
  if (step != kGroupInfoStepOwners) return Finish();
  if (!t2u_task.call()) return kTaskWaiting;
  if (t2u_task.error_code != 0) return Report(t2u_task.error_code, t2u_task.error_text);
  for (GroupDetailInfo& info : results) {
    auto found = t2u_task.identifiers.find(info.ownerTinyId);
    // Unlike an unnamed member, a group with an unnamed owner stays in `results`; it only misses
    // the collector. With owners 5 and 6 and identifiers {5: "x"}, the callback gets both groups
    // and the collector just the first.
    if (found == t2u_task.identifiers.end() || found->second.empty()) {
      IMCORE_LOGE("%s", kTextEmptyUser);
      continue;
    }
    info.owner = found->second;
    // Copied only after `owner` is filled in, so the parent receives complete records. The vector
    // belongs to the parent and must outlive this run.
    if (copy_to_parent && collector != nullptr) collector->push_back(info);
  }
  if (std::shared_ptr<IGroupInfoListCallback> cb = std::exchange(callback, nullptr)) {
    // The lambda takes a copy because `results` stays with the task, which may be gone by the time
    // the main thread runs it.
    CallOnMainThread([cb, groups = results] { cb->OnSuccess(groups); });
  }
  return Finish();
}

}  // namespace imcore
