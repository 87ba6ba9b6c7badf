// The group manager's answers to join applications and invitations
// ("group_open_svc.handle_apply_join_group_request",
// "group_open_svc.handle_invite_join_group_request"), the group's message
// sequence ("group_open_svc.get_group_info" sub-commands 1 and 8) and the
// public information of groups ("group_open_svc.get_group_public_info"
// sub-command 1).
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/ZELUserMap.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/imcore/src/group_manager_proto/GroupMemberConversion.h"
#include "imkit/imcore/src/group_manager_proto/GroupPublicRecords.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/msg_send_task/SendErrors.h"
#include "imkit/imcore/src/pbgen/commands/AppDefinedData.h"
#include "imkit/imcore/src/pbgen/commands/GroupSelection.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imsvc_msg_common.pb.h"
#include "svccmd_group_open_svc_handle_apply_join_group_request.pb.h"
#include "svccmd_group_open_svc_handle_invite_join_group_request.pb.h"

namespace imcore {

namespace group_answers {

namespace handle_join = corvane::im::im_service::handle_apply_join_group_member_request;
namespace handle_invite = corvane::im::im_service::handle_invite_join_group_request;

// One number serves both commands because SendAnswer fills msg_sub_cmd0x1_req_body for either
// request type.
constexpr uint32_t kSubCmdAnswer = 1;

// What SendAnswer needs from either handler, held by value so that the conversion's lambda can
// keep its own copy after the handler has returned. Both handlers fill it by position and the
// first four fields are all strings, so reordering them here would still compile and would send
// the wrong texts.
struct Answer {
  std::string groupId;
  std::string user;
  std::string reply;
  std::string extra;
  uint32_t decision = 0;
  uint64_t msgKey = 0;
  std::string authKey;
};

// Converts the other party, then sends the answer. Both families have the
// same layout; only the join answer dumps its reply.
template <class Req, class Rsp>
void SendAnswer(const std::string& owner, const char* command, bool dumpReply, Answer answer,
                std::shared_ptr<IGroupNotifyCallback> callback) {
  // Shared because several paths end in an answer: the conversion, the empty result, the
  // serialisation and the reply each hold or use it.
  auto cb = ShareGroupCallback(std::move(callback));
  // The identifier ends at its first NUL character.
  answer.user = answer.user.substr(0, answer.user.find('\0'));
  // Copied into a string so that the lambda owns the text instead of keeping the caller's pointer.
  const std::string cmd = command;
  // The request carries a tiny id, not an identifier, so nothing can be built before the
  // conversion has answered; the rest of the work therefore sits in the lambda.
  group_conversion::ConvertMembers<IGroupNotifyCallback>(
      owner, command, {answer.user}, cb,
      [owner, cmd, dumpReply, answer, cb](const std::vector<ZELUser>& users,
                                          const std::map<uint64_t, std::string>&) {
        // A conversion can succeed and still give no record. That ends here with the send task's
        // error pair, not with the 6011 that the group and member changes use.
        if (users.empty()) {
          IMCORE_LOGE("UserIdToTinyId failed: %s", answer.user.c_str());
          cb->OnError(kErrSendToUser, kTextToUserInvalid);
          return;
        }
        Req req;
        req.set_uint32_sub_cmd(kSubCmdAnswer);
        auto* sub = req.mutable_msg_sub_cmd0x1_req_body();
        sub->set_bytes_group_id(answer.groupId);
        // The id of the other party, the applicant or the inviter. The signed-in user's own id is
        // not written into the request; `owner` only selects whose connection and conversion are
        // used.
        sub->set_uint64_from_tiny_id(users.front().tinyid);
        sub->set_uint32_decision(answer.decision);
        sub->set_bytes_auth_key(answer.authKey);
        sub->set_uint64_msg_key(answer.msgKey);
        sub->set_bytes_msg(answer.reply);
        sub->set_bytes_tag7(answer.extra);
        std::string body;
        // Nothing is sent when this fails; the callback has had its 6002 answer by then.
        if (!group_frame::Serialise(req, cmd.c_str(), cb, &body)) return;
        // The dump leaves out the authentication data: log files are
        // uploaded and must not carry it.
        Req shown = req;
        // Clears the key in the copy alone. `body` was serialised before this, so the request that
        // goes out still has it.
        shown.mutable_msg_sub_cmd0x1_req_body()->clear_bytes_auth_key();
        IMCORE_LOGI("cmd: %s|req: %s", cmd.c_str(), BytesToHexString(shown.SerializeAsString()).c_str());
        group_frame::ReplyLog replyLog;
        replyLog.dumpReply = dumpReply;
        // The reply has no content the caller needs, so the parsed message is ignored and success
        // is reported without data.
        group_frame::Send<Rsp>(
            owner, cmd, body, cb, [cb](Rsp&) { cb->OnSuccess(); }, kTextParseRespFailed, replyLog);
      });
}

}  // namespace group_answers

// Hands the join request's message types and command to SendAnswer. These template arguments and
// the command name must belong together, as the compiler cannot check that the types fit the
// command.
void GroupManager::HandleJoinRequest(const std::string& groupId, const std::string& user,
                                     const std::string& reply, const std::string& extra,
                                     uint32_t decision, uint64_t msgKey, const std::string& authKey,
                                     std::shared_ptr<IGroupNotifyCallback> cb) {
  namespace ga = group_answers;
  ga::SendAnswer<ga::handle_join::ReqBody, ga::handle_join::RspBody>(
      identifier_, kCmdHandleJoinRequest, true,
      ga::Answer{groupId, user, reply, extra, decision, msgKey, authKey}, std::move(cb));
}

// Same path as HandleJoinRequest with the invitation's types and command; the reply is not dumped
// here.
void GroupManager::HandleInviteRequest(const std::string& groupId, const std::string& user,
                                       const std::string& reply, const std::string& extra,
                                       uint32_t decision, uint64_t msgKey,
                                       const std::string& authKey,
                                       std::shared_ptr<IGroupNotifyCallback> cb) {
  namespace ga = group_answers;
  ga::SendAnswer<ga::handle_invite::ReqBody, ga::handle_invite::RspBody>(
      identifier_, kCmdHandleInviteRequest, false,
      ga::Answer{groupId, user, reply, extra, decision, msgKey, authKey}, std::move(cb));
}

// Asks for the group's sequences, brings the cached pair and the stored values up to date, and
// only then calls `onSuccess`, so that callback can already read the new numbers. Either callback
// may be an empty function; each call is guarded.
bool GroupManager::GetMsgSeq(const std::string& groupId, SuccessFn onSuccess, FailureFn onFailure) {
  std::string body;
  // A caller that gets false has already heard `onFailure`, so it must not report the failure a
  // second time.
  if (!BuildGetMsgSeqReq(groupId).SerializeToString(&body)) {
    IMCORE_LOGE("GetMsgSeq SerializeToString failed");
    if (onFailure) onFailure(kErrSerializeReq, kTextSerializeToStringFailed);
    return false;
  }
  const std::string command = kCmdGetGroupInfo;
  const std::string owner = identifier_;
  // Captures the identifier and not `this`, so the reply does not depend on this GroupManager
  // still existing; the user is looked up again when the reply arrives.
  auto onReply = [command, owner, groupId, onSuccess, onFailure](const std::string& bytes) {
    IMCORE_LOGE("ApiCall(%s) done.", command.c_str());
    group_info::RspBody rsp;
    if (!rsp.ParseFromString(bytes)) {
      IMCORE_LOGE("ApiCall(%s) resp decode failed.", command.c_str());
      if (onFailure) onFailure(kErrParse, kTextParseFromArrayFailed);
      return;
    }
    // Parsing only shows that the reply is well formed. The service's own verdict is checked
    // before any sequence is read, so a refused query leaves the cache untouched.
    const CmdResult result = cmdResultOf(rsp.msg_cmd_error_code());
    if (!result.ok()) {
      // The server's pair as it is: this query translates nothing.
      IMCORE_LOGE("ApiCall(%s) resp fail code:%d info:%s", command.c_str(),
                  static_cast<int>(result.code), result.text.c_str());
      if (onFailure) onFailure(static_cast<int>(result.code), result.text);
      return;
    }
    IMCORE_LOGI("cmd: %s|rsp: %s", command.c_str(), BytesToHexString(bytes).c_str());
    const auto& bases = rsp.msg_subcmd0x1_rsp_body().rpt_msg_group_base_info();
    // A reply without the group's next sequence leaves the latest as it is
    // rather than reading it as 0 - 1.
    std::optional<uint32_t> latest;
    if (!bases.empty() && bases.Get(0).has_uint32_next_msg_seq()) {
      // The server names the sequence the next message will get, so the latest existing one is one
      // less: a next sequence of 58 gives 57.
      latest = bases.Get(0).uint32_next_msg_seq() - 1u;
    }
    // Reads as 0 when the reply lacks this part, which the comparison below treats as nothing new.
    const uint32_t read = rsp.msg_subcmd0x8_rsp_body().msg_self_info().uint32_read_msg_seq();
    MsgManager* manager = group_conversion::UserOfIdentifier(owner)->GetMsgManager();
    bool latestChanged = false;
    bool readChanged = false;
    // The two halves follow different rules: the latest sequence takes the server's value whether
    // higher or lower, while the read sequence only grows. With (57, 40) cached, a next sequence
    // of 61 and a read sequence of 38 give (60, 40), and only `latestChanged` is set.
    const GroupSeqTable::SeqPair pair =
        GetGroupSeqCache(manager)->GetOrAdd(groupId, [&](GroupSeqTable::SeqPair& p) {
          if (latest && p.first != *latest) {
            p.first = *latest;
            latestChanged = true;
          }
          if (p.second < read) {
            p.second = read;
            readChanged = true;
          }
        });
    if (manager != nullptr) {
      // Only a half that really changed is written to storage, with the value the table returned
      // after the update.
      if (latestChanged) manager->StoreGroupMsgLatestSeq(groupId, pair.first);
      if (readChanged) manager->StoreGroupMsgReadedSeq(groupId, pair.second);
    }
    IMCORE_LOGI("update group seq: %s|svrseq: %u|readseq: %u", groupId.c_str(), pair.first, read);
    if (onSuccess) onSuccess();
  };
  auto onError = [command, onFailure](int code, const std::string& text) {
    IMCORE_LOGE("ApiCall(%s) resp fail err:%s", command.c_str(), text.c_str());
    if (onFailure) onFailure(code, text);
  };
  // Request errors go to `onError` and replies to `onReply`, so one request ends in one of the two
  // callbacks.
  group_conversion::UserOfIdentifier(owner)->SSORequest(
      command, body, new Closure<EnvRequestClosure>(onReply, onError), 0);
  // True says only that the request was handed over; the outcome comes through the callbacks.
  return true;
}

// Takes the field flags and custom tags from the user's group settings as they are at this moment,
// then runs the same request as the explicit form.
void GroupManager::GetGroupPublicInfo(const Ids& groupIds, std::shared_ptr<IGroupInfoListCallback> cb) {
  const GroupAssistantConfig config =
      group_conversion::UserOfIdentifier(identifier_)->GetGroupAssistant()->GetConfig();
  GetGroupPublicInfoV2(groupIds, config.group_flags, config.group_custom, std::move(cb));
}

// Runs in two asynchronous steps: the service's reply gives the groups with tiny ids, then a
// conversion gives the identifiers the records need. The caller hears success only after both.
void GroupManager::GetGroupPublicInfoV2(const Ids& groupIds, uint64_t flags, const Ids& tags,
                                        std::shared_ptr<IGroupInfoListCallback> callback) {
  namespace ga = group_answers;
  auto cb = ShareGroupCallback(std::move(callback));
  std::string body;
  if (!group_frame::Serialise(BuildGetGroupPublicInfoReq(groupIds, flags, tags), "GetGroupPublicInfo",
                              cb, &body)) {
    return;
  }
  const std::string owner = identifier_;
  const std::string command = kCmdGetGroupPublicInfo;
  group_frame::Send<group_public::RspBody>(
      owner, command, body, cb,
      [owner, command, cb](group_public::RspBody& rsp) {
        // One group with an error fails the whole call with that group's code and text, even if
        // other groups in the reply are good. It is checked first, so an error entry is never
        // turned into a record.
        if (const auto* error = PublicItemError(
                command, rsp.msg_sub_cmd0x1_rsp_body().rpt_msg_group_base_public_info())) {
          cb->OnError(static_cast<int>(error->uint32_code()), error->bytes_err_msg());
          return;
        }
        const auto& items = rsp.msg_sub_cmd0x1_rsp_body().rpt_msg_group_base_public_info();
        if (items.empty()) {
          cb->OnError(kErrGroupNoSuccResult, kTextNoSuccResult);
          return;
        }
        // Two ids for each group, the owner and the sender of the last message, so three groups
        // give six entries. Repeated ids are left in; the map built from the answer merges them.
        std::vector<uint64_t> tinyids;
        for (const auto& item : items) {
          tinyids.push_back(item.uint64_owner_tiny_id());
          tinyids.push_back(item.msg_last_msg().msg_head().routine_head().group_info().from_uin());
        }
        // The items are copied into the lambda because the conversion may answer after this reply
        // handler has returned.
        auto onUsers = [owner, items = std::vector<group_public::GroupBasePublicInfo>(items.begin(), items.end()),
                        cb](const std::vector<ZELUser>& users) {
          std::map<uint64_t, std::string> byTinyId;
          // Keyed by tiny id, so a user who owns several groups takes one entry. An id the
          // conversion did not return has no entry here.
          for (const ZELUser& user : users) byTinyId[user.tinyid] = user.identifier;
          const std::map<uint64_t, ZELUser> userMap = BuildZELUserMap(owner, byTinyId);
          std::vector<GroupDetailInfo> records;
          records.reserve(items.size());
          // One record for each item, in the order of the reply.
          for (const auto& item : items) records.push_back(PublicRecordOf(owner, item, userMap, false));
          cb->OnSuccess(records);
        };
        // If the conversion fails the caller gets its error and no records at all, although the
        // group data itself had arrived.
        group_conversion::UserOfIdentifier(owner)->GetIdCvt()->TinyIdToUserId(
            tinyids, std::move(onUsers), [cb](int code, const std::string& text) {
              IMCORE_LOGE("TinyIdToUserId failed: %d", code);
              cb->OnError(code, text);
            });
      },
      kTextParseResponseFailed);
}

}  // namespace imcore
