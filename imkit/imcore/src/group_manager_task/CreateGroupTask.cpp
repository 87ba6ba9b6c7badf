/*
 * Creates a group through a resumable run(): step 0 fills the identifier conversion, the convert
 * step builds the request from the tiny ids, and the reply step reads the answer. Each step falls
 * through to the next in the same call; when a child is still busy, run() returns kTaskWaiting and
 * a later call resumes at the stored step. Success and failure both empty `callback` before
 * posting to the main thread, so it is answered at most once.
 */
#include "imkit/imcore/src/group_manager_task/CreateGroupTask.h"

#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_manager_task/GroupTaskReply.h"
#include "imkit/imcore/src/pbgen/commands/AppDefinedData.h"
#include "svccmd_group_open_svc_create_group.pb.h"

namespace imcore {

namespace create_group = corvane::im::im_service::create_group;

create_group::ReqBody BuildCreateGroupReq(const CreateGroupParam& info,
                                          const std::map<std::string, uint64_t>& tinyids) {
  create_group::ReqBody req;
  req.set_uint32_sub_cmd(1);
  auto* sub = req.mutable_msg_sub_cmd0x1_req_body();
  for (const NewGroupMemberInfo& member : info.members) {
    // Missing from the map and mapped to 0 count alike: for members a and b with tinyids {a: 5, b:
    // 0}, only a gets an entry and the creation goes on.
    auto found = tinyids.find(member.identifier);
    if (found == tinyids.end() || found->second == 0) {
      IMCORE_LOGE("member identifier not found: %s", member.identifier.c_str());
      continue;
    }
    auto* entry = sub->add_rpt_msg_group_member_info();
    entry->set_uint64_member_tiny_id(found->second);
    if (member.role != 0) entry->set_uint32_role(static_cast<uint32_t>(member.role));
    WriteAppDefinedMap(member.customInfo, entry->mutable_rpt_msg_app_defined_data());
  }
  WriteAppDefinedMap(info.customInfo, sub->mutable_rpt_msg_app_defined_data());
  // Type and name are written even when empty; the texts below only when filled, which keeps an
  // unset field distinct from an empty one.
  sub->set_bytes_group_type(info.groupType);
  sub->set_bytes_group_name(info.groupName);
  if (!info.notification.empty()) sub->set_bytes_notification(info.notification);
  if (!info.introduction.empty()) sub->set_bytes_introduction(info.introduction);
  if (!info.faceURL.empty()) sub->set_bytes_face_url(info.faceURL);
  if (!info.groupId.empty()) sub->set_bytes_group_id(info.groupId);
  // A flag of its own decides here, so an addOpt of 0 can still be sent, whereas a maxMemberNum of
  // 0 means not set.
  if (info.setAddOpt) sub->set_uint32_add_option(info.addOpt);
  if (info.maxMemberNum != 0) sub->set_uint32_max_member_num(info.maxMemberNum);
  return req;
}

CreateGroupTask::CreateGroupTask(std::string owner)
    : IMCoreTask(owner), u2t_task(owner), sso_task(owner) {}

CreateGroupTask::~CreateGroupTask() = default;

uint64_t CreateGroupTask::OwnTinyId() const {
  const ZELUser* self = IMCoreCtx::GetInstance().GetUserImp(identifier)->GetSelfUser();
  return self == nullptr ? 0 : self->tinyid;
}

int CreateGroupTask::Report(int code, const std::string& text) {
  // The lambda holds its own share, so the callback stays alive even if the task is gone when the
  // main thread gets to it.
  if (std::shared_ptr<ICreateGroupCallback> cb = std::exchange(callback, nullptr)) {
    CallOnMainThread([cb, code, text] { cb->OnError(code, text); });
  }
  return Fail(code, text);
}

int CreateGroupTask::run() {
  if (step == 0) {
    u2t_task.Reset();
    u2t_task.identifiers.clear();
    u2t_task.tinyids.clear();
    // A member listed twice is converted once, yet BuildCreateGroupReq walks info.members and
    // writes an entry for each mention.
    for (const NewGroupMemberInfo& member : info.members) u2t_task.identifiers.insert(member.identifier);
    IMCORE_LOGI("CreateGroup: tinyid=%llu", static_cast<unsigned long long>(OwnTinyId()));
    u2t_task.parent = this;
    step = kCreateGroupStepConvert;
  }
  if (step == kCreateGroupStepConvert) {
    if (!u2t_task.call()) return kTaskWaiting;
    if (u2t_task.error_code != 0) return Report(u2t_task.error_code, u2t_task.error_text);
    const create_group::ReqBody req = BuildCreateGroupReq(info, u2t_task.tinyids);
    sso_task.Reset();
    if (!req.SerializeToString(&sso_task.request_body)) {
      return Report(kErrSerializeReq, kTextSerializeReqFailed);
    }
    sso_task.command = kCmdCreateGroup;
    sso_task.timeout = 0;
    IMCORE_LOGI("cmd: %s|req: %s", kCmdCreateGroup, BytesToHexString(sso_task.request_body).c_str());
    sso_task.parent = this;
    step = kCreateGroupStepReply;
  }
  if (step != kCreateGroupStepReply) return Finish();
  create_group::RspBody rsp;
  const GroupTaskReply reply = ReadGroupTaskReply(sso_task, kCmdCreateGroup, rsp);
  if (reply.waiting) return kTaskWaiting;
  // Both are references into `rsp`, taken before the code check because the branch for a taken id
  // needs them too.
  const std::string& groupId = rsp.msg_sub_cmd0x1_rsp_body().bytes_group_id();
  const std::string& key = rsp.msg_sub_cmd0x1_rsp_body().bytes_long_polling_key();
  MsgManager* manager = IMCoreCtx::GetInstance().GetUserImp(identifier)->GetMsgManager();
  if (reply.code != 0) {
    // A taken id still starts polling when the reply has a key (a failed
    // transfer or bad bytes leave no key).
    if (reply.code == kErrGroupIdInUse && !key.empty() && manager != nullptr) {
      manager->JoinLongPollingGroup(groupId, key);
    }
    return Report(reply.code, reply.text);
  }
  IMCORE_LOGI("CreateGroup done: tinyid=%llu gid=%s", static_cast<unsigned long long>(OwnTinyId()),
              groupId.c_str());
  if (manager != nullptr) {
    // Polling needs the key, clearing the cookie does not: a success without a key still clears
    // the cookie under this id.
    if (!key.empty()) manager->JoinLongPollingGroup(groupId, key);
    manager->ClearGroupCookie(groupId);
  }
  if (std::shared_ptr<ICreateGroupCallback> cb = std::exchange(callback, nullptr)) {
    // Capturing `groupId` by value copies the string it refers to; a reference would dangle once
    // `rsp` leaves scope.
    CallOnMainThread([cb, groupId] { cb->OnSuccess(groupId); });
  }
  return Finish();
}

}  // namespace imcore
