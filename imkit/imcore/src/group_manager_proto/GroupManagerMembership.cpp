// The group manager's membership commands: "group_open_svc.destroy_group",
// "group_open_svc.delete_group_member", "group_open_svc.invite_join_group_member",
// "group_open_svc.apply_join_group" and "group_open_svc.quit_group".
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/imcore/src/group_manager_proto/GroupMemberConversion.h"
#include "imkit/imcore/src/group_manager_proto/GroupRequestFrame.h"
#include "svccmd_group_open_svc_apply_join_group.pb.h"
#include "svccmd_group_open_svc_delete_group_member.pb.h"
#include "svccmd_group_open_svc_destroy_group.pb.h"
#include "svccmd_group_open_svc_invite_join_group_member.pb.h"
#include "svccmd_group_open_svc_quit_group.pb.h"

namespace imcore {

namespace group_membership {

namespace destroy_group = corvane::im::im_service::destroy_group;
namespace delete_member = corvane::im::im_service::delete_group_member;
namespace invite_member = corvane::im::im_service::invite_join_group_member;
namespace apply_join = corvane::im::im_service::apply_join_group;
namespace quit_group = corvane::im::im_service::quit_group;

// Goes into the sub-command field of the delete, invite and apply requests, whose arguments travel
// in msg_sub_cmd0x1_req_body. The number and that body belong together, so a change to one needs
// the other. The destroy and quit requests have no sub-command and put the group id straight into
// ReqBody.
constexpr uint32_t kSubCmdMembership = 1;

using group_conversion::ConvertMembers;
using group_conversion::UserOfIdentifier;

}  // namespace group_membership

// Works in two stages: the request is built and sent here, and the local cleanup waits in the
// reply handler. Polling and the cookie are therefore left alone when the request does not
// serialise, unlike QuitGroup, which stops polling before it builds anything.
void GroupManager::DeleteGroup(const std::string& groupId, std::shared_ptr<IGroupNotifyCallback> callback) {
  namespace gm = group_membership;
  auto cb = ShareGroupCallback(std::move(callback));
  gm::destroy_group::ReqBody req;
  req.set_bytes_group_id(groupId);
  std::string body;
  if (!group_frame::Serialise(req, "DeleteGroup", cb, &body)) return;
  // A copy, because the reply handler captures values and not `this`. It finds the user again by
  // identifier when the reply arrives, so it does not depend on this GroupManager still existing
  // then.
  const std::string owner = identifier_;
  group_frame::Send<gm::destroy_group::RspBody>(
      owner, kCmdDestroyGroup, body, cb, [owner, groupId, cb](gm::destroy_group::RspBody&) {
        // The dissolved group's conversation stays; its messages stop.
        MsgManager* manager = gm::UserOfIdentifier(owner)->GetMsgManager();
        // A user without a message manager has nothing to clean up here, and the callback still
        // hears success, since the service has already answered.
        if (manager != nullptr) {
          manager->QuitLongPollingGroup(groupId);
          manager->ClearGroupCookie(groupId);
        }
        cb->OnSuccess();
      });
}

// Runs as a chain: ConvertMembers resolves the identifiers, its continuation builds and sends the
// request, and the reply handler reports. If the conversion fails, ConvertMembers answers the
// callback itself and no request goes out.
void GroupManager::DeleteGroupMember(const std::string& groupId, const Ids& members,
                                     std::shared_ptr<IGroupMemberResultCallback> callback,
                                     const std::string& reason) {
  namespace gm = group_membership;
  auto cb = ShareGroupCallback(std::move(callback));
  const std::string owner = identifier_;
  gm::ConvertMembers<IGroupMemberResultCallback>(
      owner, "DeleteGroupMember", members, cb,
      [owner, groupId, reason, cb](const std::vector<ZELUser>& users,
                                   const std::map<uint64_t, std::string>& byTinyId) {
        gm::delete_member::ReqBody req;
        req.set_uint32_sub_cmd(gm::kSubCmdMembership);
        auto* sub = req.mutable_msg_sub_cmd0x1_req_body();
        sub->set_bytes_group_id(groupId);
        // Takes the ids from the record list and not from the map, so two records with the same
        // tiny id are both sent, although the result below lists that id once.
        for (const ZELUser& user : users) sub->add_rpt_uint64_member_tiny_id(user.tinyid);
        // An empty reason leaves the field unset instead of sending an empty text.
        if (!reason.empty()) sub->set_bytes_reason(reason);
        std::string body;
        if (!group_frame::Serialise(req, "DeleteGroupMember", cb, &body)) return;
        group_frame::Send<gm::delete_member::RspBody>(
            owner, kCmdDeleteGroupMember, body, cb, [byTinyId, cb](gm::delete_member::RspBody&) {
              // Every member asked for counts as removed, in tiny id order;
              // the reply's own list is not read.
              std::vector<MemberResult> results;
              // The map's order replaces the caller's. If "bob" converts to 9 and "amy" to 4, a
              // request for bob, amy reports amy first and then bob, so callers have to match
              // results by identifier and not by position.
              for (const auto& [tinyid, member] : byTinyId) {
                results.push_back(MemberResult{member, kMemberResultRemoved});
              }
              cb->OnSuccess(results);
            });
      });
}

// Follows the same conversion, request and reply chain as DeleteGroupMember, but the outcome of
// each member comes from the service's reply instead of being assumed.
void GroupManager::InviteGroupMember(const std::string& groupId, const Ids& members,
                                     std::shared_ptr<IGroupMemberResultCallback> callback) {
  namespace gm = group_membership;
  // Without a callback nothing happens at all: neither the conversion nor the invitation is
  // started. The other commands here have no such early exit.
  if (callback == nullptr) return;
  auto cb = ShareGroupCallback(std::move(callback));
  const std::string owner = identifier_;
  gm::ConvertMembers<IGroupMemberResultCallback>(
      owner, "InviteGroupMember", members, cb,
      [owner, groupId, cb](const std::vector<ZELUser>& users,
                           const std::map<uint64_t, std::string>& byTinyId) {
        gm::invite_member::ReqBody req;
        req.set_uint32_sub_cmd(gm::kSubCmdMembership);
        auto* sub = req.mutable_msg_sub_cmd0x1_req_body();
        sub->set_bytes_group_id(groupId);
        for (const ZELUser& user : users) {
          // Each invited member gets a sub-message of its own, where the delete request carries a
          // flat list of ids.
          sub->add_rpt_msg_member_info()->set_uint64_member_tiny_id(user.tinyid);
        }
        std::string body;
        if (!group_frame::Serialise(req, "InviteGroupMember", cb, &body)) return;
        group_frame::Send<gm::invite_member::RspBody>(
            owner, kCmdInviteGroupMember, body, cb,
            [byTinyId, cb](gm::invite_member::RspBody& rsp) {
              // Reply order; a tiny id the request did not carry is left out.
              std::vector<MemberResult> results;
              for (const auto& joined : rsp.msg_sub_cmd0x1_rsp_body().rpt_msg_joined_member()) {
                // The reply names members by tiny id only, so the map from the conversion turns
                // them back into identifiers. With 4 -> "amy" and 9 -> "bob", a reply of 9, 7, 4
                // yields bob and then amy, each with its own status, and 7 is dropped. A member
                // the reply does not mention is missing from the results.
                auto found = byTinyId.find(joined.uint64_member_tiny_id());
                if (found == byTinyId.end()) continue;
                results.push_back(MemberResult{found->second, joined.uint32_status()});
              }
              cb->OnSuccess(results);
            });
      });
}

// Sends the application, then lets the reply decide how much local work follows: none when there
// is no body or the join is pending, a polling start when a key came along, and a sequence query
// otherwise. Each of these paths calls OnSuccess exactly once, so a new branch must answer and
// return as well.
void GroupManager::ApplyJoinGroup(const std::string& groupId, const std::string& msg,
                                  std::shared_ptr<IGroupNotifyCallback> callback) {
  namespace gm = group_membership;
  auto cb = ShareGroupCallback(std::move(callback));
  gm::apply_join::ReqBody req;
  req.set_uint32_sub_cmd(gm::kSubCmdMembership);
  auto* sub = req.mutable_msg_sub_cmd0x1_req_body();
  sub->set_bytes_group_id(groupId);
  sub->set_bytes_msg(msg);
  std::string body;
  if (!group_frame::Serialise(req, "JoinGroup", cb, &body)) return;
  IMCORE_LOGE("apply_join_group|groupid: %s", groupId.c_str());
  IMCORE_LOGW("cmd: %s|req: %s", kCmdApplyJoinGroup, BytesToHexString(body).c_str());
  const std::string owner = identifier_;
  // Only adjusts what is logged about the reply; the handler below does not depend on it.
  group_frame::ReplyLog replyLog;
  replyLog.doneLine = "apply_join_group done|groupid: " + groupId;
  replyLog.dumpReply = true;
  group_frame::Send<gm::apply_join::RspBody>(
      owner, kCmdApplyJoinGroup, body, cb,
      [owner, groupId, cb](gm::apply_join::RspBody& rsp) {
        std::shared_ptr<UserImp> user = gm::UserOfIdentifier(owner);
        MsgManager* manager = user->GetMsgManager();
        // The next push or sync of the group starts its sequence afresh.
        GetGroupSeqCache(manager)->Erase(groupId);
        // A reply without the sub-command body has neither a pending flag nor a key to read, so it
        // counts as plain success. The cached sequence has been erased by this point on every
        // path.
        if (!rsp.has_msg_sub_cmd0x1_rsp_body()) {
          cb->OnSuccess();
          return;
        }
        const auto& joined = rsp.msg_sub_cmd0x1_rsp_body();
        // The application still awaits a decision, so polling must not start yet. The callback
        // hears the same OnSuccess as for a completed join and cannot tell the two apart.
        if (joined.uint32_join_pending() != 0) {
          cb->OnSuccess();
          return;
        }
        IMCORE_LOGI("applyJoin group succ");
        // A key means the group's messages are fetched by long polling, so the sequence query
        // further down is skipped. The callback hears success even when there is no message
        // manager to start the polling.
        if (!joined.bytes_long_polling_key().empty()) {
          IMCORE_LOGI("join long polling group : group=%s", groupId.c_str());
          if (manager != nullptr) {
            manager->JoinLongPollingGroup(groupId, joined.bytes_long_polling_key());
          }
          cb->OnSuccess();
          return;
        }
        // The sequence query only prepares the group's messages; the join
        // itself has succeeded either way.
        user->GetGroupMgr()->GetMsgSeq(
            groupId,
            [cb] {
              IMCORE_LOGI("applyJoin group, GetMsgSeq succ");
              cb->OnSuccess();
            },
            [cb](int code, const std::string& text) {
              IMCORE_LOGE("applyJoin group, GetMsgSeq failed code: %d|desc: %s", code,
                          text.c_str());
              cb->OnSuccess();
            });
      },
      kTextParseRespFailed, replyLog);
}

void GroupManager::QuitGroup(const std::string& groupId, std::shared_ptr<IGroupNotifyCallback> callback) {
  namespace gm = group_membership;
  auto cb = ShareGroupCallback(std::move(callback));
  const std::string owner = identifier_;
  // Whatever the service answers, this device stops polling the group.
  if (MsgManager* manager = gm::UserOfIdentifier(owner)->GetMsgManager()) {
    // Comes before the request is built, so polling has ended even if serialising fails and the
    // method returns early.
    manager->QuitLongPollingGroup(groupId);
  }
  gm::quit_group::ReqBody req;
  req.set_bytes_group_id(groupId);
  std::string body;
  if (!group_frame::Serialise(req, "GroupManager", cb, &body)) return;
  IMCORE_LOGI("quit_group|groupid: %s", groupId.c_str());
  group_frame::ReplyLog replyLog;
  replyLog.doneLine = "quit_group done|groupid: " + groupId;
  group_frame::Send<gm::quit_group::RspBody>(
      owner, kCmdQuitGroup, body, cb,
      [owner, groupId, cb](gm::quit_group::RspBody&) {
        // The conversation and the cookie go only once the reply is in; until then the
        // conversation stays in place, though it is no longer polled. DeleteGroup differs here, as
        // it clears the cookie but keeps the conversation. The user is looked up again because
        // this runs after QuitGroup has returned.
        if (MsgManager* manager = gm::UserOfIdentifier(owner)->GetMsgManager()) {
          manager->DeleteSession(kGroupSession, groupId);
          manager->ClearGroupCookie(groupId);
        }
        cb->OnSuccess();
      },
      kTextParseRespFailed, replyLog);
}

}  // namespace imcore
