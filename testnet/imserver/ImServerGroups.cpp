// The access point's group commands: dissolving a group
// ("group_open_svc.destroy_group"), removing and inviting members
// ("group_open_svc.delete_group_member",
// "group_open_svc.invite_join_group_member"), applying to join
// ("group_open_svc.apply_join_group"), leaving
// ("group_open_svc.quit_group"), the group information
// ("group_open_svc.get_group_info" sub-commands 1, 8 and 16), the paged
// member list and the message sequence (sub-commands 2 and 9),
// creating a group ("group_open_svc.create_group"), the account's group
// list ("group_open_tcp_svc.get_group_list"), public information
// ("group_open_svc.get_group_public_info" sub-command 1) and the search
// by name (sub-command 2), the join applications waiting for an owner
// ("group_open_svc.get_pendency", "group_open_svc.report_pendency"),
// answering
// applications and invitations ("group_open_svc.handle_apply_join_group_request",
// "group_open_svc.handle_invite_join_group_request") and the changes
// ("group_open_svc.modify_group_base_info", "group_open_svc.change_group_owner",
// "group_open_svc.modify_group_member_info"), answered from the groups
// that tests keep; and the push of an accepted group message to the
// group's other members. A request speaks for the account of its frame.
#include <algorithm>

#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imsvc_msg_common.pb.h"
#include "svccmd_group_open_svc_apply_join_group.pb.h"
#include "svccmd_group_open_svc_change_group_owner.pb.h"
#include "svccmd_group_open_svc_create_group.pb.h"
#include "svccmd_group_open_svc_get_group_list.pb.h"
#include "svccmd_group_open_svc_get_group_public_info.pb.h"
#include "svccmd_group_open_svc_handle_apply_join_group_request.pb.h"
#include "svccmd_group_open_svc_handle_invite_join_group_request.pb.h"
#include "svccmd_group_open_svc_modify_group_base_info.pb.h"
#include "svccmd_group_open_svc_modify_group_member_info.pb.h"
#include "svccmd_group_open_svc_delete_group_member.pb.h"
#include "svccmd_group_open_svc_destroy_group.pb.h"
#include "svccmd_group_open_svc_get_group_info.pb.h"
#include "svccmd_group_open_svc_get_pendency.pb.h"
#include "svccmd_group_open_svc_report_pendency.pb.h"
#include "svccmd_group_open_svc_invite_join_group_member.pb.h"
#include "svccmd_group_open_svc_quit_group.pb.h"
#include "svccmd_im_push_msg_push.pb.h"
#include "testnet/imserver/ImServerImpl.h"

