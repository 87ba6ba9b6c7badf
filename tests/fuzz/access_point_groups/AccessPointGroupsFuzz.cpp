// Fuzz target: the loopback access point's group commands reading a request
// body as it arrives decrypted from the client's frame (the first input
// byte picks the command, the rest is the body) and answering from one
// kept group of an owner and a member. Every answer is a framed reply of
// the command with a result record, and no group (the kept one or one the
// input created) lists a member twice.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "imkit/imcore/src/pbgen/SsoFraming.h"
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
#include "testnet/imserver/ImServerImpl.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace access_point_groups_fuzz {

// All three ids have accounts on the server, but only the first two are members of the kept group,
// so a request from kStranger exercises the path of an asker who is outside it.
constexpr uint64_t kOwner = 10001;
constexpr uint64_t kMember = 20001;
constexpr uint64_t kStranger = 30001;

// Accepts a reply when its frame parses as Rsp and the result record is present. The value of the
// result is not looked at, so a refusal passes as well as a success.
template <class Rsp>
void checkReply(const std::string& data) {
  Rsp rsp;
  FUZZ_CHECK(imcore::parseFramedSsoMessage(data, rsp));
  FUZZ_CHECK(rsp.has_msg_cmd_error_code());
}

// Tells a handler's refusal to answer apart from a lost answer: it is consulted only when no reply
// came back, and it uses the same framed parser as checkReply.
template <class Req>
bool parsesAs(const std::string& body) {
  Req req;
  return imcore::parseFramedSsoMessage(body, req);
}

// Carries the message types of a command past compile time: each pointer is a template
// instantiated for that command's reply or request, so an index known only at run time still
// selects the right parser.
struct Command {
  const char* name;
  void (*check)(const std::string&);
  bool (*parses)(const std::string&);
};

