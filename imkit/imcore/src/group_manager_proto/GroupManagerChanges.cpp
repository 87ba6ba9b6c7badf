// The group manager's changes to a group and its members:
// "group_open_svc.modify_group_base_info", "group_open_svc.change_group_owner"
// and "group_open_svc.modify_group_member_info". Only a change of the
// user's own message option has a local effect, once the service has
// confirmed it: the group cache hears it.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/imcore/src/group_manager_proto/GroupMemberConversion.h"
#include "imkit/imcore/src/pbgen/commands/AppDefinedData.h"
#include "svccmd_group_open_svc_change_group_owner.pb.h"
#include "svccmd_group_open_svc_modify_group_base_info.pb.h"
#include "svccmd_group_open_svc_modify_group_member_info.pb.h"

namespace imcore {

namespace group_changes {

namespace modify_base = corvane::im::im_service::modify_group_base_info;
namespace change_owner = corvane::im::im_service::change_group_owner;
namespace modify_member = corvane::im::im_service::modify_group_member_info;

// Goes with msg_sub_cmd0x1_req_body, which both member changes fill with a single member.
constexpr uint32_t kSubCmdOneMember = 1;

// Type codes of the single-field forms.
enum BaseInfoType : uint32_t {
  // These values are part of the public interface: callers pass them as plain numbers, so
  // renumbering would change what existing calls modify.
  kBaseName = 1,
  kBaseIntroduction = 2,
  // The one code whose value travels in `number`; the others use `text`.
  kBaseAddOpt = 3,
  kBaseNotification = 4,
  kBaseFaceUrl = 5,
};
// A separate numbering from BaseInfoType: code 2 is the role here but the introduction there.
enum MemberInfoType : uint32_t {
  // The one code that can also update the local group cache, and only for the user's own
  // membership.
  kMemberMsgFlag = 1,
  kMemberRole = 2,
  kMemberSilence = 3,
};

// A type code outside an operation's table answers as a request that
// cannot be built.
void RefuseType(const GroupCallbackShare<IGroupNotifyCallback>& cb, const char* what, uint32_t type) {
  // The type is logged because the caller's answer, a general serialisation error, does not name
  // it.
  IMCORE_LOGE("%s type not supported: %u", what, type);
  cb->OnError(kErrSerializeReq, kTextSerializeReqFailed);
}

// Gives 0 when the user has no own record yet, which a caller comparing with a real tiny id reads
// as somebody else.
uint64_t OwnTinyId(const std::string& owner) {
  const ZELUser* self = group_conversion::UserOfIdentifier(owner)->GetSelfUser();
  return self == nullptr ? 0 : self->tinyid;
}

void TellGroupCache(const std::string& owner, const std::string& groupId,
                    const ModifyGroupMemberInfoOption& option) {
  // Without an assistant there is no cache to tell, and the confirmed change still counts as a
  // success for the caller.
  if (GroupAssistant* assistant = group_conversion::UserOfIdentifier(owner)->GetGroupAssistant()) {
    assistant->OnGroupUpdateSelfInfo(groupId, option);
  }
}

// Sends a member change; `changed` runs once the service confirmed it.
void SendMemberChange(const std::string& owner, const modify_member::ReqBody& req, bool dump,
                      const GroupCallbackShare<IGroupNotifyCallback>& cb, std::function<void()> changed) {
  std::string body;
  // Returning here also drops `changed`, so a request that was never sent has no local effect.
  if (!group_frame::Serialise(req, "ModifyGroupMemberInfoByTinyId", cb, &body)) return;
  // `dump` governs both directions: the request here and the reply through `replyLog`.
  if (dump) IMCORE_LOGW("cmd: %s|req: %s", kCmdModifyGroupMemberInfo, BytesToHexString(body).c_str());
  group_frame::ReplyLog replyLog;
  replyLog.dumpReply = dump;
  replyLog.dumpAfterParse = true;
  group_frame::Send<modify_member::RspBody>(
      owner, kCmdModifyGroupMemberInfo, body, cb,
      [cb, changed = std::move(changed)](modify_member::RspBody&) {
        // Runs before OnSuccess so that a caller reading the group cache from its callback finds
        // the new value. It may be an empty function.
        if (changed) changed();
        cb->OnSuccess();
      },
      kTextParseRespFailed, replyLog);
}

// The one record a conversion of one member gave, or the 6011 answer.
const ZELUser* OnlyRecord(const std::vector<ZELUser>& users, const std::string& member,
                          const char* fatalFormat, const GroupCallbackShare<IGroupNotifyCallback>& cb) {
  // Points into the conversion's own vector, so the result must be used before the conversion
  // callback returns and must not be captured for later. The callers just copy the tiny id out of
  // it.
  if (!users.empty()) return &users.front();
  cb->OnError(kErrGroupUserInvalid, kTextInvalidUser);
  // `fatalFormat` is used as the format itself and gets one string argument, so it must contain
  // exactly one %s.
  IMCORE_LOGE(fatalFormat, member.c_str());
  return nullptr;
}

}  // namespace group_changes

// Changes one field, chosen by `type`. Type 3 with number 2 writes 2 as the add option and ignores
// `text`; type 1 writes `text` as the name and ignores `number`.
void GroupManager::ModifyGroupBaseInfo(const std::string& groupId, uint32_t type,
                                       const std::string& text, uint32_t number,
                                       std::shared_ptr<IGroupNotifyCallback> callback) {
  namespace gc = group_changes;
  auto cb = ShareGroupCallback(std::move(callback));
  gc::modify_base::ReqBody req;
  req.set_bytes_group_id(groupId);
  auto* base = req.mutable_msg_group_base_info();
  switch (type) {
    case gc::kBaseName: base->set_bytes_group_name(text); break;
    case gc::kBaseIntroduction: base->set_bytes_introduction(text); break;
    case gc::kBaseAddOpt: base->set_uint32_add_option(number); break;
    case gc::kBaseNotification: base->set_bytes_notification(text); break;
    case gc::kBaseFaceUrl: base->set_bytes_face_url(text); break;
    // Returns before anything is serialised, so an unknown type reaches the caller as an error and
    // the service sees no request.
    default: gc::RefuseType(cb, "ModifyGroupBaseInfo", type); return;
  }
  std::string body;
  if (!group_frame::Serialise(req, "ModifyGroupBaseInfo", cb, &body)) return;
  group_frame::Send<gc::modify_base::RspBody>(identifier_, kCmdModifyGroupBaseInfo, body, cb,
                                              [cb](gc::modify_base::RspBody&) { cb->OnSuccess(); });
}

// Changes several fields in one request. Each flag bit is tested on its own, and a field whose bit
// is missing stays out of the message even if `option` holds a value for it.
void GroupManager::ModifyGroupBaseInfo(const ModifyGroupBaseInfoOption& option,
                                       std::shared_ptr<IGroupNotifyCallback> callback) {
  namespace gc = group_changes;
  auto cb = ShareGroupCallback(std::move(callback));
  gc::modify_base::ReqBody req;
  req.set_bytes_group_id(option.groupId);
  // Always attached, also when nothing but custom fields (or nothing) changes.
  auto* base = req.mutable_msg_group_base_info();
  if (option.flags & kModifyGroupName) base->set_bytes_group_name(option.groupName);
  if (option.flags & kModifyGroupNotification) base->set_bytes_notification(option.notification);
  if (option.flags & kModifyGroupIntroduction) base->set_bytes_introduction(option.introduction);
  if (option.flags & kModifyGroupFaceUrl) base->set_bytes_face_url(option.faceURL);
  if (option.flags & kModifyGroupAddOpt) base->set_uint32_add_option(option.addOpt);
  if (option.flags & kModifyGroupMaxMemberNum) base->set_uint32_max_member_num(option.maxMemberNum);
  // Custom fields have no flag bit: whatever the map holds is handed over for writing.
  WriteAppDefinedMap(option.customInfo, base->mutable_rpt_msg_app_defined_data());
  // An optional separates leaving an option alone from setting it to 0: with kModifyGroupVisible
  // set and `visible` 0 the value 0 is passed on, without the bit nothing is.
  WriteGroupOptionsChange(
      (option.flags & kModifyGroupVisible) ? std::optional<uint32_t>(option.visible) : std::nullopt,
      (option.flags & kModifyGroupSearchable) ? std::optional<uint32_t>(option.searchable)
                                              : std::nullopt,
      base->mutable_rpt_msg_group_option());
  std::string body;
  if (!group_frame::Serialise(req, "ModifyGroupBaseInfo", cb, &body)) return;
  IMCORE_LOGW("cmd: %s|req: %s", kCmdModifyGroupBaseInfo, BytesToHexString(body).c_str());
  group_frame::ReplyLog replyLog;
  replyLog.dumpReply = true;
  replyLog.dumpAfterParse = true;
  group_frame::Send<gc::modify_base::RspBody>(
      identifier_, kCmdModifyGroupBaseInfo, body, cb,
      [cb](gc::modify_base::RspBody&) { cb->OnSuccess(); }, kTextParseRespFailed, replyLog);
}

// Converts the new owner's identifier first, since the request names that person by tiny id, and
// sends the change from the conversion's callback.
void GroupManager::ModifyGroupOwner(const std::string& groupId, const std::string& newOwner,
                                    std::shared_ptr<IGroupNotifyCallback> callback) {
  namespace gc = group_changes;
  auto cb = ShareGroupCallback(std::move(callback));
  // Here `owner` is the signed-in user on whose behalf the request goes out, not the group's
  // owner; that one is `newOwner`.
  const std::string owner = identifier_;
  group_conversion::ConvertMembers<IGroupNotifyCallback>(
      owner, "ModifyGroupOwner", {newOwner}, cb,
      [owner, groupId, newOwner, cb](const std::vector<ZELUser>& users,
                                     const std::map<uint64_t, std::string>&) {
        const ZELUser* record = gc::OnlyRecord(users, newOwner, "ModifyGroupOwner invalid user: %s", cb);
        // OnlyRecord has already answered the caller with 6011, so this must return without
        // another answer.
        if (record == nullptr) return;
        gc::change_owner::ReqBody req;
        req.set_bytes_group_id(groupId);
        req.set_uint64_new_owner_tiny_id(record->tinyid);
        std::string body;
        if (!group_frame::Serialise(req, "ModifyGroupOwner", cb, &body)) return;
        group_frame::Send<gc::change_owner::RspBody>(owner, kCmdChangeGroupOwner, body, cb,
                                                     [cb](gc::change_owner::RspBody&) { cb->OnSuccess(); });
      });
}

// Finds the tiny id and leaves the actual change to ModifyGroupMemberInfoByTinyId, which also
// checks `type`. For another member, an unknown type is therefore refused only after the
// conversion has succeeded.
void GroupManager::ModifyGroupMemberInfo(const std::string& member, const std::string& groupId,
                                         uint32_t type, uint32_t value,
                                         std::shared_ptr<IGroupNotifyCallback> callback) {
  namespace gc = group_changes;
  // Held in a local so that the user object stays alive while `self`, a plain pointer obtained
  // from it, is read.
  std::shared_ptr<UserImp> user = group_conversion::UserOfIdentifier(identifier_);
  const ZELUser* self = user->GetSelfUser();
  // Oneself needs no conversion: the own record has the tiny id.
  if (self != nullptr && member == self->identifier) {
    // The callback is passed on unwrapped, as the called method makes its own share of it.
    ModifyGroupMemberInfoByTinyId(self->tinyid, groupId, type, value, std::move(callback));
    return;
  }
  auto cb = ShareGroupCallback(std::move(callback));
  const std::string owner = identifier_;
  group_conversion::ConvertMembers<IGroupNotifyCallback>(
      owner, "ModifyGroupMemberInfo", {member}, cb,
      [owner, member, groupId, type, value, cb](const std::vector<ZELUser>& users,
                                                const std::map<uint64_t, std::string>&) {
        const ZELUser* record =
            gc::OnlyRecord(users, member, "ModifyGroupMemberInfo invalid user: %s", cb);
        if (record == nullptr) return;
        std::shared_ptr<UserImp> u = group_conversion::UserOfIdentifier(owner);
        // The share of the caller's callback goes on to the request.
        struct Forward final : IGroupNotifyCallback {
          explicit Forward(GroupCallbackShare<IGroupNotifyCallback> c) : cb(std::move(c)) {}
          void OnSuccess() override { cb->OnSuccess(); }
          void OnError(int code, const std::string& text) override { cb->OnError(code, text); }
          GroupCallbackShare<IGroupNotifyCallback> cb;
        };
        // Reached through the user and not through `this`, so the lambda does not rely on the
        // manager that started the conversion.
        u->GetGroupMgr()->ModifyGroupMemberInfoByTinyId(record->tinyid, groupId, type, value,
                                                        std::make_shared<Forward>(cb));
      });
}

// Sends one field of one member without any conversion. The two-step form above ends here for
// oneself and for others alike.
void GroupManager::ModifyGroupMemberInfoByTinyId(uint64_t tinyId, const std::string& groupId,
                                                 uint32_t type, uint32_t value,
                                                 std::shared_ptr<IGroupNotifyCallback> callback) {
  namespace gc = group_changes;
  auto cb = ShareGroupCallback(std::move(callback));
  gc::modify_member::ReqBody req;
  req.set_uint32_sub_cmd(gc::kSubCmdOneMember);
  auto* sub = req.mutable_msg_sub_cmd0x1_req_body();
  sub->set_bytes_group_id(groupId);
  auto* info = sub->mutable_msg_member_info();
  info->set_uint64_member_tiny_id(tinyId);
  switch (type) {
    case gc::kMemberMsgFlag: info->set_uint32_recv_msg_option(value); break;
    case gc::kMemberRole: info->set_uint32_role(value); break;
    case gc::kMemberSilence: info->set_uint32_silence_time(value); break;
    default: gc::RefuseType(cb, "ModifyGroupMemberInfoByTinyId", type); return;
  }
  const std::string owner = identifier_;
  // After the confirmation the cache is told only if the change was the receive option and the
  // tiny id is the user's own. A role change, or another member's option, ends with the caller's
  // answer alone.
  gc::SendMemberChange(owner, req, false, cb, [owner, tinyId, groupId, type, value] {
    if (type != gc::kMemberMsgFlag || tinyId != gc::OwnTinyId(owner)) return;
    ModifyGroupMemberInfoOption option;
    option.groupId = groupId;
    // Marks the message option as the single valid field of this record; the rest keep their
    // defaults.
    option.flags = kModifyMemberMsgFlag;
    option.msgFlag = value;
    gc::TellGroupCache(owner, groupId, option);
  });
}

// Changes several fields of one member in a single request, with the flag bits choosing them, and
// dumps request and reply, which the tiny id form does not.
void GroupManager::ModifyGroupMemberInfo(const ModifyGroupMemberInfoOption& option,
                                         std::shared_ptr<IGroupNotifyCallback> callback) {
  namespace gc = group_changes;
  auto cb = ShareGroupCallback(std::move(callback));
  const std::string owner = identifier_;
  // Converted also for oneself.
  group_conversion::ConvertMembers<IGroupNotifyCallback>(
      owner, "ModifyGroupMemberInfo", {option.member}, cb,
      [owner, option, cb](const std::vector<ZELUser>& users, const std::map<uint64_t, std::string>&) {
        const ZELUser* record =
            gc::OnlyRecord(users, option.member, "ModifyGroupMemberInfo invalid user: %s", cb);
        if (record == nullptr) return;
        gc::modify_member::ReqBody req;
        req.set_uint32_sub_cmd(gc::kSubCmdOneMember);
        auto* sub = req.mutable_msg_sub_cmd0x1_req_body();
        sub->set_bytes_group_id(option.groupId);
        auto* info = sub->mutable_msg_member_info();
        info->set_uint64_member_tiny_id(record->tinyid);
        // With only the role and name card bits set, those two are written and the receive option
        // and silence time stay out of the message.
        if (option.flags & kModifyMemberMsgFlag) info->set_uint32_recv_msg_option(option.msgFlag);
        if (option.flags & kModifyMemberRole) info->set_uint32_role(option.role);
        if (option.flags & kModifyMemberSilence) info->set_uint32_silence_time(option.silenceTime);
        if (option.flags & kModifyMemberNameCard) info->set_bytes_name_card(option.nameCard);
        // Written without a flag test, like the custom fields of a group.
        WriteAppDefinedMap(option.customInfo, info->mutable_rpt_msg_app_defined_data());
        gc::SendMemberChange(owner, req, true, cb, [owner, option] {
          // Oneself is recognised by identifier here, whereas the single-field form compares tiny
          // ids. The cache gets the caller's whole `option`, with its flags telling which fields
          // were changed.
          if (option.member == owner && (option.flags & kModifyMemberMsgFlag)) {
            gc::TellGroupCache(owner, option.groupId, option);
          }
        });
      });
}

}  // namespace imcore
