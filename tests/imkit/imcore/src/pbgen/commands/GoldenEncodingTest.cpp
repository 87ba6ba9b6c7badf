// Byte-exact encodings of requests and replies of every command family,
// worked out by hand from the field tables: tag = field number << 3 | wire
// type, varints little-endian in 7-bit groups, fields in number order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "TestHex.h"

#include "CirrelProfilePortraitGet.pb.h"
#include "CirrelProfilePortraitSet.pb.h"
#include "CirrelProfileSearchByNick.pb.h"
#include "CirrelRecentcontactDelete.pb.h"
#include "CirrelRecentcontactGet.pb.h"
#include "CirrelSnsBlackListAdd.pb.h"
#include "CirrelSnsBlackListGet.pb.h"
#include "CirrelSnsDecideDelete.pb.h"
#include "CirrelSnsFriendAdd.pb.h"
#include "CirrelSnsFriendCheck.pb.h"
#include "CirrelSnsFriendDelete.pb.h"
#include "CirrelSnsFriendGetAll.pb.h"
#include "CirrelSnsFriendGetList.pb.h"
#include "CirrelSnsFriendResponse.pb.h"
#include "CirrelSnsFriendUpdate.pb.h"
#include "CirrelSnsFutureFriendGet.pb.h"
#include "CirrelSnsGroupAdd.pb.h"
#include "CirrelSnsGroupDelete.pb.h"
#include "CirrelSnsGroupGet.pb.h"
#include "CirrelSnsGroupUpdate.pb.h"
#include "CirrelSnsPendencyDelete.pb.h"
#include "CirrelSnsPendencyGet.pb.h"
#include "CirrelSnsPendencyReport.pb.h"
#include "CirrelSnsRecommendDelete.pb.h"
#include "CirrelSnsRecommendReport.pb.h"
#include "changed_im_msg_general.pb.h"
#include "changed_im_msg_sharp.pb.h"
#include "changed_im_open_relay.pb.h"
#include "changed_im_push_msg_push.pb.h"
#include "changed_tinyid_to_userid.pb.h"
#include "changed_userid_to_tinyid.pb.h"
#include "im_oidb.pb.h"
#include "svccmd_group_open_long_polling_svc_get_msg.pb.h"
#include "svccmd_group_open_svc_apply_join_group.pb.h"
#include "svccmd_group_open_svc_change_group_owner.pb.h"
#include "svccmd_group_open_svc_create_group.pb.h"
#include "svccmd_group_open_svc_delete_group_member.pb.h"
#include "svccmd_group_open_svc_destroy_group.pb.h"
#include "svccmd_group_open_svc_get_pendency.pb.h"
#include "svccmd_group_open_svc_group_msg_get.pb.h"
#include "svccmd_group_open_svc_group_msg_report.pb.h"
#include "svccmd_group_open_svc_group_msg_send.pb.h"
#include "svccmd_group_open_svc_handle_apply_join_group_request.pb.h"
#include "svccmd_group_open_svc_handle_invite_join_group_request.pb.h"
#include "svccmd_group_open_svc_invite_join_group_member.pb.h"
#include "svccmd_group_open_svc_modify_group_base_info.pb.h"
#include "svccmd_group_open_svc_modify_group_member_info.pb.h"
#include "svccmd_group_open_svc_quit_group.pb.h"
#include "svccmd_group_open_svc_report_pendency.pb.h"
#include "svccmd_im_msg_msg_remove.pb.h"
#include "svccmd_im_msg_msg_report.pb.h"
#include "svccmd_im_msg_msg_send.pb.h"
#include "svccmd_im_msg_msg_sync.pb.h"
#include "svccmd_im_open_tinyid_to_userid.pb.h"
#include "svccmd_im_open_userid_to_tinyid.pb.h"
#include "svccmd_im_push_msg_push.pb.h"
#include "svccmd_im_status_stat_background.pb.h"
#include "svccmd_im_status_stat_foreground.pb.h"
#include "svccmd_im_status_stat_getpushsound.pb.h"