namespace testnet {

namespace group_handlers {

namespace destroy_group = corvane::im::im_service::destroy_group;
namespace delete_member = corvane::im::im_service::delete_group_member;
namespace invite_member = corvane::im::im_service::invite_join_group_member;
namespace apply_join = corvane::im::im_service::apply_join_group;
namespace quit_group = corvane::im::im_service::quit_group;
namespace group_info = corvane::im::im_service::get_group_info;
namespace msg_push = corvane::im::im_service::msg_push;
namespace create_group = corvane::im::im_service::create_group;
namespace group_list = corvane::im::im_service::get_group_list;
namespace group_public = corvane::im::im_service::get_group_public_info;
namespace handle_join = corvane::im::im_service::handle_apply_join_group_member_request;
namespace handle_invite = corvane::im::im_service::handle_invite_join_group_request;
namespace modify_base = corvane::im::im_service::modify_group_base_info;
namespace change_owner = corvane::im::im_service::change_group_owner;
namespace modify_member = corvane::im::im_service::modify_group_member_info;
namespace get_pendency = corvane::im::im_service::get_pendency;
namespace report_pendency = corvane::im::im_service::report_pendency;

constexpr const char* kCmdDestroyGroup = "group_open_svc.destroy_group";
constexpr const char* kCmdDeleteMember = "group_open_svc.delete_group_member";
constexpr const char* kCmdInviteMember = "group_open_svc.invite_join_group_member";
constexpr const char* kCmdApplyJoin = "group_open_svc.apply_join_group";
constexpr const char* kCmdQuitGroup = "group_open_svc.quit_group";
constexpr const char* kCmdGroupInfo = "group_open_svc.get_group_info";
constexpr const char* kCmdPush = "im_open_push.msg_push";
constexpr const char* kCmdCreateGroup = "group_open_svc.create_group";
constexpr const char* kCmdGroupList = "group_open_tcp_svc.get_group_list";
constexpr const char* kCmdPublicInfo = "group_open_svc.get_group_public_info";
constexpr const char* kCmdHandleJoin = "group_open_svc.handle_apply_join_group_request";
constexpr const char* kCmdHandleInvite = "group_open_svc.handle_invite_join_group_request";
constexpr const char* kCmdModifyBase = "group_open_svc.modify_group_base_info";
constexpr const char* kCmdChangeOwner = "group_open_svc.change_group_owner";
constexpr const char* kCmdModifyMember = "group_open_svc.modify_group_member_info";
constexpr uint32_t kSubCmdMsgSeq = 9;
constexpr uint32_t kSubCmdOne = 1;
constexpr const char* kNewGroupIdPrefix = "@TGS#";
constexpr uint32_t kRoleOwner = 400;
constexpr uint32_t kDecisionAccept = 1;
constexpr uint32_t kCodeGroupIdUsed = 10025;
constexpr uint32_t kMsgTypeGroup = 0x234;
constexpr uint32_t kSubCmdMemberList = 2;
// Sub-commands of the group information: base data, own member data,
// chosen members; of the public information: the search by name.
constexpr uint32_t kSubCmdGroupBase = 1;
constexpr uint32_t kSubCmdSelfInfo = 8;
constexpr uint32_t kSubCmdMembers = 16;
constexpr uint32_t kSubCmdSearch = 2;
constexpr const char* kCmdGetPendency = "group_open_svc.get_pendency";
constexpr const char* kCmdReportPendency = "group_open_svc.report_pendency";
// A group that is not to be found by a search sets this option to "1".
constexpr const char* kOptionUnSearchability = "UnSearchability";
constexpr const char* kGroupTypePublic = "Public";

// Role of a member added by an invitation or an application.
constexpr uint32_t kRoleMember = 200;
// Invitation results per member.
constexpr uint32_t kInviteJoined = 0;
constexpr uint32_t kInviteAlreadyMember = 2;
constexpr uint32_t kInviteUnknownAccount = 3;
// Refusals of a whole request.
constexpr uint32_t kCodeSubCmd = 10003;
constexpr uint32_t kCodeNotOwner = 10004;
constexpr uint32_t kCodeNotMember = 10007;
constexpr uint32_t kCodeNoGroup = 10010;
constexpr uint32_t kCodeAlreadyMember = 10013;
constexpr uint32_t kCodeNoAccount = 10015;

using Members = std::vector<GroupMemberRecord>;

Members::iterator FindMember(Members& members, uint64_t tinyId) {
  return std::find_if(members.begin(), members.end(),
                      [tinyId](const GroupMemberRecord& m) { return m.tinyId == tinyId; });
}

bool IsMember(const GroupRecord& group, uint64_t tinyId) {
  return std::any_of(group.members.begin(), group.members.end(),
                     [tinyId](const GroupMemberRecord& m) { return m.tinyId == tinyId; });
}

template <class Rsp>
void Refuse(Rsp& rsp, uint32_t code, const std::string& text) {
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(code);
  rsp.mutable_msg_cmd_error_code()->set_bytes_err_msg(text);
}

// What a filler gets: the requesting account's tiny id, the frame's time
// and the server's state (its mutex held).
struct Context {
  uint64_t self = 0;
  uint32_t now = 0;
  ImServer::Impl& server;
  // The kept group, or a refusal in `rsp` and null.
  template <class Rsp>
  GroupRecord* group(const std::string& groupId, Rsp& rsp) {
    auto found = server.groups.find(groupId);
    if (found == server.groups.end()) {
      Refuse(rsp, kCodeNoGroup, "group does not exist");
      return nullptr;
    }
    return &found->second;
  }
  template <class Rsp>
  GroupRecord* memberGroup(const std::string& groupId, Rsp& rsp) {
    GroupRecord* g = group(groupId, rsp);
    if (g != nullptr && !IsMember(*g, self)) {
      Refuse(rsp, kCodeNotMember, "not a member of the group");
      return nullptr;
    }
    return g;
  }
  template <class Rsp>
  GroupRecord* ownedGroup(const std::string& groupId, Rsp& rsp) {
    GroupRecord* g = group(groupId, rsp);
    if (g != nullptr && g->owner != self) {
      Refuse(rsp, kCodeNotOwner, "not the group's owner");
      return nullptr;
    }
    return g;
  }
};

// Parses the request, applies the scripted error or garbling, and lets
// `fill` answer; a reply without an error record is a success.
template <class Req, class Rsp, class Fill>
std::optional<SsoReply> Answer(ImServer::Impl& server, const SsoRequestRecord& request, Fill fill) {
  Req req;
  if (!imcore::parseFramedSsoMessage(request.body, req)) {
    server.log(request.command + " body does not parse");
    return std::nullopt;
  }
  const uint32_t now = server.now();
  Rsp rsp;
  {
    std::lock_guard<std::mutex> lock(server.mutex);
    if (server.garbledGroups.count(request.command) != 0) return unparsableReply();
    auto error = server.groupErrors.find(request.command);
    if (error != server.groupErrors.end()) {
      Refuse(rsp, error->second.first, error->second.second);
    } else {
      Context context{ImServer::Impl::tinyIdOfAccount(request.account), now, server};
      fill(req, rsp, context);
      if (!rsp.has_msg_cmd_error_code()) rsp.mutable_msg_cmd_error_code()->set_uint32_code(0);
    }
  }
  return framedReply(rsp);
}

// The filter's custom keys with the values of a group or member, for the keys it has.
template <class Filter, class Out>
void FillCustom(const Filter& filter, const std::map<std::string, std::string>& custom, Out* out) {
  for (const auto& wanted : filter) {
    auto found = custom.find(wanted.bytes_key());
    if (found == custom.end()) continue;
    auto* entry = out->Add();
    entry->set_bytes_key(found->first);
    entry->set_bytes_value(found->second);
  }
}

// One member as a member page gives it: the tiny id always, the other
// fields the filter names, the custom fields of the filter's keys that the
// member has.
void FillPageMember(const GroupMemberRecord& member, const group_info::GroupMemberInfo& filter,
                    group_info::GroupMemberInfo* out) {
  out->set_uint64_member_tiny_id(member.tinyId);
  if (filter.has_uint32_join_time()) out->set_uint32_join_time(member.joinTime);
  if (filter.has_uint32_msg_flag()) out->set_uint32_msg_flag(member.msgFlag);
  if (filter.has_uint32_role()) out->set_uint32_role(member.role);
  if (filter.has_uint32_shutup_time()) out->set_uint32_shutup_time(0);
  if (filter.has_bytes_name_card()) out->set_bytes_name_card(member.nameCard);
  FillCustom(filter.rpt_msg_app_defined_data(), member.custom, out->mutable_rpt_msg_app_defined_data());
}

// Adds `tinyId` as a member with `role` unless it is one already.
void AddMember(GroupRecord& group, uint64_t tinyId, uint32_t role, uint32_t now) {
  if (IsMember(group, tinyId)) return;
  group.members.push_back(GroupMemberRecord{tinyId, role, now, "", 0, {}});
}

// Every change raises the group's information version.
void Changed(GroupRecord& group, uint32_t now) {
  ++group.infoSeq;
  group.lastInfoTime = now;
}

// Copies app-defined entries into a map; an entry without a value removes
// the key.
template <class Entries>
void MergeEntries(const Entries& entries, std::map<std::string, std::string>& into) {
  for (const auto& e : entries) {
    if (e.has_bytes_value()) {
      into[e.bytes_key()] = e.bytes_value();
    } else {
      into.erase(e.bytes_key());
    }
  }
}

uint32_t NextMsgSeq(const ImServer::Impl& server, const std::string& groupId) {
  auto found = server.groupSeqs.find(groupId);
  return (found == server.groupSeqs.end() ? 0 : found->second) + 1;
}

// The base fields a group list entry and a group of the group information
// share: the id always, the others the filter names, the custom fields of
// the filter's keys that the group has.
template <class Info>
void FillBaseFields(const std::string& groupId, const GroupRecord& group, const Info& filter,
                    const ImServer::Impl& server, Info* out) {
  out->set_bytes_group_id(groupId);
  if (filter.has_bytes_group_name()) out->set_bytes_group_name(group.name);
  if (filter.has_uint32_create_time()) out->set_uint32_create_time(group.createTime);
  if (filter.has_uint64_owner_tiny_id()) out->set_uint64_owner_tiny_id(group.owner);
  if (filter.has_uint32_info_seq()) out->set_uint32_info_seq(group.infoSeq);
  if (filter.has_uint32_last_info_time()) out->set_uint32_last_info_time(group.lastInfoTime);
  if (filter.has_uint32_next_msg_seq()) out->set_uint32_next_msg_seq(NextMsgSeq(server, groupId));
  if (filter.has_uint32_member_num()) out->set_uint32_member_num(static_cast<uint32_t>(group.members.size()));
  if (filter.has_uint32_max_member_num()) out->set_uint32_max_member_num(group.maxMemberNum);
  if (filter.has_bytes_group_type()) out->set_bytes_group_type(group.type);
  if (filter.has_bytes_notification()) out->set_bytes_notification(group.notification);
  if (filter.has_bytes_introduction()) out->set_bytes_introduction(group.introduction);
  if (filter.has_bytes_face_url()) out->set_bytes_face_url(group.faceURL);
  if (filter.has_uint32_add_option()) out->set_uint32_add_option(group.addOpt);
  FillCustom(filter.rpt_msg_app_defined_data(), group.custom, out->mutable_rpt_msg_app_defined_data());
}

// One entry of the group list: the base fields and the self information.
void FillListEntry(const std::string& groupId, const GroupRecord& group, uint64_t self,
                   const group_list::GroupBaseInfo& filter, const ImServer::Impl& server,
                   group_list::GroupBaseInfo* out) {
  FillBaseFields(groupId, group, filter, server, out);
  auto member = std::find_if(group.members.begin(), group.members.end(),
                             [self](const GroupMemberRecord& m) { return m.tinyId == self; });
  const auto& wanted = filter.msg_self_info();
  auto* mine = out->mutable_msg_self_info();
  if (wanted.has_uint32_join_time()) mine->set_uint32_join_time(member->joinTime);
  if (wanted.has_uint32_msg_flag()) mine->set_uint32_msg_flag(member->msgFlag);
  if (wanted.has_uint32_read_msg_seq()) {
    auto read = group.readSeqs.find(self);
    mine->set_uint32_read_msg_seq(read == group.readSeqs.end() ? 0 : read->second);
  }
  if (wanted.has_uint32_role()) mine->set_uint32_role(member->role);
  if (wanted.has_uint32_unread_msg_num()) mine->set_uint32_unread_msg_num(0);
  if (!group.longPollingKey.empty()) mine->set_bytes_long_polling_key(group.longPollingKey);
}

// One item of the public information; an unknown group is an item error.
void FillPublicItem(const std::string& groupId, const GroupRecord* group,
                    const group_public::GroupBasePublicInfo& filter,
                    group_public::GroupBasePublicInfo* out) {
  out->set_bytes_group_id(groupId);
  if (group == nullptr) {
    out->mutable_msg_cmd_error_code()->set_uint32_code(kCodeNoGroup);
    out->mutable_msg_cmd_error_code()->set_bytes_err_msg("group does not exist");
    return;
  }
  if (filter.has_bytes_group_name()) out->set_bytes_group_name(group->name);
  if (filter.has_bytes_group_type()) out->set_bytes_group_type(group->type);
  if (filter.has_uint32_create_time()) out->set_uint32_create_time(group->createTime);
  if (filter.has_uint64_owner_tiny_id()) out->set_uint64_owner_tiny_id(group->owner);
  if (filter.has_uint32_member_num()) out->set_uint32_member_num(static_cast<uint32_t>(group->members.size()));
  if (filter.has_uint32_max_member_num()) out->set_uint32_max_member_num(group->maxMemberNum);
  if (filter.has_bytes_introduction()) out->set_bytes_introduction(group->introduction);
  if (filter.has_bytes_face_url()) out->set_bytes_face_url(group->faceURL);
  if (filter.has_uint32_add_option()) out->set_uint32_add_option(group->addOpt);
  if (filter.has_uint32_online_member_num()) out->set_uint32_online_member_num(0);
  FillCustom(filter.rpt_msg_app_defined_data(), group->custom, out->mutable_rpt_msg_app_defined_data());
}

// One group of the group information: the base fields, the online count
// and the options of the filter's keys that the group has.
void FillGroupBase(const std::string& groupId, const GroupRecord& group,
                   const group_info::GroupBaseInfo& filter, const ImServer::Impl& server,
                   group_info::GroupBaseInfo* out) {
  FillBaseFields(groupId, group, filter, server, out);
  if (filter.has_uint32_online_member_num()) out->set_uint32_online_member_num(0);
  FillCustom(filter.rpt_msg_system_defined_data(), group.options, out->mutable_rpt_msg_system_defined_data());
}

// The groups whose name contains `text`, in id order, leaving out those
// that asked not to be found; an empty text lists the public groups (the
// chat-room list's search), every one of them.
std::vector<std::string> SearchGroups(const ImServer::Impl& server, const std::string& text) {
  std::vector<std::string> hits;
  for (const auto& [groupId, group] : server.groups) {
    auto hidden = group.options.find(kOptionUnSearchability);
    if (hidden != group.options.end() && hidden->second == "1") continue;
    const bool found = text.empty() ? group.type == kGroupTypePublic : group.name.find(text) != std::string::npos;
    if (found) hits.push_back(groupId);
  }
  return hits;
}

// A join request as the owner's page lists it.
struct PendingEntry {
  std::string groupId;
  uint64_t owner = 0;
  GroupJoinRequestRecord request;
};

// Every application to a group `self` owns, oldest first.
std::vector<PendingEntry> PendingFor(const ImServer::Impl& server, uint64_t self) {
  std::vector<PendingEntry> entries;
  for (const auto& [groupId, group] : server.groups) {
    if (group.owner != self) continue;
    for (const GroupJoinRequestRecord& request : group.joinRequests) {
      entries.push_back(PendingEntry{groupId, group.owner, request});
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const PendingEntry& a, const PendingEntry& b) {
    return a.request.time < b.request.time;
  });
  return entries;
}

// An answer to an application (the owner for the applicant in field 2) or
// to an invitation (the invitee, the answering account itself).
template <class Req, class Rsp>
void FillAnswer(const Req& req, Rsp& rsp, Context& c, bool invitation) {
  const auto& sub = req.msg_sub_cmd0x1_req_body();
  GroupRecord* group = invitation ? c.group(sub.bytes_group_id(), rsp)
                                  : c.ownedGroup(sub.bytes_group_id(), rsp);
  if (group == nullptr) return;
  const uint64_t joining = invitation ? c.self : sub.uint64_from_tiny_id();
  if (!invitation && c.server.accountsByTinyId.count(joining) == 0) {
    Refuse(rsp, kCodeNoAccount, "no such account");
    return;
  }
  rsp.set_uint32_tag2(req.uint32_sub_cmd());
  if (!invitation) {
    auto& requests = group->joinRequests;
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [joining](const GroupJoinRequestRecord& r) { return r.applicant == joining; }),
                   requests.end());
  }
  if (sub.uint32_decision() == kDecisionAccept) AddMember(*group, joining, kRoleMember, c.now);
}

}  // namespace group_handlers

