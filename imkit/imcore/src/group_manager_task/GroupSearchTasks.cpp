/*
 * Each task is a resumable state machine: run() starts at step 0 by serialising a request into the
 * SSO child, and `step` then names the wait to return to, so a later call skips what is already
 * done. Search and pendency have a second wait, in which the T2U child resolves the tiny ids found
 * in the reply to identifiers. Their parsed reply stays in `rsp_` because the results are built
 * from it only after that second wait. Whichever way a task ends, it gives up its callback when it
 * reports, so at most one outcome is delivered.
 */
#include "imkit/imcore/src/group_manager_task/GroupSearchTasks.h"

#include <map>
#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/ZELUserMap.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/imcore/src/group_manager_proto/GroupPublicRecords.h"
#include "imkit/imcore/src/group_manager_task/GroupTaskReply.h"
#include "imkit/imcore/src/pbgen/commands/GroupSelection.h"
#include "imsvc_msg_common.pb.h"
#include "svccmd_group_open_svc_get_pendency.pb.h"
#include "svccmd_group_open_svc_report_pendency.pb.h"

namespace imcore {

namespace group_search_tasks {

namespace pendency_pb = corvane::im::im_service::get_pendency;
namespace report_pb = corvane::im::im_service::report_pendency;

// Gives 0 when there is no self user; the callers do not test for that and send the request with
// tiny id 0.
uint64_t OwnTinyId(const std::string& identifier) {
  const ZELUser* self = UserOf(identifier)->GetSelfUser();
  return self == nullptr ? 0 : self->tinyid;
}

// Serialises into the SSO child and makes it wait for its reply; false
// when the request does not serialise.
template <class Req>
bool StartRequest(Task* owner, SSOTask& sso, const char* command, const Req& req, bool logged) {
  sso.Reset();
  if (!req.SerializeToString(&sso.request_body)) return false;
  sso.command = command;
  sso.timeout = 0;
  // The search passes false for `logged`, so its request is not written here; both pendency
  // commands pass true. The body is logged as hex because serialised protobuf may contain zero
  // bytes, which would cut a %s short.
  if (logged) IMCORE_LOGI("cmd: %s|req: %s", command, BytesToHexString(sso.request_body).c_str());
  sso.parent = owner;
  return true;
}

// The pendency reply as it is logged: without the authentication data,
// which must not reach the uploadable log files.
struct PendencyDump {
  // Selects the "cmd:%s|rsp: " form of the log line in ReadGroupTaskReply.
  static constexpr bool kTightPrefix = true;
  std::string operator()(const pendency_pb::RspBody& rsp, const std::string&) const {
    // The keys are cleared in a copy, since GetGroupPendencyTask::run still has to pass them on in
    // `item.auth`. Clearing them in the reply itself would hand the application items without
    // authentication data.
    pendency_pb::RspBody shown = rsp;
    for (auto& item : *shown.mutable_rpt_msg_pendency_item()) item.clear_bytes_auth_key();
    return shown.SerializeAsString();
  }
};

// An id without an entry gives an empty name instead of an error, so a pendency item is still
// delivered when one of its two users was not resolved.
std::string NameOf(const std::map<uint64_t, std::string>& names, uint64_t tinyid) {
  auto found = names.find(tinyid);
  return found == names.end() ? std::string() : found->second;
}

}  // namespace group_search_tasks

// --- search ---

SearchGroupByNameContentTask::SearchGroupByNameContentTask(std::string owner)
    : IMCoreTask(owner), sso_task(owner), t2u_task(owner), rsp_(std::make_unique<group_public::RspBody>()) {}

// Defined here and not in the header, which only forward-declares RspBody: the unique_ptr needs
// the complete type to delete it.
SearchGroupByNameContentTask::~SearchGroupByNameContentTask() = default;

// Returns Fail's value so that run() can end with `return Report(...)`. The post empties
// `callback`, so a second report would reach nobody.
int SearchGroupByNameContentTask::Report(int code, const std::string& text) {
  PostGroupTaskError(callback, code, text);
  return Fail(code, text);
}

int SearchGroupByNameContentTask::run() {
  namespace gst = group_search_tasks;
  if (step == 0) {
    const group_public::ReqBody req =
        BuildSearchGroupReq(search_text, page_index, page_size, flags, custom_keys);
    if (!gst::StartRequest(this, sso_task, kCmdGetGroupPublicInfo, req, false)) {
      return Report(kErrSerializeReq, kTextSerializeReqFailed);
    }
    step = kSearchStepReply;
  }
  // Step 0 falls through to here, so the first run() also makes the first call on the SSO child.
  // While the reply is outstanding, each later run() enters at this block again.
  if (step == kSearchStepReply) {
    rsp_->Clear();
    const GroupTaskReply reply = ReadGroupTaskReply(sso_task, kCmdGetGroupPublicInfo, *rsp_);
    if (reply.waiting) return kTaskWaiting;
    if (reply.code != 0) return Report(reply.code, reply.text);
    const auto& hits = rsp_->msg_sub_cmd0x2_rsp_body().rpt_msg_group_base_public_info();
    // One failed hit fails the whole search.
    if (const auto* error = PublicItemError(kCmdGetGroupPublicInfo, hits)) {
      return Report(static_cast<int>(error->uint32_code()), error->bytes_err_msg());
    }
    if (hits.empty()) return Report(kErrGroupNoSuccResult, kTextNoSuccResult);
    t2u_task.Reset();
    t2u_task.tinyids.clear();
    t2u_task.identifiers.clear();
    // Up to two ids per hit, the group's owner and the sender of its last message, are gathered
    // for a single lookup: 10 hits ask for at most 20 ids.
    for (const auto& hit : hits) {
      t2u_task.tinyids.insert(hit.uint64_owner_tiny_id());
      t2u_task.tinyids.insert(hit.msg_last_msg().msg_head().routine_head().group_info().from_uin());
    }
    t2u_task.parent = this;
    step = kSearchStepUsers;
  }
  if (step != kSearchStepUsers) return Finish();
  if (!t2u_task.call()) return kTaskWaiting;
  // A failed lookup fails the whole search, although the hits themselves have arrived.
  if (t2u_task.error_code != 0) return Report(t2u_task.error_code, t2u_task.error_text);
  const std::map<uint64_t, ZELUser> users = BuildZELUserMap(identifier, t2u_task.identifiers);
  std::vector<GroupDetailInfo> records;
  for (const auto& hit : rsp_->msg_sub_cmd0x2_rsp_body().rpt_msg_group_base_public_info()) {
    records.push_back(PublicRecordOf(identifier, hit, users, true));
  }
  // The total is the reply's own count, not the size of `records`, and the two may differ when the
  // reply holds just one page.
  const uint64_t total = rsp_->msg_sub_cmd0x2_rsp_body().uint32_total_num();
  // The lambda owns the callback and the records, so the task may be destroyed before the main
  // thread runs it. Without a callback the records are dropped and the task still finishes
  // normally.
  if (std::shared_ptr<IGroupInfoListCallbackV2> cb = std::exchange(callback, nullptr)) {
    CallOnMainThread([cb, total, records = std::move(records)] { cb->OnSuccess(total, records); });
  }
  return Finish();
}

// --- pendency ---

GetGroupPendencyTask::GetGroupPendencyTask(std::string owner)
    : IMCoreTask(owner),
      sso_task(owner),
      t2u_task(owner),
      rsp_(std::make_unique<group_search_tasks::pendency_pb::RspBody>()) {}

GetGroupPendencyTask::~GetGroupPendencyTask() = default;

int GetGroupPendencyTask::Report(int code, const std::string& text) {
  PostGroupTaskError(callback, code, text);
  return Fail(code, text);
}

int GetGroupPendencyTask::run() {
  namespace gst = group_search_tasks;
  if (step == 0) {
    gst::pendency_pb::ReqBody req;
    req.set_uint64_tiny_id(gst::OwnTinyId(identifier));
    req.set_uint64_start_time(start_time);
    req.set_uint32_num_per_page(num_per_page);
    if (!gst::StartRequest(this, sso_task, kCmdGetPendency, req, true)) {
      return Report(kErrSerializeReq, kTextSerializeReqFailed);
    }
    step = kPendencyStepReply;
  }
  if (step == kPendencyStepReply) {
    rsp_->Clear();
    const GroupTaskReply reply =
        ReadGroupTaskReply(sso_task, kCmdGetPendency, *rsp_, gst::PendencyDump{});
    if (reply.waiting) return kTaskWaiting;
    if (reply.code != 0) return Report(reply.code, reply.text);
    if (rsp_->rpt_msg_pendency_item_size() == 0) return Report(kErrGroupNoSuccResult, kTextNoSuccResult);
    t2u_task.Reset();
    t2u_task.tinyids.clear();
    t2u_task.identifiers.clear();
    // Both sides of an item are looked up, because either one may be the user's counterpart.
    for (const auto& item : rsp_->rpt_msg_pendency_item()) {
      t2u_task.tinyids.insert(item.uint64_from_tiny_id());
      t2u_task.tinyids.insert(item.uint64_to_tiny_id());
    }
    t2u_task.parent = this;
    step = kPendencyStepUsers;
  }
  if (step != kPendencyStepUsers) return Finish();
  if (!t2u_task.call()) return kTaskWaiting;
  if (t2u_task.error_code != 0) return Report(t2u_task.error_code, t2u_task.error_text);
  std::vector<GroupPendencyItem> items;
  for (const auto& entry : rsp_->rpt_msg_pendency_item()) {
    GroupPendencyItem item;
    item.groupId = entry.bytes_group_id();
    item.fromUser = gst::NameOf(t2u_task.identifiers, entry.uint64_from_tiny_id());
    item.toUser = gst::NameOf(t2u_task.identifiers, entry.uint64_to_tiny_id());
    item.addTime = entry.uint64_add_time();
    item.getType = entry.uint32_get_type();
    item.handleStatus = entry.uint32_handle_status();
    item.handleResult = entry.uint32_handle_result();
    item.requestMsg = entry.bytes_request_msg();
    item.tag9 = entry.bytes_tag9();
    item.handledMsg = entry.bytes_handled_msg();
    item.tag11 = entry.bytes_tag11();
    item.tag12 = entry.bytes_tag12();
    item.auth = entry.bytes_auth_key();
    item.selfIdentifier = identifier;
    items.push_back(std::move(item));
  }
  // These values describe the reply as a whole; the unread count is the server's number and is not
  // counted from `items`.
  GroupPendencyMeta meta;
  meta.nextStartTime = rsp_->uint64_next_start_time();
  meta.readTimeSeq = rsp_->uint64_read_time_seq();
  meta.unReadCnt = rsp_->uint32_unread_num();
  if (std::shared_ptr<IGroupGetPendencyCallback> cb = std::exchange(callback, nullptr)) {
    CallOnMainThread([cb, meta, items = std::move(items)] { cb->OnSuccess(meta, items); });
  }
  return Finish();
}

// --- pendency report ---

GroupPendencyReportTask::GroupPendencyReportTask(std::string owner)
    : IMCoreTask(owner), sso_task(owner) {}

GroupPendencyReportTask::~GroupPendencyReportTask() = default;

int GroupPendencyReportTask::Report(int code, const std::string& text) {
  PostGroupTaskError(callback, code, text);
  return Fail(code, text);
}

int GroupPendencyReportTask::run() {
  namespace gst = group_search_tasks;
  if (step == 0) {
    gst::report_pb::ReqBody req;
    req.set_uint64_tiny_id(gst::OwnTinyId(identifier));
    req.set_uint64_report_time(report_time);
    if (!gst::StartRequest(this, sso_task, kCmdReportPendency, req, true)) {
      return Report(kErrSerializeReq, kTextSerializeReqFailed);
    }
    step = kPendencyReportStepReply;
  }
  if (step != kPendencyReportStepReply) return Finish();
  // A local reply is enough here: there is no second wait, and nothing but its error code is used,
  // which ReadGroupTaskReply has already turned into `reply`.
  gst::report_pb::RspBody rsp;
  const GroupTaskReply reply = ReadGroupTaskReply(sso_task, kCmdReportPendency, rsp, TightWholeReplyDump{});
  if (reply.waiting) return kTaskWaiting;
  if (reply.code != 0) return Report(reply.code, reply.text);
  if (std::shared_ptr<IGroupNotifyCallback> cb = std::exchange(callback, nullptr)) {
    CallOnMainThread([cb] { cb->OnSuccess(); });
  }
  return Finish();
}

}  // namespace imcore
