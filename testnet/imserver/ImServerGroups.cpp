// The access point's group commands: dissolving a group
// ("group_open_svc.destroy_group"), removing and inviting members
// ("group_open_svc.delete_group_member",
// "group_open_svc.invite_join_group_member"), applying to join
// ("group_open_svc.apply_join_group"), leaving
// ("group_open_svc.quit_group") and the paged member list
// ("group_open_svc.get_group_info" sub-command 2), answered from the
// groups that tests keep; and the push of an accepted group message to the
// group's other members. A request speaks for the account of its frame.
#include <algorithm>

#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imsvc_msg_common.pb.h"
#include "svccmd_group_open_svc_apply_join_group.pb.h"
#include "svccmd_group_open_svc_delete_group_member.pb.h"
#include "svccmd_group_open_svc_destroy_group.pb.h"
#include "svccmd_group_open_svc_get_group_info.pb.h"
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

constexpr const char* kCmdDestroyGroup = "group_open_svc.destroy_group";
constexpr const char* kCmdDeleteMember = "group_open_svc.delete_group_member";
constexpr const char* kCmdInviteMember = "group_open_svc.invite_join_group_member";
constexpr const char* kCmdApplyJoin = "group_open_svc.apply_join_group";
constexpr const char* kCmdQuitGroup = "group_open_svc.quit_group";
constexpr const char* kCmdGroupInfo = "group_open_svc.get_group_info";
constexpr const char* kCmdPush = "im_open_push.msg_push";
constexpr uint32_t kMsgTypeGroup = 0x234;
constexpr uint32_t kSubCmdMemberList = 2;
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

using Members = std::vector<GroupMemberRecord>;

Members::iterator FindMember(Members& members, uint64_t tinyId) {
  return std::find_if(members.begin(), members.end(),
                      [tinyId](const GroupMemberRecord& m) { return m.tinyId == tinyId; });
}

bool IsMember(GroupRecord& group, uint64_t tinyId) {
  return FindMember(group.members, tinyId) != group.members.end();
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
  for (const auto& wanted : filter.rpt_msg_app_defined_data()) {
    auto found = member.custom.find(wanted.bytes_key());
    if (found == member.custom.end()) continue;
    auto* entry = out->add_rpt_msg_app_defined_data();
    entry->set_bytes_key(found->first);
    entry->set_bytes_value(found->second);
  }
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
  handlers[gh::kCmdGroupInfo] = [this](const SsoRequestRecord& request) {
    return gh::Answer<gh::group_info::ReqBody, gh::group_info::RspBody>(
        *this, request, [](const auto& req, auto& rsp, gh::Context& c) {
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