void ImServer::Impl::deliverGroup(const std::string& groupId, uint64_t from,
                                  const std::string& serverMsg) {
  namespace gh = group_handlers;
  auto found = groups.find(groupId);
  if (found == groups.end()) return;
  corvane::im::im_service::msg_common::Msg msg;
  if (!msg.ParseFromString(serverMsg)) return;
  msg.mutable_msg_head()->mutable_content_head()->set_message_type(gh::kMsgTypeGroup);
  msg.mutable_msg_head()->mutable_routine_head()->mutable_group_info()->set_from_uin(from);
  gh::msg_push::ReqBody body;
  *body.mutable_msg_msg() = msg;
  auto data = imcore::frameSsoMessage(body);
  if (!data) return;
  for (const GroupMemberRecord& member : found->second.members) {
    if (member.tinyId == from) continue;
    const std::string account = std::to_string(member.tinyId);
    // Pushed from the loop once the sender's request is answered.
    post([this, data = *data, account] { pushOnLoop(gh::kCmdPush, data, account); });
  }
}

bool ImServer::pushRecentGroupMessages(const std::string& groupId, uint64_t member, size_t count,
                                       const std::function<bool(const std::string& text)>& take) {
  namespace gh = group_handlers;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto group = impl_->groups.find(groupId);
  if (group == impl_->groups.end() || !gh::IsMember(group->second, member)) return false;
  std::vector<corvane::im::im_service::msg_common::Msg> recent;
  auto history = impl_->groupHistory.find(groupId);
  if (history != impl_->groupHistory.end()) {
    for (auto it = history->second.rbegin(); it != history->second.rend() && recent.size() < count; ++it) {
      corvane::im::im_service::msg_common::Msg msg;
      if (!msg.ParseFromString(it->second)) continue;
      if (msg.msg_head().routine_head().group_info().from_uin() == member) continue;
      const auto& elems = msg.msg_body().msg_rich_text().rpt_msg_elems();
      if (elems.empty() || !elems[0].has_msg_text() || (take && !take(elems[0].msg_text().bytes_text()))) continue;
      recent.push_back(std::move(msg));
    }
  }
  const std::string account = std::to_string(member);
  for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
    it->mutable_msg_head()->mutable_content_head()->set_message_type(gh::kMsgTypeGroup);
    gh::msg_push::ReqBody body;
    *body.mutable_msg_msg() = *it;
    auto data = imcore::frameSsoMessage(body);
    if (!data) continue;
    impl_->post([impl = impl_.get(), data = *data, account] { impl->pushOnLoop(gh::kCmdPush, data, account); });
  }
  return true;
}

