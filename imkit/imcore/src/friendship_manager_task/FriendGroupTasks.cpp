/*
 * Carries friend-group operations to the service as resumable steps: a run() that returned
 * kTaskWaiting is entered again, and `step` decides where it goes on. Create and update turn
 * member identifiers into tiny ids, send, read the reply and turn the tiny ids back; delete only
 * sends and reads, and the query converts just on the way back. Request, reply and child tasks are
 * members because they must survive between runs. Success and failure both end in Report, after
 * which the task may not be touched.
 */
#include "imkit/imcore/src/friendship_manager_task/FriendGroupTasks.h"

#include <memory>
#include <utility>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

uint64_t FriendGroupTask::OwnTinyId() const {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  const ZELUser* self = user->GetSelfUser();
  return self == nullptr ? 0 : self->tinyid;
}

// On false the failure is already reported and the task finished, so a caller must return
// kTaskFinished at once without using a member. On true, `step` is kStepReply and the caller goes
// on to the reply step in the same run(), where sso_task.call() is first made.
bool FriendGroupTask::SendRequest(const google::protobuf::MessageLite& req) {
  std::string body;
  if (!req.SerializeToString(&body)) {
    Failed(kErrSerializeReq, kTextSerializeReqFailed);
    return false;
  }
  sso_task.Reset();
  sso_task.command = command_;
  sso_task.request_body = std::move(body);
  // The log reads the child's copy because `body` was moved from just above.
  IMCORE_LOGD("cmd: %s|req: %s", command_, BytesToHexString(sso_task.request_body).c_str());
  sso_task.parent = this;
  step = kStepReply;
  return true;
}

// The child's own error comes before parsing, as a failed call need not leave a readable body.
// Whatever differs from kReplyReady is the value run() has to return, either waiting or finished.
int FriendGroupTask::ReadReplyBytes(google::protobuf::MessageLite& rsp) {
  if (!sso_task.call()) return kTaskWaiting;
  if (sso_task.error_code != 0) return Failed(sso_task.error_code, sso_task.error_text);
  rsp.Clear();
  if (!rsp.ParseFromString(sso_task.reply_body)) return Failed(kErrParse, kTextParseRspFailed);
  IMCORE_LOGD("cmd: %s|rsp: %s", command_, BytesToHexString(sso_task.reply_body).c_str());
  return kReplyReady;
}

// The callback gets errorInfo; errorDisplay goes to the log only.
int FriendGroupTask::CheckStatus(const RelationReply& reply) {
  if (reply.ok) return kReplyReady;
  IMCORE_LOGE("ApiCall(%s) resp fail code:%llu|info:%s|display:%s", command_,
              static_cast<unsigned long long>(reply.errorCode), reply.errorInfo.c_str(),
              reply.errorDisplay.c_str());
  // The low 32 bits as a signed int: 4294967295 reaches the caller as -1.
  return Failed(static_cast<int>(static_cast<uint32_t>(reply.errorCode)), reply.errorInfo);
}

// An empty `report` posts nothing but still finishes the task. The closure may run after the task
// is gone, so it must hold copies and never `this`.
int FriendGroupTask::Report(std::function<void()> report) {
  if (report) {
    std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
    // A user signed out meanwhile runs nothing; the answer still comes.
    if (!user->RunOnMainThread(report)) IMCoreCtx::GetInstance().RunOnMainThread(report);
  }
  return Finish();
}

// `text` may refer to a child task's member, so FailureCall has to copy it into the closure before
// Report finishes the task.
int FriendGroupTask::Failed(int code, const std::string& text) {
  error_code = code;
  error_text = text;
  return Report(FailureCall(code, text));
}

int FriendGroupTask::NameResults(T2UTask& t2u, IFriendshipActionCallback* cb) {
  return NameProfiles(t2u, cb->profiles,
                      [cb](std::vector<FriendProfile>& result) { cb->OnSuccess(result); });
}

// The list is named in place, and `done` later gets a copy. The first entry prepares the child and
// moves `step`; entries after a wait skip that and only ask the child again.
int FriendGroupTask::NameProfiles(T2UTask& t2u, std::vector<FriendProfile>& profiles,
                                  std::function<void(std::vector<FriendProfile>&)> done) {
  if (step != kStepIdentifiers) {
    t2u.Reset();
    t2u.tinyids.clear();
    t2u.identifiers.clear();
    // Tiny ids are gathered in a set: profiles with 7, 7 and 9 ask for 7 and 9, and the loop below
    // names both profiles with 7.
    for (const FriendProfile& profile : profiles) t2u.tinyids.insert(profile.tinyId);
    t2u.parent = this;
    step = kStepIdentifiers;
  }
  if (!t2u.call()) return kTaskWaiting;
  if (t2u.error_code != 0) return Failed(t2u.error_code, t2u.error_text);
  for (FriendProfile& profile : profiles) {
    auto found = t2u.identifiers.find(profile.tinyId);
    // A tiny id without an answer is no failure: its profile keeps the identifier it had and is
    // still reported.
    if (found != t2u.identifiers.end()) profile.identifier = found->second;
  }
  return Report([done = std::move(done), result = profiles]() mutable { done(result); });
}

namespace {

template <class Callback>
std::function<void()> FailureOf(Callback* cb, int code, const std::string& text) {
  // The empty function makes Report skip the post, so a task without callback fails silently but
  // still finishes.
  if (cb == nullptr) return {};
  return [cb, code, text] { cb->OnError(code, text); };
}

}  // namespace