namespace svc = corvane::im::im_service;
// The position in this table is what the first input byte selects, so inserting or reordering
// entries changes what saved inputs mean. Each name must match a registered handler exactly,
// including the different service prefix of get_group_list, and must stand beside its own RspBody
// and ReqBody.
const Command kCommands[] = {
    {"group_open_svc.destroy_group", checkReply<svc::destroy_group::RspBody>,
     parsesAs<svc::destroy_group::ReqBody>},
    {"group_open_svc.delete_group_member", checkReply<svc::delete_group_member::RspBody>,
     parsesAs<svc::delete_group_member::ReqBody>},
    {"group_open_svc.invite_join_group_member", checkReply<svc::invite_join_group_member::RspBody>,
     parsesAs<svc::invite_join_group_member::ReqBody>},
    {"group_open_svc.apply_join_group", checkReply<svc::apply_join_group::RspBody>,
     parsesAs<svc::apply_join_group::ReqBody>},
    {"group_open_svc.quit_group", checkReply<svc::quit_group::RspBody>,
     parsesAs<svc::quit_group::ReqBody>},
    {"group_open_svc.get_group_info", checkReply<svc::get_group_info::RspBody>,
     parsesAs<svc::get_group_info::ReqBody>},
    {"group_open_svc.create_group", checkReply<svc::create_group::RspBody>,
     parsesAs<svc::create_group::ReqBody>},
    {"group_open_tcp_svc.get_group_list", checkReply<svc::get_group_list::RspBody>,
     parsesAs<svc::get_group_list::ReqBody>},
    {"group_open_svc.get_group_public_info", checkReply<svc::get_group_public_info::RspBody>,
     parsesAs<svc::get_group_public_info::ReqBody>},
    {"group_open_svc.handle_apply_join_group_request",
     checkReply<svc::handle_apply_join_group_member_request::RspBody>,
     parsesAs<svc::handle_apply_join_group_member_request::ReqBody>},
    {"group_open_svc.handle_invite_join_group_request",
     checkReply<svc::handle_invite_join_group_request::RspBody>,
     parsesAs<svc::handle_invite_join_group_request::ReqBody>},
    {"group_open_svc.modify_group_base_info", checkReply<svc::modify_group_base_info::RspBody>,
     parsesAs<svc::modify_group_base_info::ReqBody>},
    {"group_open_svc.change_group_owner", checkReply<svc::change_group_owner::RspBody>,
     parsesAs<svc::change_group_owner::ReqBody>},
    {"group_open_svc.modify_group_member_info", checkReply<svc::modify_group_member_info::RspBody>,
     parsesAs<svc::modify_group_member_info::ReqBody>},
    {"group_open_svc.get_pendency", checkReply<svc::get_pendency::RspBody>,
     parsesAs<svc::get_pendency::ReqBody>},
    {"group_open_svc.report_pendency", checkReply<svc::report_pendency::RspBody>,
     parsesAs<svc::report_pendency::ReqBody>},
};

}  // namespace access_point_groups_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace apgf = access_point_groups_fuzz;
  // The static initializer runs both quieting calls once per process, and the comma operator
  // leaves true as the stored value.
  static const bool quiet = (FuzzQuietProtobuf(), FuzzQuietConsole(), true);
  (void)quiet;
  // The server is built on the first call and kept for the whole process, so handlers are
  // installed once. Of its state, only the groups are rebuilt for each input below.
  static testnet::ImServer::Impl* server = [] {
    auto* s = new testnet::ImServer::Impl();
    s->installGroupHandlers();
    for (uint64_t id : {apgf::kOwner, apgf::kMember, apgf::kStranger}) {
      // The text form of the id stored here is the same text that request.account carries later.
      s->accountsByTinyId[id] = testnet::ImAccountId{"0", 1400012345, std::to_string(id), id, 0};
    }
    s->groupPageSize = 1;
    return s;
  }();
  // One byte picks the command and one holds the flags; an input of exactly two bytes goes on with
  // an empty body.
  if (size < 2) return 0;
  // The remainder keeps any byte inside the table: with 16 entries, a first byte of 17 selects
  // entry 1, delete_group_member.
  const apgf::Command& command = apgf::kCommands[data[0] % std::size(apgf::kCommands)];
  {
    // Every input starts from the same group: its owner and one member.
    std::lock_guard<std::mutex> lock(server->mutex);
    // Drops what the previous input created, changed or destroyed, so that a failure can be
    // repeated from its own bytes alone.
    server->groups.clear();
    testnet::GroupRecord group;
    group.owner = apgf::kOwner;
    group.members = {{apgf::kOwner, 400, 1, "", 0, {{"k", "v"}}}, {apgf::kMember, 200, 2, "", 0, {}}};
    // Bit 0 of the second byte sets the join state and the bits above it pick the asker, so the
    // two vary independently. For example, 0x03 gives join state 1 and (3 >> 1) % 3 = 1, the
    // member.
    group.joinState = data[1] & 1;
    server->groups["g1"] = group;
  }
  testnet::SsoHandler handler;
  {
    // The handler is copied out so that the lock ends with this block; std::mutex is not
    // recursive, and a handler that locks it would hang if it were still held. A name that was
    // never registered makes at() throw.
    std::lock_guard<std::mutex> lock(server->mutex);
    handler = server->handlers.at(command.name);
  }
  testnet::SsoRequestRecord request;
  request.command = command.name;
  // The second byte picks who asks: owner, member or stranger.
  const uint64_t asking[] = {apgf::kOwner, apgf::kMember, apgf::kStranger};
  request.account = std::to_string(asking[(data[1] >> 1) % 3]);
  // The body starts at the third byte, after the command and the flags.
  request.body.assign(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::optional<testnet::SsoReply> reply = handler(request);
  if (!reply) {
    // Only a body that is no request goes unanswered.
    FUZZ_CHECK(!command.parses(request.body));
    return 0;
  }
  command.check(reply->data);
  std::lock_guard<std::mutex> lock(server->mutex);
  // Also a group the input created.
  for (const auto& [id, group] : server->groups) {
    // A new set for each group, since one account may belong to several. insert() reports false
    // for an id already present, so members 10001, 20001, 20001 fail at the third.
    std::set<uint64_t> seen;
    for (const auto& member : group.members) FUZZ_CHECK(seen.insert(member.tinyId).second);
  }
  return 0;
}