std::vector<std::string> ImServer::groupTexts(const std::string& groupId) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  std::vector<std::string> texts;
  auto history = impl_->groupHistory.find(groupId);
  if (history == impl_->groupHistory.end()) return texts;
  for (const auto& [seq, serverMsg] : history->second) {
    corvane::im::im_service::msg_common::Msg msg;
    if (!msg.ParseFromString(serverMsg)) continue;
    const auto& elems = msg.msg_body().msg_rich_text().rpt_msg_elems();
    if (!elems.empty() && elems[0].has_msg_text()) texts.push_back(elems[0].msg_text().bytes_text());
  }
  return texts;
}

void ImServer::setGroupTextObserver(GroupTextObserver observer) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->groupTextObserver = std::move(observer);
}

void ImServer::Impl::installGroupHandlers() {
  namespace gh = group_handlers;
  std::lock_guard<std::mutex> lock(mutex);
  handlers[gh::kCmdDestroyGroup] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::destroy_group::ReqBody, gh::destroy_group::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
          if (c.ownedGroup(req.bytes_group_id(), rsp) == nullptr) return;
          c.server.groups.erase(req.bytes_group_id());
        });
  };
  handlers[gh::kCmdDeleteMember] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::delete_member::ReqBody, gh::delete_member::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
          const auto& sub = req.msg_sub_cmd0x1_req_body();
          GroupRecord* group = c.ownedGroup(sub.bytes_group_id(), rsp);
          if (group == nullptr) return;
          rsp.set_uint32_tag2(req.uint32_sub_cmd());
          auto* out = rsp.mutable_msg_sub_cmd0x1_rsp_body();
          out->set_bytes_tag1(sub.bytes_group_id());
          for (uint64_t tinyId : sub.rpt_uint64_member_tiny_id()) {
            auto member = gh::FindMember(group->members, tinyId);
            auto* deleted = out->add_rpt_msg_deleted_member();
            deleted->set_uint64_tag1(tinyId);
            deleted->set_uint32_tag2(member == group->members.end() ? 1 : 0);
            if (member != group->members.end()) group->members.erase(member);
          }
        });
  };
  handlers[gh::kCmdInviteMember] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::invite_member::ReqBody, gh::invite_member::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
          const auto& sub = req.msg_sub_cmd0x1_req_body();
          GroupRecord* group = c.memberGroup(sub.bytes_group_id(), rsp);
          if (group == nullptr) return;
          rsp.set_uint32_tag2(req.uint32_sub_cmd());
          auto* out = rsp.mutable_msg_sub_cmd0x1_rsp_body();
          out->set_bytes_tag1(sub.bytes_group_id());
          for (const auto& wanted : sub.rpt_msg_member_info()) {
            const uint64_t tinyId = wanted.uint64_member_tiny_id();
            auto* joined = out->add_rpt_msg_joined_member();
            joined->set_uint64_member_tiny_id(tinyId);
            if (c.server.accountsByTinyId.count(tinyId) == 0) {
              joined->set_uint32_status(gh::kInviteUnknownAccount);
            } else if (gh::IsMember(*group, tinyId)) {
              joined->set_uint32_status(gh::kInviteAlreadyMember);
            } else {
              group->members.push_back(GroupMemberRecord{tinyId, gh::kRoleMember, c.now, "", 0, {}});
              joined->set_uint32_status(gh::kInviteJoined);
            }
          }
        });
  };
  handlers[gh::kCmdApplyJoin] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::apply_join::ReqBody, gh::apply_join::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
          const auto& sub = req.msg_sub_cmd0x1_req_body();
          GroupRecord* group = c.group(sub.bytes_group_id(), rsp);
          if (group == nullptr) return;
          if (gh::IsMember(*group, c.self)) {
            gh::Refuse(rsp, gh::kCodeAlreadyMember, "already a member of the group");
            return;
          }
          if (group->joinState == 0) {
            group->members.push_back(GroupMemberRecord{c.self, gh::kRoleMember, c.now, "", 0, {}});
          } else {
            // A second application replaces the first.
            auto& requests = group->joinRequests;
            const uint64_t self = c.self;
            requests.erase(std::remove_if(requests.begin(), requests.end(),
                                          [self](const GroupJoinRequestRecord& r) { return r.applicant == self; }),
                           requests.end());
            requests.push_back(GroupJoinRequestRecord{c.self, c.now, sub.bytes_msg()});
          }
          rsp.set_uint32_tag2(req.uint32_sub_cmd());
          auto* out = rsp.mutable_msg_sub_cmd0x1_rsp_body();
          out->set_uint32_join_pending(group->joinState);
          if (!group->longPollingKey.empty()) out->set_bytes_long_polling_key(group->longPollingKey);
        });
  };
  handlers[gh::kCmdQuitGroup] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::quit_group::ReqBody, gh::quit_group::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
          GroupRecord* group = c.memberGroup(req.bytes_group_id(), rsp);
          if (group == nullptr) return;
          group->members.erase(gh::FindMember(group->members, c.self));
        });
  };
  handlers[gh::kCmdCreateGroup] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::create_group::ReqBody, gh::create_group::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
          if (req.uint32_sub_cmd() != gh::kSubCmdOne) {
            gh::Refuse(rsp, gh::kCodeSubCmd, "sub-command not served");
            return;
          }
          const auto& sub = req.msg_sub_cmd0x1_req_body();
          std::string groupId = sub.bytes_group_id();
          if (groupId.empty()) {
            do {
              groupId = gh::kNewGroupIdPrefix + std::to_string(++c.server.createdGroups);
            } while (c.server.groups.count(groupId) != 0);
          } else if (c.server.groups.count(groupId) != 0) {
            gh::Refuse(rsp, gh::kCodeGroupIdUsed, "group id is used");
            return;
          }
          GroupRecord group;
          group.type = sub.bytes_group_type();
          group.name = sub.bytes_group_name();
          group.owner = c.self;
          group.notification = sub.bytes_notification();
          group.introduction = sub.bytes_introduction();
          group.faceURL = sub.bytes_face_url();
          group.addOpt = sub.uint32_add_option();
          group.maxMemberNum = sub.uint32_max_member_num();
          group.createTime = c.now;
          gh::MergeEntries(sub.rpt_msg_app_defined_data(), group.custom);
          gh::AddMember(group, c.self, gh::kRoleOwner, c.now);
          for (const auto& member : sub.rpt_msg_group_member_info()) {
            if (c.server.accountsByTinyId.count(member.uint64_member_tiny_id()) == 0) continue;
            gh::AddMember(group, member.uint64_member_tiny_id(),
                          member.has_uint32_role() ? member.uint32_role() : gh::kRoleMember, c.now);
            auto& added = *gh::FindMember(group.members, member.uint64_member_tiny_id());
            gh::MergeEntries(member.rpt_msg_app_defined_data(), added.custom);
          }
          rsp.set_uint32_tag2(req.uint32_sub_cmd());
          auto* out = rsp.mutable_msg_sub_cmd0x1_rsp_body();
          out->set_bytes_group_id(groupId);
          if (!group.longPollingKey.empty()) out->set_bytes_long_polling_key(group.longPollingKey);
          c.server.groups[groupId] = std::move(group);
        });
  };
  handlers[gh::kCmdGroupList] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::group_list::ReqBody, gh::group_list::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
          const auto& filter = req.msg_sub_cmd0x1_req_body().msg_group_base_info_filter();
          rsp.set_uint32_sub_cmd(req.uint32_sub_cmd());
          // Present also when the account is in no group.
          auto* out = rsp.mutable_msg_sub_cmd0x1_rsp_body();
          for (const auto& [groupId, group] : c.server.groups) {
            if (!gh::IsMember(group, c.self)) continue;
            gh::FillListEntry(groupId, group, c.self, filter, c.server, out->add_rpt_msg_group_base_info());
          }
        });
  };
  handlers[gh::kCmdPublicInfo] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::group_public::ReqBody, gh::group_public::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
          if (req.uint32_sub_cmd() == gh::kSubCmdSearch) {
            // One page (index from 0; size 0 is every hit) and the total.
            const auto& search = req.msg_sub_cmd0x2_req_body();
            const std::vector<std::string> hits = gh::SearchGroups(c.server, search.bytes_search_content());
            const uint64_t size = search.uint32_page_size() == 0 ? hits.size() : search.uint32_page_size();
            const uint64_t from = std::min<uint64_t>(hits.size(), size * search.uint32_page_index());
            const uint64_t to = std::min<uint64_t>(hits.size(), from + size);
            rsp.set_uint32_sub_cmd(req.uint32_sub_cmd());
            auto* page = rsp.mutable_msg_sub_cmd0x2_rsp_body();
            page->set_uint32_total_num(static_cast<uint32_t>(hits.size()));
            for (uint64_t i = from; i < to; ++i) {
              gh::FillPublicItem(hits[i], &c.server.groups.at(hits[i]),
                                 search.msg_group_base_public_info_filter(),
                                 page->add_rpt_msg_group_base_public_info());
            }
            return;
          }
          if (req.uint32_sub_cmd() != gh::kSubCmdOne) {
            gh::Refuse(rsp, gh::kCodeSubCmd, "sub-command not served");
            return;
          }
          const auto& sub = req.msg_sub_cmd0x1_req_body();
          rsp.set_uint32_sub_cmd(req.uint32_sub_cmd());
          auto* out = rsp.mutable_msg_sub_cmd0x1_rsp_body();
          for (const std::string& groupId : sub.rpt_bytes_group_id()) {
            auto found = c.server.groups.find(groupId);
            gh::FillPublicItem(groupId, found == c.server.groups.end() ? nullptr : &found->second,
                               sub.msg_group_base_public_info_filter(),
                               out->add_rpt_msg_group_base_public_info());
          }
        });
  };
  handlers[gh::kCmdHandleJoin] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::handle_join::ReqBody, gh::handle_join::RspBody>(
        *this, request,
        [](const auto& req, auto& rsp, gh::Context& c) { gh::FillAnswer(req, rsp, c, false); });
  };
  handlers[gh::kCmdHandleInvite] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::handle_invite::ReqBody, gh::handle_invite::RspBody>(
        *this, request,
        [](const auto& req, auto& rsp, gh::Context& c) { gh::FillAnswer(req, rsp, c, true); });
  };
  handlers[gh::kCmdModifyBase] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::modify_base::ReqBody, gh::modify_base::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
          GroupRecord* group = c.memberGroup(req.bytes_group_id(), rsp);
          if (group == nullptr) return;
          const auto& base = req.msg_group_base_info();
          if (base.has_bytes_group_name()) group->name = base.bytes_group_name();
          if (base.has_bytes_notification()) group->notification = base.bytes_notification();
          if (base.has_bytes_introduction()) group->introduction = base.bytes_introduction();
          if (base.has_bytes_face_url()) group->faceURL = base.bytes_face_url();
          if (base.has_uint32_add_option()) group->addOpt = base.uint32_add_option();
          if (base.has_uint32_max_member_num()) group->maxMemberNum = base.uint32_max_member_num();
          gh::MergeEntries(base.rpt_msg_app_defined_data(), group->custom);
          gh::MergeEntries(base.rpt_msg_group_option(), group->options);
          gh::Changed(*group, c.now);
        });
  };
  handlers[gh::kCmdChangeOwner] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::change_owner::ReqBody, gh::change_owner::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
          GroupRecord* group = c.ownedGroup(req.bytes_group_id(), rsp);
          if (group == nullptr) return;
          auto next = gh::FindMember(group->members, req.uint64_new_owner_tiny_id());
          if (next == group->members.end()) {
            gh::Refuse(rsp, gh::kCodeNotMember, "the new owner is not a member");
            return;
          }
          next->role = gh::kRoleOwner;
          // The owner may have removed itself from the members.
          if (auto self = gh::FindMember(group->members, c.self); self != group->members.end() &&
                                                                  self != next) {
            self->role = gh::kRoleMember;
          }
          group->owner = next->tinyId;
          gh::Changed(*group, c.now);
        });
  };
  handlers[gh::kCmdModifyMember] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::modify_member::ReqBody, gh::modify_member::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
          if (req.uint32_sub_cmd() != gh::kSubCmdOne) {
            gh::Refuse(rsp, gh::kCodeSubCmd, "sub-command not served");
            return;
          }
          const auto& sub = req.msg_sub_cmd0x1_req_body();
          GroupRecord* group = c.memberGroup(sub.bytes_group_id(), rsp);
          if (group == nullptr) return;
          const auto& info = sub.msg_member_info();
          const uint64_t target = info.uint64_member_tiny_id();
          auto member = gh::FindMember(group->members, target);
          if (member == group->members.end()) {
            gh::Refuse(rsp, gh::kCodeNotMember, "not a member of the group");
            return;
          }
          if (target != c.self && group->owner != c.self) {
            gh::Refuse(rsp, gh::kCodeNotOwner, "not the group's owner");
            return;
          }
          if (info.has_uint32_recv_msg_option()) member->msgFlag = info.uint32_recv_msg_option();
          if (info.has_uint32_role()) member->role = info.uint32_role();
          if (info.has_uint32_silence_time()) group->silences[target] = info.uint32_silence_time();
          if (info.has_bytes_name_card()) member->nameCard = info.bytes_name_card();
          gh::MergeEntries(info.rpt_msg_app_defined_data(), member->custom);
        });
  };
  handlers[gh::kCmdGetPendency] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::get_pendency::ReqBody, gh::get_pendency::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
          // The applications to the account's own groups from the start
          // time on, one page (size 0: all of them).
          const std::vector<gh::PendingEntry> entries = gh::PendingFor(c.server, c.self);
          const uint64_t read = c.server.pendencyReadTimes[c.self];
          uint32_t unread = 0;
          for (const gh::PendingEntry& e : entries) unread += e.request.time > read ? 1 : 0;
          const uint32_t size = req.uint32_num_per_page();
          for (const gh::PendingEntry& e : entries) {
            if (e.request.time < req.uint64_start_time()) continue;
            if (size != 0 && static_cast<uint32_t>(rsp.rpt_msg_pendency_item_size()) == size) {
              rsp.set_uint64_next_start_time(e.request.time);
              break;
            }
            auto* item = rsp.add_rpt_msg_pendency_item();
            item->set_bytes_group_id(e.groupId);
            item->set_uint64_from_tiny_id(e.request.applicant);
            item->set_uint64_to_tiny_id(e.owner);
            item->set_uint64_add_time(e.request.time);
            item->set_uint32_get_type(0);
            item->set_uint32_handle_status(0);
            item->set_uint32_handle_result(0);
            item->set_bytes_request_msg(e.request.message);
            item->set_bytes_auth_key("auth:" + e.groupId + ":" + std::to_string(e.request.applicant));
          }
          rsp.set_uint64_read_time_seq(read);
          rsp.set_uint32_unread_num(unread);
        });
  };
  handlers[gh::kCmdReportPendency] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::report_pendency::ReqBody, gh::report_pendency::RspBody>(
        *this, request, [](const auto& req, auto&, gh::Context& c) {
          // The read time only moves forward.
          uint64_t& read = c.server.pendencyReadTimes[c.self];
          read = std::max(read, req.uint64_report_time());
        });
  };
  handlers[gh::kCmdGroupInfo] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::group_info::ReqBody, gh::group_info::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
          if (req.uint32_sub_cmd() == gh::kSubCmdMsgSeq) {
            const std::string& groupId = req.msg_subcmd0x8_req_body().bytes_group_id();
            GroupRecord* group = c.memberGroup(groupId, rsp);
            if (group == nullptr) return;
            rsp.set_uint32_sub_cmd(req.uint32_sub_cmd());
            auto* base = rsp.mutable_msg_subcmd0x1_rsp_body()->add_rpt_msg_group_base_info();
            base->set_bytes_group_id(groupId);
            base->set_uint32_next_msg_seq(gh::NextMsgSeq(c.server, groupId));
            auto* self = rsp.mutable_msg_subcmd0x8_rsp_body();
            self->set_bytes_group_id(groupId);
            self->mutable_msg_self_info()->set_uint64_member_tiny_id(c.self);
            auto read = group->readSeqs.find(c.self);
            self->mutable_msg_self_info()->set_uint32_read_msg_seq(
                read == group->readSeqs.end() ? 0 : read->second);
            return;
          }
          if (req.uint32_sub_cmd() == gh::kSubCmdGroupBase) {
            // Per group: an unknown group or one the account is not in is
            // that group's own error.
            const auto& sub = req.msg_subcmd0x1_req_body();
            rsp.set_uint32_sub_cmd(req.uint32_sub_cmd());
            auto* out = rsp.mutable_msg_subcmd0x1_rsp_body();
            for (const std::string& groupId : sub.rpt_bytes_group_id()) {
              auto* item = out->add_rpt_msg_group_base_info();
              auto found = c.server.groups.find(groupId);
              if (found == c.server.groups.end() || !gh::IsMember(found->second, c.self)) {
                item->set_bytes_group_id(groupId);
                const bool unknown = found == c.server.groups.end();
                item->set_uint32_err_code(unknown ? gh::kCodeNoGroup : gh::kCodeNotMember);
                item->set_bytes_err_msg(unknown ? "group does not exist" : "not a member of the group");
                continue;
              }
              gh::FillGroupBase(groupId, found->second, sub.msg_group_base_info_filter(), c.server, item);
            }
            return;
          }
          if (req.uint32_sub_cmd() == gh::kSubCmdSelfInfo) {
            const auto& sub = req.msg_subcmd0x8_req_body();
            GroupRecord* group = c.memberGroup(sub.bytes_group_id(), rsp);
            if (group == nullptr) return;
            rsp.set_uint32_sub_cmd(req.uint32_sub_cmd());
            auto* out = rsp.mutable_msg_subcmd0x8_rsp_body();
            out->set_bytes_group_id(sub.bytes_group_id());
            gh::FillPageMember(*gh::FindMember(group->members, c.self), sub.msg_member_info_filter(),
                               out->mutable_msg_self_info());
            return;
          }
          if (req.uint32_sub_cmd() == gh::kSubCmdMembers) {
            // The listed members the group has; every member for none.
            const auto& sub = req.msg_subcmd0x10_req_body();
            GroupRecord* group = c.memberGroup(sub.bytes_group_id(), rsp);
            if (group == nullptr) return;
            rsp.set_uint32_sub_cmd(req.uint32_sub_cmd());
            auto* out = rsp.mutable_msg_subcmd0x10_rsp_body();
            out->set_bytes_group_id(sub.bytes_group_id());
            for (const GroupMemberRecord& member : group->members) {
              const auto& asked = sub.rpt_uint64_member_tiny_id();
              if (!asked.empty() && std::find(asked.begin(), asked.end(), member.tinyId) == asked.end()) {
                continue;
              }
              gh::FillPageMember(member, sub.msg_member_info_filter(), out->add_rpt_msg_group_member_info());
            }
            return;
          }
          if (req.uint32_sub_cmd() != gh::kSubCmdMemberList) {
            gh::Refuse(rsp, gh::kCodeSubCmd, "sub-command not served");
            return;
          }
          const auto& sub = req.msg_subcmd0x2_req_body();
          GroupRecord* group = c.memberGroup(sub.bytes_group_id(), rsp);
          if (group == nullptr) return;
          const auto& filter = sub.msg_member_info_filter();
          const uint64_t start = filter.uint64_member_tiny_id();
          const size_t size = group->members.size();
          const size_t page = std::max<size_t>(c.server.groupPageSize, 1);
          const size_t from = start < size ? static_cast<size_t>(start) : size;
          const size_t to = std::min(size, from + page);
          rsp.set_uint32_sub_cmd(req.uint32_sub_cmd());
          auto* out = rsp.mutable_msg_subcmd0x2_rsp_body();
          out->set_bytes_group_id(sub.bytes_group_id());
          out->set_uint64_next_seq(to < size ? to : 0);
          for (size_t i = from; i < to; ++i) {
            gh::FillPageMember(group->members[i], filter, out->add_rpt_msg_group_member_info());
          }
        });
  };
}

void ImServer::setGroup(const std::string& groupId, const GroupRecord& group) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->groups[groupId] = group;
}

std::optional<GroupRecord> ImServer::group(const std::string& groupId) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto found = impl_->groups.find(groupId);
  if (found == impl_->groups.end()) return std::nullopt;
  return found->second;
}

void ImServer::setGroupPageSize(size_t members) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->groupPageSize = members;
}

void ImServer::setGroupError(const std::string& command, uint32_t code, const std::string& text) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  scriptCommandError(impl_->groupErrors, command, code, text);
}

void ImServer::setGroupGarbled(const std::string& command, bool garbled) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  scriptCommand(impl_->garbledGroups, command, garbled);
}

}  // namespace testnet