namespace {

using improto_test::Bytes;
using improto_test::Hex;
using improto_test::TextHex;
using Msg = std::unique_ptr<google::protobuf::MessageLite>;

// One row of the vector table: a message built through the generated setters and the wire bytes it
// must produce. The rows are plain values that gtest copies into its parameter list, so a row
// holds a recipe for the message and not the message itself, which sits behind a move-only
// pointer.
struct Golden {
  // Becomes the last part of the test's name, so it must be unique in the table and use only
  // letters, digits and underscores. gtest rejects duplicate or otherwise invalid parameter names.
  const char* name;
  // Runs inside the test body, so each test gets a fresh message. The lambdas capture nothing,
  // which lets a Golden be copied and called at any later time.
  std::function<Msg()> build;
  // Expected bytes as hex text. It is a std::string because several rows join literals with
  // TextHex() or kC2CMsgHex at run time. A row whose message has no field set expects no bytes at
  // all.
  std::string hex;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the same namespace
// as Golden. Without it a failing test would describe its parameter as a dump of the object's raw
// bytes instead of the row name.
void PrintTo(const Golden& g, std::ostream* os) { *os << g.name; }

// Keeps the concrete type, so a builder can reach the typed setters. The upcast to MessageLite
// comes only at the end of each builder, in Msg(std::move(m)).
template <class T>
std::unique_ptr<T> make() {
  return std::make_unique<T>();
}

namespace cs = corvane::im::im_service;
namespace sns = Corvane::Cirrel::Sns;
namespace profile = Corvane::Cirrel::Profile;
namespace oidb = corvane::im::oidb;

// The message of the one-to-one send: type 561, sub-type 6, sequence 5,
// random 7, client time 100, from 1 to 2, content "x".
void fillC2CMsg(cs::msg_common::Msg* m) {
  // The setters run in field order here, but the result doesn't depend on it. In kC2CMsgHex the
  // time has tag 30, field 6, straight after field 4, because field 5 is left unset and so takes
  // no bytes.
  auto* content = m->mutable_msg_head()->mutable_content_head();
  content->set_message_type(561);
  content->set_sub_type(6);
  content->set_sequence(5);
  content->set_random(7);
  content->set_time(100);
  // Calling mutable_msg_head() again returns the same submessage, so the content head filled above
  // is kept. The two ids end up two levels down: 12 06 for the routine head, 12 04 for the
  // one-to-one info, then 08 01 10 02.
  auto* c2c = m->mutable_msg_head()->mutable_routine_head()->mutable_c2c_info();
  c2c->set_from_uin(1);
  c2c->set_to_uin(2);
  // The text goes into field 2 of the body, which is itself field 2 of the message: 12 03 around
  // 12 01 78.
  m->mutable_msg_body()->set_bytes_msg_content("x");
}

// What fillC2CMsg() encodes to, without an outer tag; change the two together. Type 561 is 4 * 128
// + 49, so it is written B1 04. The content head has 3 + 2 + 2 + 2 + 2 = 11 bytes (0B) and the
// routine head 6, so the message head is 2 + 11 + 2 + 6 = 21 (15). With the 5 bytes of the body
// the whole is 28 bytes, the 1C used by msg_send_req.
const std::string kC2CMsgHex =
    "0A 15 0A 0B 08 B1 04 10 06 18 05 20 07 30 64 12 06 12 04 08 01 10 02 12 03 12 01 78";

// Builds the whole table. Each row pairs a builder with the bytes it must give, and the two are
// written independently, so a wrong field number, wire type or presence rule in the generated code
// shows up as a mismatch. A field that is set is expected on the wire even when it holds zero, and
// an unset one is expected to leave no trace. When a nested value changes, the length byte of
// every enclosing message has to be recounted too.
std::vector<Golden> goldens() {
  std::vector<Golden> g;
  // --- one-to-one messages
  g.push_back({"msg_send_req", [] {
                 auto m = make<cs::msg_send::ReqBody>();
                 fillC2CMsg(m->mutable_msg_msg());
                 // The cast to Msg turns the pointer to the concrete type into one to MessageLite,
                 // which gives every builder the return type that Golden::build stores. The move
                 // is required because a unique_ptr can't be copied.
                 return Msg(std::move(m));
               },
               "0A 1C " + kC2CMsgHex});
  g.push_back({"msg_send_rsp", [] {
                 auto m = make<cs::msg_send::RspBody>();
                 // A code of 0 is set explicitly and must appear as 08 00, so that a reader can
                 // tell success from a missing code. The second mutable call adds the text to the
                 // same submessage, giving 2 + 4 = 6 bytes.
                 m->mutable_msg_cmd_error_code()->set_uint32_code(0);
                 m->mutable_msg_cmd_error_code()->set_bytes_msg("ok");
                 // 1000 is 7 * 128 + 104, so the low group 104 with the continuation bit gives E8
                 // and the high group gives 07. The tag 28 is field 5.
                 m->set_uint32_server_time(1000);
                 return Msg(std::move(m));
               },
               "0A 06 08 00 12 02 6F 6B 28 E8 07"});
  g.push_back({"msg_sync_req_start", [] {
                 auto m = make<cs::msg_sync::ReqBody>();
                 // Four fields are set and three of them carry an empty or zero value: 0A 00, 10
                 // 00 and 20 00 all have to be written. Tag 18 is missing because field 3 is never
                 // set.
                 m->set_bytes_cookie("");
                 m->set_enum_sync_flag(cs::msg_common::SYNC_START);
                 m->set_uint32_by_push(0);
                 m->set_uint32_auto_report(1);
                 return Msg(std::move(m));
               },
               "0A 00 10 00 20 00 28 01"});
  g.push_back({"msg_sync_rsp", [] {
                 auto m = make<cs::msg_sync::RspBody>();
                 m->set_bytes_cookie("c");
                 m->set_enum_sync_flag(cs::msg_common::SYNC_END);
                 // The reply puts its cookie in field 2 (12) where the request has it in field 1
                 // (0A), so the two layouts aren't interchangeable. Inside the pair the id is
                 // field 2 and the completion mark field 4, giving the 4 bytes 10 09 20 01.
                 auto* pair = m->add_rpt_msg_uin_pair_msg();
                 pair->set_uint64_peer_tiny_id(9);
                 pair->set_uint32_complete(1);
                 m->set_uint32_tag6(3);
                 return Msg(std::move(m));
               },
               "12 01 63 18 02 22 04 10 09 20 01 30 03"});
  g.push_back({"msg_remove_req", [] {
                 auto m = make<cs::msg_remove::ReqBody>();
                 // All four parts of the key take one tag byte and one value byte, which makes the
                 // length 08. Larger ids or sequence numbers would lengthen their varints and with
                 // them this length.
                 auto* k = m->add_rpt_msg_msg_key();
                 k->set_uint64_from_tiny_id(1);
                 k->set_uint64_to_tiny_id(2);
                 k->set_uint32_msg_seq(3);
                 k->set_uint32_msg_random(4);
                 return Msg(std::move(m));
               },
               "0A 08 08 01 10 02 18 03 20 04"});
  g.push_back({"msg_report_req_field2_only", [] {
                 auto m = make<cs::msg_report::ReqBody>();
                 auto* r = m->add_rpt_msg_uin_pair_read_info();
                 r->set_uint64_peer_tiny_id(5);
                 // The zero time must survive as 10 00 inside the pair. The outer tag is 12, field
                 // 2, and nothing is written for field 1 of the request.
                 r->set_uint32_last_read_time(0);
                 return Msg(std::move(m));
               },
               "12 04 08 05 10 00"});
  // --- group messages and long polling
  g.push_back({"group_msg_get_req_no_begin", [] {
                 auto m = make<cs::group_msg_get::ReqBody>();
                 m->set_bytes_group_id("g1");
                 // Field 2 stays unset, so the count's tag 18 follows the group id directly. An
                 // explicit zero there would add 10 00, which is a different request on the wire.
                 m->set_uint64_count(20);
                 return Msg(std::move(m));
               },
               "0A 02 67 31 18 14"});
  g.push_back({"group_msg_send_rsp", [] {
                 auto m = make<cs::group_msg_send::RspBody>();
                 m->set_uint32_msg_seq(42);
                 m->set_uint32_server_time(100);
                 return Msg(std::move(m));
               },
               "10 2A 18 64"});
  g.push_back({"group_msg_report_req", [] {
                 auto m = make<cs::group_msg_report::ReqBody>();
                 m->set_bytes_group_id("g");
                 m->set_uint64_read_seq(7);
                 return Msg(std::move(m));
               },
               "0A 01 67 10 07"});
  g.push_back({"long_polling_first_req", [] {
                 auto m = make<cs::long_polling_get_group_msg::ReqBody>();
                 m->set_bytes_cookie("k");
                 // The first request still sends this field with a zero value, as 10 00 between
                 // the cookie and the wait time.
                 m->set_uint32_tag2(0);
                 m->set_uint32_wait_time(5);
                 return Msg(std::move(m));
               },
               "0A 01 6B 10 00 18 05"});
  g.push_back({"long_polling_rsp", [] {
                 auto m = make<cs::long_polling_get_group_msg::RspBody>();
                 // The first field of this reply to be set is number 3, hence the leading tag 1A.
                 // The cookie and wait time have other numbers than in the request, where they are
                 // fields 1 and 3.
                 m->set_bytes_cookie("c2");
                 m->set_uint32_wait_time(10);
                 m->set_uint32_tag5(3);
                 return Msg(std::move(m));
               },
               "1A 02 63 32 20 0A 28 03"});
  // --- push and acknowledgement (core and interface copies)
  g.push_back({"msg_push_req", [] {
                 auto m = make<cs::msg_push::ReqBody>();
                 // AB CD isn't valid UTF-8, so this row also pins that the cookie is carried as
                 // raw bytes and comes back unchanged. TextHex() goes the other way, from text to
                 // hex, and wouldn't fit here.
                 m->set_bytes_ack_cookie(Bytes("AB CD"));
                 m->set_uint32_no_ack(1);
                 return Msg(std::move(m));
               },
               "12 02 AB CD 20 01"});
  g.push_back({"msg_push_ack_empty_cookie", [] {
                 auto m = make<cs::msg_push::RspBody>();
                 // An empty cookie that has been set is written as a tag with length zero. Leaving
                 // out the setter would give an empty message instead of 12 00.
                 m->set_bytes_ack_cookie("");
                 return Msg(std::move(m));
               },
               "12 00"});
  g.push_back({"changed_msg_push_ack", [] {
                 // The same acknowledgement from the interface copy of the schema. It is a
                 // different C++ type from the core one above, so only a row of its own shows that
                 // both copies give the same bytes.
                 auto m = make<changed::im::im_service::msg_push::RspBody>();
                 m->set_bytes_ack_cookie("");
                 return Msg(std::move(m));
               },
               "12 00"});
  // --- identifier conversion (core and interface copies)
  g.push_back({"userid_to_tinyid_req", [] {
                 auto m = make<cs::im_open::userid_to_tinyid::ReqBody>();
                 // 1400 is 10 * 128 + 120, so it becomes F8 0A, and with its tag the submessage
                 // has 3 bytes.
                 m->mutable_msg_sdk_data()->set_uint32_sdk_appid(1400);
                 // The app id is sent twice: as a number in field 2 (10 F8 0A) and as the text
                 // 1400 in field 6 (32 04 31 34 30 30). The entry's length is 3 + 3 + 3 + 6 = 15,
                 // or 0F.
                 auto* u = m->add_rpt_msg_user_id();
                 u->set_bytes_uidtype("t");
                 u->set_uint32_userappid(1400);
                 u->set_bytes_userid("u");
                 u->set_bytes_userappid("1400");
                 return Msg(std::move(m));
               },
               "0A 03 08 F8 0A 12 0F 0A 01 74 10 F8 0A 1A 01 75 32 04 31 34 30 30"});
  g.push_back({"userid_to_tinyid_rsp", [] {
                 auto m = make<cs::im_open::userid_to_tinyid::RspBody>();
                 auto* u = m->add_rpt_msg_user_id();
                 // Within the entry the user id keeps number 3 and the converted id is number 4.
                 // Fields 1 and 2, which the request fills, are unset here and take no space.
                 u->set_bytes_userid("u");
                 u->set_uint64_tinyid(1000);
                 return Msg(std::move(m));
               },
               "12 06 1A 01 75 20 E8 07"});
  g.push_back({"tinyid_to_userid_req_unpacked", [] {
                 auto m = make<cs::im_open::tinyid_to_userid::ReqBody>();
                 // Repeated numbers in this schema aren't packed, so each element carries its own
                 // tag: 10 E8 07, then 10 00. A packed field would give 12 03 E8 07 00 instead.
                 // The second element also shows that a zero in a repeated field is kept and not
                 // dropped as a default.
                 m->add_rpt_uint64_tiny_id(1000);
                 m->add_rpt_uint64_tiny_id(0);
                 return Msg(std::move(m));
               },
               "10 E8 07 10 00"});
  g.push_back({"changed_tinyid_to_userid_req_no_sdk_data", [] {
                 auto m = make<changed::im::im_service::im_open::tinyid_to_userid::ReqBody>();
                 // A single zero element and no SDK data. The list must still come out as one
                 // element, 10 00, and the missing submessage must not leave an empty 0A 00.
                 m->add_rpt_uint64_tiny_id(0);
                 return Msg(std::move(m));
               },
               "10 00"});
  g.push_back({"changed_userid_to_tinyid_req", [] {
                 auto m = make<changed::im::im_service::im_open::userid_to_tinyid::ReqBody>();
                 // Unlike the core row, this entry has no text form of the app id, so it ends
                 // after the user id with 3 + 3 + 3 = 9 bytes.
                 auto* u = m->add_rpt_msg_user_id();
                 u->set_bytes_uidtype("t");
                 u->set_uint32_userappid(1400);
                 u->set_bytes_userid("u");
                 return Msg(std::move(m));
               },
               "12 09 0A 01 74 10 F8 0A 1A 01 75"});
  // --- interface-layer relay, general and sharp
  g.push_back({"relay_req", [] {
                 auto m = make<changed::im::im_service::im_open::relay::ReqBody>();
                 m->mutable_msg_sdk_data()->set_uint32_sdk_appid(3);
                 // The inner request is a plain bytes field: the relay message holds it as a
                 // length and its content and doesn't interpret it. Here that is 12 01 71.
                 m->set_bytes_req_body("q");
                 return Msg(std::move(m));
               },
               "0A 02 08 03 12 01 71"});
  g.push_back({"relay_rsp", [] {
                 auto m = make<changed::im::im_service::im_open::relay::RspBody>();
                 m->set_bytes_rsp_body("r");
                 return Msg(std::move(m));
               },
               "12 01 72"});
  g.push_back({"sharp_rsp_uin_type", [] {
                 auto m = make<changed::im::im_service::sharp::RspBody>();
                 m->set_bytes_rsp_body("r");
                 // Enum values travel as ordinary varints. The generated constant is 5, so with
                 // field number 4 the pair is 20 05, and renumbering the enum would break this
                 // row.
                 m->set_enum_uin_type_for_invite(changed::im::cs::UinType_TinyId);
                 return Msg(std::move(m));
               },
               "12 01 72 20 05"});
  // --- group management
  g.push_back({"create_group_req", [] {
                 auto m = make<cs::create_group::ReqBody>();
                 m->set_uint32_sub_cmd(1);
                 // The body is 25 bytes (19): 8 for the type, 2 for the empty name, 4 for the
                 // member, 2 for the option and 9 for the custom field. The sub-command number is
                 // set separately, since filling the 0x1 body doesn't set it.
                 auto* b = m->mutable_msg_sub_cmd0x1_req_body();
                 b->set_bytes_group_type("Public");
                 b->set_bytes_group_name("");
                 // The add_ call appends an element and returns a pointer to it, so a one-field
                 // member can be filled in the same expression. It encodes as 1A 02 08 09.
                 b->add_rpt_msg_group_member_info()->set_uint64_member_tiny_id(9);
                 b->set_uint32_add_option(0);
                 // The first two-byte tag in the table. Field 40 with wire type 2 is 40 * 8 + 2 =
                 // 322, which is 2 * 128 + 66 and so C2 02. The entry then takes 2 tag bytes, 1
                 // length byte and 6 bytes for key and value.
                 auto* e = b->add_rpt_msg_app_defined_data();
                 e->set_bytes_key("k");
                 e->set_bytes_value("v");
                 return Msg(std::move(m));
               },
               "08 01 12 19 0A 06 " + TextHex("Public") +
                   " 12 00 1A 02 08 09 40 00 C2 02 06 0A 01 6B 12 01 76"});
  g.push_back({"create_group_rsp", [] {
                 auto m = make<cs::create_group::RspBody>();
                 m->mutable_msg_cmd_error_code()->set_uint32_code(0);
                 // The 0x1 reply body is field 3 (1A), whereas the request keeps its 0x1 body in
                 // field 2 (12), because the reply also carries an error code.
                 auto* b = m->mutable_msg_sub_cmd0x1_rsp_body();
                 b->set_bytes_group_id("g1");
                 b->set_bytes_long_polling_key("k");
                 return Msg(std::move(m));
               },
               "0A 02 08 00 1A 07 0A 02 67 31 12 01 6B"});
  g.push_back({"destroy_group_req", [] {
                 auto m = make<cs::destroy_group::ReqBody>();
                 m->set_bytes_group_id("g");
                 return Msg(std::move(m));
               },
               "0A 01 67"});
  g.push_back({"change_group_owner_req", [] {
                 auto m = make<cs::change_group_owner::ReqBody>();
                 m->set_bytes_group_id("g");
                 // 10001 is 78 * 128 + 17, hence 91 4E.
                 m->set_uint64_new_owner_tiny_id(10001);
                 return Msg(std::move(m));
               },
               "0A 01 67 10 91 4E"});
  g.push_back({"quit_group_rsp", [] {
                 auto m = make<cs::quit_group::RspBody>();
                 // 10013 is 78 * 128 + 29, hence 9D 4E, and the error submessage is 3 bytes. The
                 // empty second field is written after it as 12 00.
                 m->mutable_msg_cmd_error_code()->set_uint32_code(10013);
                 m->set_bytes_tag2("");
                 return Msg(std::move(m));
               },
               "0A 03 08 9D 4E 12 00"});
  g.push_back({"modify_base_info_empty_notification", [] {
                 auto m = make<cs::modify_group_base_info::ReqBody>();
                 m->set_bytes_group_id("g");
                 // Clearing the notification means sending it empty, so the two bytes 12 00 must
                 // appear inside the info, whose own length is then 2. The next row is the
                 // contrasting case with nothing set inside.
                 m->mutable_msg_group_base_info()->set_bytes_notification("");
                 return Msg(std::move(m));
               },
               "0A 01 67 12 02 12 00"});
  g.push_back({"modify_base_info_nothing", [] {
                 auto m = make<cs::modify_group_base_info::ReqBody>();
                 m->set_bytes_group_id("g");
                 // The call is made for its side effect: asking for the mutable submessage marks
                 // it as present even though no field of it is set. The info is written as 12 00
                 // and not left out.
                 m->mutable_msg_group_base_info();
                 return Msg(std::move(m));
               },
               "0A 01 67 12 00"});
  g.push_back({"modify_member_info_role_0", [] {
                 auto m = make<cs::modify_group_member_info::ReqBody>();
                 m->set_uint32_sub_cmd(1);
                 auto* b = m->mutable_msg_sub_cmd0x1_req_body();
                 b->set_bytes_group_id("g");
                 // Both calls return the same member info, so the id and role share one submessage
                 // of 4 bytes. Role 0 must be sent as 18 00, or the request would no longer name a
                 // role. The body is 3 + 6 = 9 bytes.
                 b->mutable_msg_member_info()->set_uint64_member_tiny_id(5);
                 b->mutable_msg_member_info()->set_uint32_role(0);
                 return Msg(std::move(m));
               },
               "08 01 12 09 0A 01 67 12 04 08 05 18 00"});
  g.push_back({"apply_join_empty_text", [] {
                 auto m = make<cs::apply_join_group::ReqBody>();
                 m->set_uint32_sub_cmd(1);
                 m->mutable_msg_sub_cmd0x1_req_body()->set_bytes_group_id("g");
                 // An empty application text is still a set field. It adds 12 00, so the body is 5
                 // bytes and not 3.
                 m->mutable_msg_sub_cmd0x1_req_body()->set_bytes_msg("");
                 return Msg(std::move(m));
               },
               "08 01 12 05 0A 01 67 12 00"});
  g.push_back({"apply_join_rsp_pending", [] {
                 auto m = make<cs::apply_join_group::RspBody>();
                 // No error code is set in this reply, so it starts directly with the sub-command
                 // body at tag 1A.
                 m->mutable_msg_sub_cmd0x1_rsp_body()->set_uint32_join_pending(1);
                 m->mutable_msg_sub_cmd0x1_rsp_body()->set_bytes_long_polling_key("k");
                 return Msg(std::move(m));
               },
               "1A 05 08 01 12 01 6B"});
  g.push_back({"invite_req", [] {
                 auto m = make<cs::invite_join_group_member::ReqBody>();
                 m->set_uint32_sub_cmd(1);
                 auto* b = m->mutable_msg_sub_cmd0x1_req_body();
                 b->set_bytes_group_id("g");
                 // Two calls make two elements, and each repeats the tag and length: 12 02 08 05,
                 // then 12 02 08 06. With 3 bytes for the group id the body is 11 bytes, 0B.
                 b->add_rpt_msg_member_info()->set_uint64_member_tiny_id(5);
                 b->add_rpt_msg_member_info()->set_uint64_member_tiny_id(6);
                 return Msg(std::move(m));
               },
               "08 01 12 0B 0A 01 67 12 02 08 05 12 02 08 06"});
  g.push_back({"invite_rsp", [] {
                 auto m = make<cs::invite_join_group_member::RspBody>();
                 auto* j = m->mutable_msg_sub_cmd0x1_rsp_body()->add_rpt_msg_joined_member();
                 j->set_uint64_member_tiny_id(5);
                 // Status 0 has to be written as 10 00. The nesting gives 4 bytes for the member
                 // and 6 for the reply body around it.
                 j->set_uint32_status(0);
                 return Msg(std::move(m));
               },
               "1A 06 12 04 08 05 10 00"});
  g.push_back({"handle_apply_refuse_all_fields", [] {
                 auto m = make<cs::handle_apply_join_group_member_request::ReqBody>();
                 m->set_uint32_sub_cmd(1);
                 auto* b = m->mutable_msg_sub_cmd0x1_req_body();
                 b->set_bytes_group_id("g");
                 b->set_uint64_from_tiny_id(5);
                 // A refusal sends all seven fields, most of them zero or empty, and none may be
                 // dropped. That is 3 bytes for the group id and 2 for each of the other six, 15
                 // in total (0F).
                 b->set_uint32_decision(0);
                 b->set_bytes_auth_key("");
                 b->set_uint64_msg_key(0);
                 b->set_bytes_msg("");
                 b->set_bytes_tag7("");
                 return Msg(std::move(m));
               },
               "08 01 12 0F 0A 01 67 10 05 18 00 22 00 28 00 32 00 3A 00"});
  g.push_back({"handle_invite_accept", [] {
                 auto m = make<cs::handle_invite_join_group_request::ReqBody>();
                 m->set_uint32_sub_cmd(1);
                 auto* b = m->mutable_msg_sub_cmd0x1_req_body();
                 b->set_bytes_group_id("g");
                 b->set_uint64_from_tiny_id(5);
                 b->set_uint32_decision(1);
                 // The key begins with a zero byte, so it is made with Bytes() instead of a string
                 // literal, which would end at that byte when converted to a std::string. Length
                 // 02 in 22 02 00 01 shows both bytes were kept, and the body grows to 17 bytes
                 // (11).
                 b->set_bytes_auth_key(Bytes("00 01"));
                 b->set_uint64_msg_key(8);
                 b->set_bytes_msg("");
                 b->set_bytes_tag7("");
                 return Msg(std::move(m));
               },
               "08 01 12 11 0A 01 67 10 05 18 01 22 02 00 01 28 08 32 00 3A 00"});
  g.push_back({"delete_member_no_reason", [] {
                 auto m = make<cs::delete_group_member::ReqBody>();
                 m->set_uint32_sub_cmd(1);
                 auto* b = m->mutable_msg_sub_cmd0x1_req_body();
                 b->set_bytes_group_id("g");
                 // The ids are an unpacked list like the one in tinyid_to_userid_req_unpacked, one
                 // tag for each id. As no reason is set, the body ends after the second id at 3 +
                 // 2 + 2 = 7 bytes.
                 b->add_rpt_uint64_member_tiny_id(5);
                 b->add_rpt_uint64_member_tiny_id(6);
                 return Msg(std::move(m));
               },
               "08 01 12 07 0A 01 67 10 05 10 06"});
  g.push_back({"get_pendency_req", [] {
                 auto m = make<cs::get_pendency::ReqBody>();
                 m->set_uint64_tiny_id(5);
                 // The zero start time is field 3, so field 2 is skipped and 18 00 follows the id.
                 m->set_uint64_start_time(0);
                 m->set_uint32_num_per_page(10);
                 return Msg(std::move(m));
               },
               "08 05 18 00 20 0A"});
  g.push_back({"get_pendency_rsp_auth_zero_bytes", [] {
                 auto m = make<cs::get_pendency::RspBody>();
                 auto* item = m->add_rpt_msg_pendency_item();
                 item->set_bytes_group_id("g");
                 item->set_uint32_get_type(1);
                 // Zero bytes are data here and must be neither cut short nor taken for an empty
                 // value: the key is written 6A 02 00 00 under field 13. The item is 3 + 2 + 4 = 9
                 // bytes long.
                 item->set_bytes_auth_key(Bytes("00 00"));
                 // The tag 28 occurs twice in this vector with different meanings. Inside the item
                 // it is the item's field 5, and after the item's 9 bytes have ended it is field 5
                 // of the reply.
                 m->set_uint32_unread_num(2);
                 return Msg(std::move(m));
               },
               "12 09 0A 01 67 28 01 6A 02 00 00 28 02"});
  g.push_back({"report_pendency_time_0", [] {
                 auto m = make<cs::report_pendency::ReqBody>();
                 m->set_uint64_tiny_id(5);
                 m->set_uint64_report_time(0);
                 return Msg(std::move(m));
               },
               "08 05 10 00"});
  // --- client status and push sound
  g.push_back({"stat_foreground_req", [] { return Msg(make<cs::stat_foreground::ReqBody>()); }, ""});
  g.push_back({"stat_background_rsp", [] {
                 auto m = make<cs::stat_background::RspBody>();
                 m->mutable_msg_cmd_error_code()->set_uint32_code(1);
                 m->set_str_err_msg("e");
                 return Msg(std::move(m));
               },
               "0A 02 08 01 12 01 65"});
  g.push_back({"get_pushsound_req", [] {
                 auto m = make<cs::stat_get_pushsound::ReqBody>();
                 m->set_uint64_tiny_id(5);
                 m->set_uint32_tag2(1);
                 return Msg(std::move(m));
               },
               "08 05 10 01"});
  g.push_back({"get_pushsound_rsp", [] {
                 auto m = make<cs::stat_get_pushsound::RspBody>();
                 // Both calls fill one iOS submessage, whose fields 1 and 3 are set: 08 01 and 1A
                 // 01 73, 5 bytes together.
                 m->mutable_msg_ios_config()->set_uint32_open_push(1);
                 m->mutable_msg_ios_config()->set_bytes_group_sound("s");
                 return Msg(std::move(m));
               },
               "1A 05 08 01 1A 01 73"});
  // --- profile and relation commands (trailer tags: 1000 C2 3E, 1001 C8 3E,
  // 1002 D2 3E, 1003 DA 3E)
  g.push_back({"portrait_get_req", [] {
                 auto m = make<profile::PortraitGet::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->add_rpt_uint64_to_tinyid(6);
                 // The length byte is written by hand while TextHex() supplies only the
                 // characters: the tag name has 19 of them, so 13. The same holds for every row
                 // with TextHex(), and a changed literal needs a new length.
                 m->add_rpt_str_tag("Tag_Profile_IM_Nick");
                 return Msg(std::move(m));
               },
               "08 05 10 06 1A 13 " + TextHex("Tag_Profile_IM_Nick")});
  g.push_back({"portrait_get_rsp", [] {
                 auto m = make<profile::PortraitGet::RspBody>();
                 // Three levels deep. The innermost item has 3 + 3 = 6 bytes and the user item 2 +
                 // 2 + 6 = 10 (0A). The status of field 1000 comes last, its tag being 1000 * 8 +
                 // 2 = 8002, or 62 * 128 + 66.
                 auto* u = m->add_rpt_msg_user_profile_item();
                 u->set_uint64_tinyid(6);
                 auto* p = u->add_rpt_msg_profile_item();
                 p->set_str_tag("t");
                 p->set_bytes_value("v");
                 m->add_rpt_uint64_invalid_tinyid(7);
                 m->set_str_action_status("OK");
                 return Msg(std::move(m));
               },
               "0A 0A 08 06 12 06 0A 01 74 1A 01 76 18 07 C2 3E 02 4F 4B"});
  g.push_back({"portrait_set_req_field1_only", [] {
                 auto m = make<profile::PortraitSet::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 return Msg(std::move(m));
               },
               "08 05"});
  g.push_back({"search_by_nick_req_page_0", [] {
                 auto m = make<profile::SearchByNick::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->set_bytes_nickname("n");
                 // Page index and page size are both zero and both must be sent, as 18 00 20 00.
                 m->set_uint64_page_index(0);
                 m->set_uint64_num_per_page(0);
                 return Msg(std::move(m));
               },
               "08 05 12 01 6E 18 00 20 00"});
  g.push_back({"search_by_nick_rsp_failure", [] {
                 auto m = make<profile::SearchByNick::RspBody>();
                 m->set_uint64_result_num(2);
                 m->set_bytes_action_status("ERR");
                 // The value needs more than 32 bits, so a field narrowed to 32 bits would fail
                 // here by writing just 05. As a varint the 5 gives 85, three groups of zero bits
                 // give 80 each, and bit 32 falls in the fifth group as 10.
                 m->set_uint64_error_code((1ull << 32) + 5);
                 m->set_bytes_error_info("i");
                 m->set_bytes_error_display("d");
                 return Msg(std::move(m));
               },
               "10 02 C2 3E 03 45 52 52 C8 3E 85 80 80 80 10 D2 3E 01 69 DA 3E 01 64"});
  g.push_back({"black_list_add_req", [] {
                 auto m = make<sns::BlackListAdd::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 // Elements keep the order in which they were added, so 6 precedes 7 on the wire.
                 // Sorting or removing duplicates isn't part of the encoding.
                 m->add_rpt_uint64_to_tinyid(6);
                 m->add_rpt_uint64_to_tinyid(7);
                 return Msg(std::move(m));
               },
               "08 05 10 06 10 07"});
  g.push_back({"black_list_get_req_first_page", [] {
                 auto m = make<sns::BlackListGet::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->set_uint64_start_index(0);
                 m->set_uint64_num_per_page(1000);
                 return Msg(std::move(m));
               },
               "08 05 10 00 18 E8 07"});
  g.push_back({"black_list_get_rsp", [] {
                 auto m = make<sns::BlackListGet::RspBody>();
                 m->add_rpt_msg_black_list_item()->set_uint64_tinyid(6);
                 m->set_uint64_next_start_index(1000);
                 m->set_str_action_status("OK");
                 return Msg(std::move(m));
               },
               "0A 02 08 06 10 E8 07 C2 3E 02 4F 4B"});
  g.push_back({"decide_delete_rsp", [] {
                 auto m = make<sns::DecideDelete::RspBody>();
                 auto* r = m->add_rpt_msg_result_item();
                 r->set_uint64_tinyid(6);
                 // The result code 0 is written as 10 00, so each item states its outcome even on
                 // success.
                 r->set_uint64_result_code(0);
                 m->set_bytes_action_status("OK");
                 return Msg(std::move(m));
               },
               "0A 04 08 06 10 00 C2 3E 02 4F 4B"});
  g.push_back({"friend_add_req_fields_1_and_4", [] {
                 auto m = make<sns::FriendAdd::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 // Only fields 1 and 4 of the item are set, hence the jump from tag 08 to tag 22.
                 // The source string has 21 characters (15), and the item is 2 + 2 + 21 = 25 bytes
                 // (19). Its exact spelling is part of the vector, since one letter more would
                 // change both lengths.
                 auto* item = m->add_rpt_msg_add_friend_item();
                 item->set_uint64_tinyid(6);
                 item->set_str_add_source("AddSource_Type_Unknow");
                 return Msg(std::move(m));
               },
               "08 05 12 19 08 06 22 15 " + TextHex("AddSource_Type_Unknow")});
  g.push_back({"friend_check_req", [] {
                 auto m = make<sns::FriendCheck::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->add_rpt_uint64_to_tinyid(6);
                 m->set_bytes_check_type("CheckResult_Type_Both");
                 return Msg(std::move(m));
               },
               "08 05 10 06 1A 15 " + TextHex("CheckResult_Type_Both")});
  g.push_back({"friend_check_rsp", [] {
                 auto m = make<sns::FriendCheck::RspBody>();
                 auto* c = m->add_rpt_msg_check_item();
                 c->set_uint64_tinyid(6);
                 c->set_bytes_relation("R");
                 // With the code left out the item would be 5 bytes instead of 7.
                 c->set_uint64_result_code(0);
                 m->set_bytes_action_status("OK");
                 return Msg(std::move(m));
               },
               "0A 07 08 06 12 01 52 18 00 C2 3E 02 4F 4B"});
  g.push_back({"friend_delete_req_single", [] {
                 auto m = make<sns::FriendDelete::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->add_rpt_uint64_to_tinyid(6);
                 m->set_str_delete_type("Delete_Type_Single");
                 return Msg(std::move(m));
               },
               "08 05 10 06 1A 12 " + TextHex("Delete_Type_Single")});
  g.push_back({"friend_get_all_req_whole_list", [] {
                 auto m = make<sns::FriendGetAll::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 // Three zeros mark a fetch from the beginning. They are fields 2, 3 and 5; field
                 // 4 is unset, so 28 00 follows 18 00.
                 m->set_uint64_timestamp(0);
                 m->set_uint64_start_index(0);
                 m->set_uint64_info_seq(0);
                 return Msg(std::move(m));
               },
               "08 05 10 00 18 00 28 00"});
  g.push_back({"friend_get_all_rsp", [] {
                 auto m = make<sns::FriendGetAll::RspBody>();
                 m->set_uint64_timestamp(9);
                 m->set_uint64_next_start_index(0);
                 // The second value is empty and must stay as 22 00, otherwise the list would come
                 // back with one element. The profile item is 3 + 3 + 2 = 8 bytes and the friend
                 // entry 2 + 2 + 8 = 12 (0C).
                 auto* info = m->add_rpt_msg_info_item();
                 info->set_uint64_tinyid(6);
                 auto* item = info->add_rpt_msg_sns_profile_item();
                 item->set_str_tag("g");
                 item->add_rpt_bytes_value("a");
                 item->add_rpt_bytes_value("");
                 m->set_uint64_info_seq(4);
                 m->set_str_action_status("OK");
                 return Msg(std::move(m));
               },
               "10 09 18 00 22 0C 08 06 12 08 0A 01 67 22 01 61 22 00 28 04 C2 3E 02 4F 4B"});
  g.push_back({"friend_get_list_req", [] {
                 auto m = make<sns::FriendGetList::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->add_rpt_uint64_to_tinyid(6);
                 m->add_rpt_str_tag("Tag_Profile_IM_Nick");
                 return Msg(std::move(m));
               },
               "08 05 10 06 1A 13 " + TextHex("Tag_Profile_IM_Nick")});
  g.push_back({"friend_response_req", [] {
                 auto m = make<sns::FriendResponse::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 // The action string has 27 characters (1B), so the item is 2 + 2 + 27 = 31 bytes
                 // (1F). As in the add request, the string is field 4 of its item.
                 auto* item = m->add_rpt_msg_response_friend_item();
                 item->set_uint64_tinyid(6);
                 item->set_str_response_action("Response_Action_AgreeAndAdd");
                 return Msg(std::move(m));
               },
               "08 05 12 1F 08 06 22 1B " + TextHex("Response_Action_AgreeAndAdd")});
  g.push_back({"friend_update_req", [] {
                 auto m = make<sns::FriendUpdate::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 // Lengths are counted from the inside out: the remark tag takes 2 + 17 bytes and
                 // the value 3, so the inner item is 22 (16) and the update item 2 + 2 + 22 = 26
                 // (1A). The value is field 3 (1A), not field 2.
                 auto* u = m->add_rpt_msg_update_item();
                 u->set_uint64_tinyid(6);
                 auto* s = u->add_rpt_msg_sns_item();
                 s->set_str_tag("Tag_SNS_IM_Remark");
                 s->set_bytes_value("r");
                 return Msg(std::move(m));
               },
               "08 05 12 1A 08 06 12 16 0A 11 " + TextHex("Tag_SNS_IM_Remark") + " 1A 01 72"});
  g.push_back({"future_friend_get_req", [] {
                 // The widest request of the friend commands. The explicit zeros for time and both
                 // sequence numbers stay on the wire, while fields 7 and 10 are unset, so the tags
                 // run 30, 42, 48, 58. The direction has 12 characters (0C) and the tag name 20
                 // (14).
                 auto m = make<sns::FutureFriendGet::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->set_uint64_timestamp(0);
                 m->set_bytes_direction("Direction_Up");
                 m->set_uint64_num_per_page(10);
                 m->set_uint64_pendency_seq(0);
                 m->set_uint64_decide_seq(0);
                 m->add_rpt_bytes_tag("Tag_SNS_IM_AddSource");
                 m->set_uint64_need_pendency_come_in(1);
                 m->set_uint64_need_recommend(1);
                 return Msg(std::move(m));
               },
               "08 05 10 00 1A 0C " + TextHex("Direction_Up") + " 20 0A 28 00 30 00 42 14 " +
                   TextHex("Tag_SNS_IM_AddSource") + " 48 01 58 01"});
  g.push_back({"friend_group_add_req_no_members", [] {
                 auto m = make<sns::GroupAdd::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->add_rpt_bytes_group_name("g");
                 return Msg(std::move(m));
               },
               "08 05 12 01 67"});
  g.push_back({"friend_group_delete_rsp", [] {
                 auto m = make<sns::GroupDelete::RspBody>();
                 m->set_uint64_friend_group_seq(3);
                 m->set_bytes_action_status("OK");
                 return Msg(std::move(m));
               },
               "08 03 C2 3E 02 4F 4B"});
  g.push_back({"friend_group_get_req_all", [] {
                 auto m = make<sns::GroupGet::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 // Field 2, the group name in the neighbouring add request, has no bytes here: the
                 // tag goes from 08 straight to 1A.
                 m->set_bytes_need_friend_type("Need_Friend_Type_Yes");
                 return Msg(std::move(m));
               },
               "08 05 1A 14 " + TextHex("Need_Friend_Type_Yes")});
  g.push_back({"friend_group_update_rename", [] {
                 auto m = make<sns::GroupUpdate::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->set_bytes_group_name("a");
                 // The old name is field 2 and the new one field 3. Both are one-letter strings,
                 // and different letters are used so that swapped fields would be noticed.
                 m->set_bytes_new_group_name("b");
                 return Msg(std::move(m));
               },
               "08 05 12 01 61 1A 01 62"});
  g.push_back({"friend_group_update_remove_two", [] {
                 auto m = make<sns::GroupUpdate::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->set_bytes_group_name("a");
                 // The braces hold ints, and each is widened to uint64_t for the setter. Both
                 // items have the same size, 2 + 2 + 18 = 22 bytes (16), and differ only in the
                 // id.
                 for (uint64_t id : {6, 7}) {
                   auto* item = m->add_rpt_msg_update_group_item();
                   item->set_uint64_tinyid(id);
                   item->set_bytes_update_type("Update_Type_Delete");
                 }
                 return Msg(std::move(m));
               },
               "08 05 12 01 61 22 16 08 06 12 12 " + TextHex("Update_Type_Delete") + " 22 16 08 07 12 12 " +
                   TextHex("Update_Type_Delete")});
  g.push_back({"pendency_get_req_both", [] {
                 auto m = make<sns::PendencyGet::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->set_bytes_pendency_type("Pendency_Type_Both");
                 m->set_uint64_timestamp(0);
                 m->set_uint64_num_per_page(0);
                 m->set_uint64_seq(0);
                 return Msg(std::move(m));
               },
               "08 05 12 12 " + TextHex("Pendency_Type_Both") + " 18 00 20 00 28 00"});
  g.push_back({"pendency_delete_req_send_out", [] {
                 auto m = make<sns::PendencyDelete::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->set_bytes_pendency_type("Pendency_Type_SendOut");
                 // The id list is field 3 and so comes after the type string, giving 18 06 at the
                 // end.
                 m->add_rpt_uint64_to_tinyid(6);
                 return Msg(std::move(m));
               },
               "08 05 12 15 " + TextHex("Pendency_Type_SendOut") + " 18 06"});
  g.push_back({"pendency_report_req_0", [] {
                 auto m = make<sns::PendencyReport::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->set_uint64_report_timestamp(0);
                 return Msg(std::move(m));
               },
               "08 05 10 00"});
  g.push_back({"recommend_delete_req", [] {
                 auto m = make<sns::RecommendDelete::ReqBody>();
                 m->set_uint64_from_tinyid(5);
                 m->add_rpt_uint64_to_tinyid(6);
                 return Msg(std::move(m));
               },
               "08 05 10 06"});
  g.push_back({"recommend_report_rsp", [] {
                 auto m = make<sns::RecommendReport::RspBody>();
                 m->set_bytes_action_status("OK");
                 return Msg(std::move(m));
               },
               "C2 3E 02 4F 4B"});
  // --- recent contacts
  g.push_back({"recent_contact_get_req", [] {
                 auto m = make<Corvane::Cirrel::Recentcontact::Get::ReqBody>();
                 m->set_self_tiny_id(5);
                 m->set_value_2(0);
                 m->set_count(100);
                 return Msg(std::move(m));
               },
               "08 05 10 00 18 64"});
  g.push_back({"recent_contact_delete_c2c", [] {
                 auto m = make<Corvane::Cirrel::Recentcontact::Delete::ReqBody>();
                 m->set_self_tiny_id(5);
                 // The session type decides which target field is filled: type 1 uses the peer id
                 // in field 3 (18 06), while the group row below uses type 2 with the group id in
                 // field 4 (22 01 67). In each row the other target is left unset.
                 m->set_session_type(1);
                 m->set_peer_tiny_id(6);
                 return Msg(std::move(m));
               },
               "08 05 10 01 18 06"});
  g.push_back({"recent_contact_delete_group", [] {
                 auto m = make<Corvane::Cirrel::Recentcontact::Delete::ReqBody>();
                 m->set_self_tiny_id(5);
                 m->set_session_type(2);
                 m->set_group_id("g");
                 return Msg(std::move(m));
               },
               "08 05 10 02 22 01 67"});
  // --- oidb head and bodies
  g.push_back({"oidb_head_history_fetch", [] {
                 auto m = make<oidb::OIDBHead>();
                 m->set_uint64_tinyid(10001);
                 m->set_uint32_command(1);
                 return Msg(std::move(m));
               },
               "08 91 4E 10 01"});
  g.push_back({"oidb_head_field1_zero", [] {
                 auto m = make<oidb::OIDBHead>();
                 m->set_uint64_tinyid(0);
                 return Msg(std::move(m));
               },
               "08 00"});
  g.push_back({"oidb_head_fixed32_field5", [] {
                 auto m = make<oidb::OIDBHead>();
                 // Fixed32 uses wire type 5, so the tag is 5 * 8 + 5 = 45, or 2D. The value takes
                 // four bytes in little-endian order whatever its size, unlike the varints around
                 // it.
                 m->set_fixed32_head_5(1);
                 return Msg(std::move(m));
               },
               "2D 01 00 00 00"});
  g.push_back({"oidb_head_two_byte_tags_in_order", [] {
                 auto m = make<oidb::OIDBHead>();
                 // The setters are called from the highest field number to the lowest on purpose,
                 // while the bytes must come out ascending: 1, 17, 18, 19, 20. From field 16 on a
                 // tag needs two bytes, for example 17 * 8 = 136, which is 88 01. The submessage
                 // is only touched, so it appears empty as A2 01 00.
                 m->mutable_msg_oidb2_server_sso_info();
                 m->set_uint32_head_19(0);
                 m->set_bytes_head_18("");
                 m->set_uint32_head_17(0);
                 m->set_uint64_tinyid(1);
                 return Msg(std::move(m));
               },
               "08 01 88 01 00 92 01 00 98 01 00 A2 01 00"});
  g.push_back({"oidb_head_login_kit_fields_15_16", [] {
                 auto m = make<oidb::OIDBHead>();
                 // 0xa0b is 2571, or 20 * 128 + 11, hence 8B 14. Fields 15 and 16 sit on both
                 // sides of the tag size limit: 15 * 8 + 2 = 122 fits in the single byte 7A, but
                 // 16 * 8 + 2 = 130 needs 82 01.
                 m->set_uint32_command(0xa0b);
                 m->set_uint32_service_type(2);
                 m->set_bytes_head_15("a");
                 m->set_bytes_head_16("b");
                 return Msg(std::move(m));
               },
               "10 8B 14 18 02 7A 01 61 82 01 01 62"});
  g.push_back({"oidb_0x88f_req", [] {
                 auto m = make<oidb::ReqBody_0x88f>();
                 m->set_uint32_req_1(0);
                 // The third group is added without any field and must still count as an element,
                 // written 3A 00. The list is 4 + 4 + 2 = 10 bytes (0A).
                 auto* a = m->mutable_msg_group_alliance_info();
                 a->add_rpt_msg_group_info()->set_uint64_group_1(1);
                 a->add_rpt_msg_group_info()->set_uint64_group_1(2);
                 a->add_rpt_msg_group_info();
                 return Msg(std::move(m));
               },
               "08 00 1A 0A 3A 02 08 01 3A 02 08 02 3A 00"});
  g.push_back({"oidb_0x88f_rsp", [] {
                 auto m = make<oidb::RspBody_0x88f>();
                 m->set_uint64_rsp_1(1);
                 m->mutable_msg_group_alliance_info()->set_bytes_alliance_1("a");
                 m->set_bytes_rsp_3("");
                 return Msg(std::move(m));
               },
               "08 01 12 03 0A 01 61 1A 00"});
  g.push_back({"oidb_0x8e5_0x1_req_kind_set", [] {
                 auto m = make<oidb::Req0x8e5_0x1>();
                 // Only the enum in field 3 is set, so the request is nothing but 18 01.
                 m->set_enum_req_3(oidb::Kind0x8e5_Value1);
                 return Msg(std::move(m));
               },
               "18 01"});
  g.push_back({"oidb_0x8e5_0x1_rsp", [] {
                 auto m = make<oidb::Resp0x8e5_0x1>();
                 // Bools are varints of one byte, 01 for true. The two flags are fields 7 and 10
                 // of the same submessage: 38 01 50 01.
                 m->mutable_msg_result_info()->set_bool_result_7(true);
                 m->mutable_msg_result_info()->set_bool_result_10(true);
                 m->set_enum_rsp_2(oidb::Kind0x8e5_Value3);
                 return Msg(std::move(m));
               },
               "0A 04 38 01 50 01 10 03"});
  g.push_back({"oidb_0x8e5_0xa_req", [] {
                 auto m = make<oidb::Req0x8e5_0xa>();
                 m->set_str_req_1("a");
                 m->set_str_req_2("");
                 return Msg(std::move(m));
               },
               "0A 01 61 12 00"});
  // No setter runs, so the message has no bytes at all. The test must still be able to parse such
  // an empty body.
  g.push_back({"oidb_0x8e5_0xb_req_empty", [] { return Msg(make<oidb::Req0x8e5_0xb>()); }, ""});
  g.push_back({"oidb_0x5cc_req", [] {
                 auto m = make<oidb::ReqBody0x5cc>();
                 auto* c = m->mutable_msg_req_body_check_block_list();
                 c->set_uint64_req_1(1);
                 c->add_rpt_uint64_req_2(2);
                 c->add_rpt_uint64_req_2(3);
                 return Msg(std::move(m));
               },
               "0A 06 08 01 10 02 10 03"});
  g.push_back({"oidb_0x5cc_rsp", [] {
                 auto m = make<oidb::RspBody0x5cc>();
                 auto* r = m->mutable_msg_rsp_body_check_block_list()->add_rpt_msg_block_list_check_result();
                 r->set_uint64_block_1(4);
                 r->set_uint32_block_2(1);
                 return Msg(std::move(m));
               },
               "0A 06 12 04 08 04 10 01"});
  g.push_back({"oidb_0x7a3_req", [] {
                 auto m = make<oidb::Req0x7a3>();
                 m->set_uint64_req_1(1);
                 // Field 2 is a single signature and field 4 a list, with the id list of field 3
                 // between them. Each sets a different part, field 1 in the single one and field 2
                 // in the list entry, so mixing them up would change the bytes.
                 m->mutable_msg_login_sig()->set_uint32_sig_1(1);
                 m->add_rpt_uint64_req_3(2);
                 m->add_rpt_msg_login_sig()->set_bytes_sig_2("s");
                 return Msg(std::move(m));
               },
               "08 01 12 02 08 01 18 02 22 03 12 01 73"});
  g.push_back({"oidb_0x7a3_rsp", [] {
                 auto m = make<oidb::Resp0x7a3>();
                 m->set_uint32_rsp_1(0);
                 m->add_rpt_uint64_rsp_4(9);
                 return Msg(std::move(m));
               },
               "08 00 20 09"});
  g.push_back({"oidb_0x5d7_req", [] {
                 auto m = make<oidb::Req0x5d7>();
                 m->set_uint32_req_1(1);
                 m->add_rpt_uint64_req_4(4);
                 return Msg(std::move(m));
               },
               "08 01 20 04"});
  g.push_back({"oidb_0x5d7_rsp", [] {
                 auto m = make<oidb::Resp0x5d7>();
                 m->add_rpt_msg_un_decide0x5d7()->set_uint64_undecide_1(5);
                 // An element without fields has to be kept as 2A 00, so the reply lists two
                 // entries and not one.
                 m->add_rpt_msg_un_decide0x5d7();
                 return Msg(std::move(m));
               },
               "2A 02 08 05 2A 00"});
  g.push_back({"oidb_0x89f_req", [] {
                 auto m = make<oidb::ReqBody0x89f>();
                 m->mutable_msg_user_joined_group_msg_num()->set_uint32_num_1(0);
                 return Msg(std::move(m));
               },
               "0A 02 08 00"});
  g.push_back({"oidb_0x89f_rsp", [] {
                 auto m = make<oidb::RspBody0x89f>();
                 m->mutable_msg_user_joined_group_msg_num()->set_uint32_num_1(3);
                 return Msg(std::move(m));
               },
               "0A 02 08 03"});
  g.push_back({"oidb_0x901_req", [] {
                 auto m = make<oidb::ReqBody0x901>();
                 m->set_uint32_req_1(1);
                 m->set_uint32_req_4(4);
                 m->set_uint32_req_5(5);
                 return Msg(std::move(m));
               },
               "08 01 20 04 28 05"});
  g.push_back({"oidb_0x901_rsp", [] {
                 auto m = make<oidb::RspBody0x901>();
                 m->set_uint32_rsp_6(6);
                 return Msg(std::move(m));
               },
               "30 06"});
  g.push_back({"oidb_0x5cf_req", [] {
                 auto m = make<oidb::ReqBody0x5cf>();
                 // Field 11 is still within the one-byte tags: 11 * 8 = 88, or 58.
                 m->set_uint32_req_11(1);
                 return Msg(std::move(m));
               },
               "58 01"});
  g.push_back({"oidb_0x5cf_rsp_empty_success_read", [] {
                 auto m = make<oidb::RspBody0x5cf>();
                 // The submessage has no content, but its presence is the information, so it must
                 // be written as 1A 00 before the failure entry in field 4.
                 m->mutable_msg_success_read();
                 m->mutable_msg_failed_sys()->set_str_failed_sys("f");
                 return Msg(std::move(m));
               },
               "1A 00 22 03 0A 01 66"});
  g.push_back({"oidb_0x5eb_req_long_tags", [] {
                 auto m = make<oidb::ReqBody0x5eb>();
                 m->add_rpt_uint64_uin(1);
                 m->add_rpt_uint64_uin(2);
                 m->add_rpt_bytes_req_4("");
                 // Large field numbers need three tag bytes. 20002 * 8 = 160016 splits into the
                 // 7-bit groups 16, 98 and 9, written 90 E2 09; 27032 * 8 = 216256 gives C0 99 0D.
                 m->set_uint32_req_20002(1);
                 m->set_uint32_req_27032(1);
                 return Msg(std::move(m));
               },
               "08 01 08 02 22 00 90 E2 09 01 C0 99 0D 01"});
  g.push_back({"oidb_0x5eb_rsp", [] {
                 auto m = make<oidb::RspBody0x5eb>();
                 // The entry is 2 + 5 + 8 = 15 bytes (0F). Field 20002 is a string here, so its
                 // tag starts with 92 where the request's number has 90. The last value is 2 to
                 // the power 32, written 80 80 80 80 10, which a 32-bit field couldn't hold.
                 auto* d = m->add_rpt_msg_udc_uin_data();
                 d->set_uint64_uin(7);
                 d->set_bytes_data_20002("n");
                 d->set_uint64_data_27025(1ull << 32);
                 m->add_rpt_uint64_rsp_12(3);
                 return Msg(std::move(m));
               },
               "5A 0F 08 07 92 E2 09 01 6E 88 99 0D 80 80 80 80 10 60 03"});
  g.push_back({"oidb_0x4d8_req", [] {
                 auto m = make<oidb::ReqBody0x4d8>();
                 m->set_uint64_req_1(1);
                 m->set_uint64_req_2(2);
                 return Msg(std::move(m));
               },
               "08 01 10 02"});
  g.push_back({"oidb_0x4d8_rsp", [] {
                 auto m = make<oidb::RspBody0x4d8>();
                 m->set_uint32_rsp_3(3);
                 return Msg(std::move(m));
               },
               "18 03"});
  g.push_back({"oidb_0x769_req", [] {
                 auto m = make<oidb::ReqBody0x769>();
                 // Set first but written last, because field 3 follows the two entries of field 1.
                 // Each entry is 4 bytes long and keeps its place in the list.
                 m->set_str_req_3("s");
                 auto* a = m->add_rpt_msg_config_seq();
                 a->set_uint32_config_1(1);
                 a->set_uint32_config_2(2);
                 auto* b = m->add_rpt_msg_config_seq();
                 b->set_uint32_config_1(3);
                 b->set_uint32_config_2(4);
                 return Msg(std::move(m));
               },
               "0A 04 08 01 10 02 0A 04 08 03 10 04 1A 01 73"});
  g.push_back({"oidb_0x769_rsp_field1_first", [] {
                 auto m = make<oidb::RspBody0x769>();
                 // The entry in field 2 is built before field 1 is set, yet 08 01 must lead the
                 // output. Its empty string element is kept as 1A 00, making the entry 4 bytes.
                 auto* c = m->add_rpt_msg_config();
                 c->set_uint32_config_1(1);
                 c->add_rpt_str_config_3("");
                 m->set_uint32_rsp_1(1);
                 return Msg(std::move(m));
               },
               "08 01 12 04 08 01 1A 00"});
  g.push_back({"oidb_0x681_req", [] {
                 auto m = make<oidb::ReqBody0x681>();
                 m->set_uint64_req_1(1);
                 m->set_uint32_req_2(2);
                 m->set_uint32_req_3(3);
                 m->set_uint32_req_4(4);
                 return Msg(std::move(m));
               },
               "08 01 10 02 18 03 20 04"});
  g.push_back({"oidb_0x682_req", [] {
                 auto m = make<oidb::ReqBody0x682>();
                 // The only field set is zero, and the body is still two bytes long instead of
                 // empty.
                 m->set_uint64_req_1(0);
                 return Msg(std::move(m));
               },
               "08 00"});
  g.push_back({"oidb_0x682_rsp", [] {
                 auto m = make<oidb::RspBody0x682>();
                 auto* c = m->add_rpt_msg_chat_info();
                 c->set_uint64_chat_1(1);
                 // Fields 2 to 6 of the entry are unset, so 38 07 comes directly after the first
                 // field.
                 c->set_uint32_chat_7(7);
                 return Msg(std::move(m));
               },
               "0A 04 08 01 38 07"});
  return g;
}

// Has no state or set-up of its own; it only ties the test body to Golden as the parameter type.
class GoldenEncoding : public ::testing::TestWithParam<Golden> {};

// Checks both directions for each row. The setters must give the expected bytes, and those bytes
// must parse and serialize to the same bytes again. The parse starts from the hand-written vector
// and not from the built message's output, so the two halves don't depend on each other.
TEST_P(GoldenEncoding, SerializesAndParsesBack) {
  const Golden& g = GetParam();
  Msg built = g.build();
  // Both sides are turned into hex by the same function, so a mismatch is printed as readable byte
  // pairs, and the spacing used in the table doesn't matter. A mismatch here doesn't stop the
  // test, so the parsing half still reports its own result.
  EXPECT_EQ(Hex(built->SerializeAsString()), Hex(Bytes(g.hex)));
  // The concrete type isn't known here, only MessageLite. New() creates an empty message of the
  // same type as the built one, and the caller owns it, so it goes straight into a Msg.
  Msg parsed(built->New());
  // A failed parse ends this test, since comparing a partly filled message afterwards would tell
  // nothing.
  ASSERT_TRUE(parsed->ParseFromString(Bytes(g.hex)));
  // Shows that presence survives the parse: a field read as zero or empty has to be written again,
  // so 10 00 or 12 00 in a vector must not vanish on the way through.
  EXPECT_EQ(Hex(parsed->SerializeAsString()), Hex(Bytes(g.hex)));
}

// Creates one test for each row, and the lambda names it after the row instead of its index. A
// single vector can then be run by filter, for example
// Commands/GoldenEncoding.SerializesAndParsesBack/msg_send_req, and the name stays the same when
// rows are inserted or moved.
INSTANTIATE_TEST_SUITE_P(Commands, GoldenEncoding, ::testing::ValuesIn(goldens()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