int CreateFriendGroupTask::run() {
  // Filled in step 0 only, so a run after a wait keeps what is there. It must come before
  // RunMemberChange, which sends `req` at once when there are no members.
  if (step == 0) {
    req.Clear();
    req.set_uint64_from_tinyid(OwnTinyId());
    for (const std::string& name : group_names) req.add_rpt_bytes_group_name(name);
  }
  return RunMemberChange(
      identifiers, u2t_task, t2u_task, req, rsp, callback,
      [this](const std::map<std::string, uint64_t>& tinyids) {
        // Group names and tiny ids are separate lists in the request; nothing pairs a member with
        // one of the groups.
        for (const auto& [member, tinyid] : tinyids) req.add_rpt_uint64_to_tinyid(tinyid);
      },
      [](const auto& item, FriendProfile& profile) {
        profile.resultCode = item.uint64_result_code();
      });
}

std::function<void()> CreateFriendGroupTask::FailureCall(int code, const std::string& text) {
  return FailureOf(callback, code, text);
}

int UpdateFriendGroupTask::run() {
  if (step == 0) {
    req.Clear();
    req.set_uint64_from_tinyid(OwnTinyId());
    req.set_bytes_group_name(group_name);
    // An empty new name leaves the field unset, so a pure membership change carries no rename.
    if (!new_group_name.empty()) req.set_bytes_new_group_name(new_group_name);
  }
  return RunMemberChange(
      identifiers, u2t_task, t2u_task, req, rsp, callback,
      [this](const std::map<std::string, uint64_t>& tinyids) {
        for (const auto& [member, tinyid] : tinyids) {
          // Each member is paired with each update type: two members and two types give four
          // items, both of the first member's before the second's. Without update types the
          // members add no item.
          for (const std::string& type : update_types) {
            auto* item = req.add_rpt_msg_update_group_item();
            item->set_uint64_tinyid(tinyid);
            item->set_bytes_update_type(type);
          }
        }
      },
      [](const auto& item, FriendProfile& profile) {
        profile.resultCode = item.uint64_result_code();
        profile.responseAction = item.bytes_result_tag();
      });
}

std::function<void()> UpdateFriendGroupTask::FailureCall(int code, const std::string& text) {
  return FailureOf(callback, code, text);
}

int DeleteFriendGroupTask::run() {
  if (step == 0) {
    req.Clear();
    req.set_uint64_from_tinyid(OwnTinyId());
    for (const std::string& name : group_names) req.add_rpt_bytes_group_name(name);
    if (!SendRequest(req)) return kTaskFinished;
  }
  const int read = ReadReply(rsp);
  if (read != kReplyReady) return read;
  // A local copy, since a lambda naming the member would capture `this`, which is gone when the
  // main thread runs it.
  IFriendshipCallback* cb = callback;
  return Report(cb == nullptr ? std::function<void()>() : [cb] { cb->OnSuccess(); });
}

std::function<void()> DeleteFriendGroupTask::FailureCall(int code, const std::string& text) {
  return FailureOf(callback, code, text);
}

int GetFriendGroupTask::run() {
  if (step == 0) {
    req.Clear();
    req.set_uint64_from_tinyid(OwnTinyId());
    req.set_bytes_need_friend_type(need_friend_type);
    for (const std::string& name : group_names) req.add_rpt_bytes_group_name(name);
    if (!SendRequest(req)) return kTaskFinished;
  }
  if (step == kStepReply) {
    const int read = ReadReply(rsp);
    if (read != kReplyReady) return read;
    groups.clear();
    member_tinyids.clear();
    // Without groups there is nothing to convert, so the empty list is reported straight away.
    if (rsp.rpt_msg_result_item_size() == 0) {
      return Report([cb = callback] { cb->OnSuccess({}); });
    }
    for (const auto& item : rsp.rpt_msg_result_item()) {
      FriendGroup group;
      group.name = item.bytes_group_name();
      group.userCnt = item.uint64_user_count();
      group.tinyids.assign(item.rpt_uint64_member_tinyid().begin(),
                           item.rpt_uint64_member_tinyid().end());
      // A count of 5 with three tiny ids becomes 3; a count of 5 with an empty list stays 5.
      if (!group.tinyids.empty() && group.tinyids.size() != group.userCnt) {
        IMCORE_LOGI("tinyid cnt=%llu is not the same with tinyid list size %llu",
                    static_cast<unsigned long long>(group.userCnt),
                    static_cast<unsigned long long>(group.tinyids.size()));
        group.userCnt = group.tinyids.size();
      }
      // Has to precede the move of `group` below, which takes its tiny ids away.
      member_tinyids.insert(member_tinyids.end(), group.tinyids.begin(), group.tinyids.end());
      groups.push_back(std::move(group));
    }
    t2u_task.Reset();
    // The set drops repeats, so a friend who is in two groups is looked up once.
    t2u_task.tinyids = std::set<uint64_t>(member_tinyids.begin(), member_tinyids.end());
    t2u_task.identifiers.clear();
    t2u_task.parent = this;
    step = kStepIdentifiers;
  }
  if (!t2u_task.call()) return kTaskWaiting;
  if (t2u_task.error_code != 0) return Failed(t2u_task.error_code, t2u_task.error_text);
  for (FriendGroup& group : groups) {
    for (uint64_t tinyid : group.tinyids) {
      auto found = t2u_task.identifiers.find(tinyid);
      // Unknown tiny ids are skipped, so the two lists need not line up: for tiny ids 7, 8, 9 with
      // 8 unknown, identifiers[1] belongs to 9.
      if (found != t2u_task.identifiers.end()) group.identifiers.push_back(found->second);
    }
  }
  return Report([cb = callback, result = groups] { cb->OnSuccess(result); });
}

std::function<void()> GetFriendGroupTask::FailureCall(int code, const std::string& text) {
  return FailureOf(callback, code, text);
}

}  // namespace imcore
