// Parsing rules the readers rely on: required fields, out-of-range enum
// values, packed repeated scalars, unknown fields, and the error record of
// replies (absent reads as 0, unparsable is 6001).
#include <gtest/gtest.h>

#include <functional>

#include "TestHex.h"
#include "changed_im_msg_sharp.pb.h"
#include "changed_im_open_relay.pb.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"
#include "im_oidb.pb.h"
#include "ssolist_win.pb.h"
#include "svccmd_group_open_long_polling_svc_get_msg.pb.h"
#include "svccmd_group_open_svc_create_group.pb.h"
#include "svccmd_group_open_svc_delete_group_member.pb.h"
#include "svccmd_group_open_svc_get_group_info.pb.h"
#include "svccmd_group_open_svc_get_group_list.pb.h"
#include "svccmd_group_open_svc_get_group_public_info.pb.h"
#include "svccmd_group_open_svc_modify_group_member_info.pb.h"
#include "svccmd_im_msg_msg_report.pb.h"
#include "svccmd_im_msg_msg_send.pb.h"
#include "svccmd_im_msg_msg_sync.pb.h"
#include "svccmd_im_open_tinyid_to_userid.pb.h"
#include "svccmd_im_open_userid_to_tinyid.pb.h"
#include "svccmd_im_status_stat_background.pb.h"
#include "svccmd_im_status_stat_settoken.pb.h"

namespace {

using improto_test::Bytes;
using improto_test::Hex;
using Msg = std::unique_ptr<google::protobuf::MessageLite>;
namespace cs = corvane::im::im_service;
namespace mobroute = corvane_win::im::velquin::mobroute;

struct RequiredCase {
  const char* name;
  std::function<Msg()> make;
  std::string hex;
  bool complete;
};

class RequiredFields : public ::testing::TestWithParam<RequiredCase> {};

TEST_P(RequiredFields, FullParseChecksPartialParseDoesNot) {
  const RequiredCase& c = GetParam();
  Msg m = c.make();
  EXPECT_EQ(m->ParseFromString(Bytes(c.hex)), c.complete);
  Msg partial = c.make();
  EXPECT_TRUE(partial->ParsePartialFromString(Bytes(c.hex)));
  EXPECT_EQ(partial->IsInitialized(), c.complete);
}

template <class T>
std::function<Msg()> of() {
  return [] { return Msg(std::make_unique<T>()); };
}

// MobRouteSSOListReq with all six fields: 08 14 12 01 30 1A 01 30 20 01 28 01 32 01 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequiredFields,
    ::testing::Values(
        RequiredCase{"list_complete", of<mobroute::MobRouteSSOList>(), "08 3C 12 04 0A 00 10 01", true},
        RequiredCase{"list_without_timeout", of<mobroute::MobRouteSSOList>(), "12 04 0A 00 10 01", false},
        RequiredCase{"list_http_entry_without_ip", of<mobroute::MobRouteSSOList>(), "08 3C 1A 02 10 01", false},
        RequiredCase{"info_without_port", of<mobroute::MobRouteSSOListInfo>(), "0A 00", false},
        RequiredCase{"req_complete", of<mobroute::MobRouteSSOListReq>(),
                     "08 14 12 01 30 1A 01 30 20 01 28 01 32 01 64", true},
        RequiredCase{"req_without_device_id", of<mobroute::MobRouteSSOListReq>(),
                     "08 14 12 01 30 1A 01 30 20 01 28 01", false},
        RequiredCase{"req_without_tag1", of<mobroute::MobRouteSSOListReq>(),
                     "12 01 30 1A 01 30 20 01 28 01 32 01 64", false},
        RequiredCase{"settoken_with_empty_token", of<cs::stat_settoken::ReqBody>(), "0A 00 18 01", true},
        RequiredCase{"settoken_without_token", of<cs::stat_settoken::ReqBody>(), "18 01 30 05", false},
        RequiredCase{"oidb_0x88f_field1_zero", of<corvane::im::oidb::ReqBody_0x88f>(), "08 00", true},
        RequiredCase{"oidb_0x88f_only_field2", of<corvane::im::oidb::ReqBody_0x88f>(), "10 05", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParsingRules, RequestWithUnsetRequiredFieldDoesNotSerializeFully) {
  mobroute::MobRouteSSOListReq req;
  req.set_uint32_tag1(20);
  EXPECT_FALSE(req.IsInitialized());
  std::string out;
  EXPECT_TRUE(req.SerializePartialToString(&out));
  mobroute::MobRouteSSOListReq back;
  EXPECT_FALSE(back.ParseFromString(out));
}

TEST(ParsingRules, EnumValuesOutOfRangeAreDropped) {
  cs::msg_sync::RspBody sync;
  ASSERT_TRUE(sync.ParseFromString(Bytes("12 01 63 18 07")));
  EXPECT_FALSE(sync.has_enum_sync_flag());
  EXPECT_EQ(sync.enum_sync_flag(), cs::msg_common::SYNC_START);
  EXPECT_EQ(sync.bytes_cookie(), "c");
  ASSERT_TRUE(sync.ParseFromString(Bytes("18 04")));
  EXPECT_TRUE(sync.has_enum_sync_flag());

  changed::im::im_service::sharp::RspBody sharp;
  EXPECT_EQ(sharp.enum_uin_type_for_invite(), changed::im::cs::UinType_Value1);
  ASSERT_TRUE(sharp.ParseFromString(Bytes("20 07")));
  EXPECT_FALSE(sharp.has_enum_uin_type_for_invite());
  EXPECT_EQ(sharp.enum_uin_type_for_invite(), changed::im::cs::UinType_Value1);
  sharp.set_enum_uin_type_for_invite(changed::im::cs::UinType_Value6);
  sharp.Clear();
  EXPECT_EQ(sharp.enum_uin_type_for_invite(), changed::im::cs::UinType_Value1);

  corvane::im::oidb::Req0x8e5_0x1 kind;
  EXPECT_EQ(kind.enum_req_3(), corvane::im::oidb::Kind0x8e5_Value1);
  EXPECT_EQ(kind.SerializeAsString(), "");
  ASSERT_TRUE(kind.ParseFromString(Bytes("18 04")));
  EXPECT_FALSE(kind.has_enum_req_3());
  ASSERT_TRUE(kind.ParseFromString(Bytes("18 02 18 07")));
  EXPECT_EQ(kind.enum_req_3(), corvane::im::oidb::Kind0x8e5_Value2);
}

template <class T>
std::string reserialized(const std::string& hex) {
  T m;
  EXPECT_TRUE(m.ParseFromString(Bytes(hex))) << hex;
  return Hex(m.SerializeAsString());
}

TEST(ParsingRules, PackedRepeatedScalarsReadLikeUnpacked) {
  EXPECT_EQ(reserialized<cs::im_open::tinyid_to_userid::ReqBody>("12 03 E8 07 00"), "10 E8 07 10 00");
  EXPECT_EQ(reserialized<cs::get_group_list::ReqBody::SubCmd0x1GetGroupListReqBody>("2A 02 01 02"),
            "28 01 28 02");
  EXPECT_EQ(reserialized<cs::stat_background::ReqBody>("22 02 03 04"), "20 03 20 04");
  EXPECT_EQ(reserialized<cs::delete_group_member::ReqBody::SubCmd0x1DeleteGroupMemberReqBody>("12 02 05 06"),
            "10 05 10 06");
  EXPECT_EQ(reserialized<cs::get_group_info::ReqBody::SubCmd0x10GetGroupInfoReqBody>("12 02 01 02"),
            "10 01 10 02");
  EXPECT_EQ(reserialized<cs::modify_group_member_info::ReqBody::SubCmd0x2ReqBody>("12 01 09"), "10 09");
  EXPECT_EQ(reserialized<corvane::im::oidb::ReqBodyCheckBlockList>("08 01 12 02 02 03"), "08 01 10 02 10 03");
  EXPECT_EQ(reserialized<corvane::im::oidb::ReqBody0x5eb>("0A 02 01 02"), "08 01 08 02");
  EXPECT_EQ(reserialized<corvane::im::oidb::RspBody0x5eb>("62 02 01 02"), "60 01 60 02");
}

TEST(ParsingRules, UndeclaredFieldsAreNotReadable) {
  // A read report carrying a field 1, which the request does not have.
  cs::msg_report::ReqBody report;
  ASSERT_TRUE(report.ParseFromString(Bytes("08 01 12 04 08 05 10 00")));
  ASSERT_EQ(report.rpt_msg_uin_pair_read_info_size(), 1);
  EXPECT_EQ(report.rpt_msg_uin_pair_read_info(0).uint64_peer_tiny_id(), 5u);
  cs::get_group_info::RspBody::SubCmd0x2GetGroupInfoRspBody page;
  ASSERT_TRUE(page.ParseFromString(Bytes("10 05 20 09")));
  EXPECT_EQ(page.uint64_next_seq(), 5u);
  EXPECT_EQ(page.rpt_msg_group_member_info_size(), 0);
  // The field-less sub-reply bodies take anything.
  cs::modify_group_member_info::RspBody rsp;
  ASSERT_TRUE(rsp.ParseFromString(Bytes("1A 02 08 01")));
  EXPECT_TRUE(rsp.has_msg_sub_cmd0x1_rsp_body());
  // The oidb head: extension numbers pass, and the head stays initialized.
  corvane::im::oidb::OIDBHead head;
  ASSERT_TRUE(head.ParseFromString(Bytes("08 01 C0 3E 05")));
  EXPECT_EQ(head.uint64_tinyid(), 1u);
  EXPECT_TRUE(head.IsInitialized());
  // Fields 15 and 16 of the login kit's copy are fields of the one head.
  ASSERT_TRUE(head.ParseFromString(Bytes("7A 01 61 82 01 01 62")));
  EXPECT_EQ(head.bytes_head_15(), "a");
  EXPECT_EQ(head.bytes_head_16(), "b");
}

struct ErrorCase {
  const char* name;
  std::function<imcore::CmdResult(const std::string&)> read;
  std::string hex;
  uint32_t code;
  std::string text;
};

template <class Rsp>
std::function<imcore::CmdResult(const std::string&)> reader(const char* parseText) {
  return [parseText](const std::string& body) {
    Rsp rsp;
    return imcore::readCmdResult(body, rsp, parseText);
  };
}

class ErrorRecord : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorRecord, BytesInFieldsOut) {
  const ErrorCase& c = GetParam();
  const auto result = c.read(Bytes(c.hex));
  EXPECT_EQ(result.code, c.code);
  EXPECT_EQ(result.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorRecord,
    ::testing::Values(
        ErrorCase{"msg_send_empty_is_success", reader<cs::msg_send::RspBody>("parse response failed"), "", 0, ""},
        ErrorCase{"msg_send_fields_2_to_4_ignored", reader<cs::msg_send::RspBody>("parse response failed"),
                  "12 00 18 09 20 0A", 0, ""},
        ErrorCase{"msg_send_code", reader<cs::msg_send::RspBody>("parse response failed"),
                  "0A 07 08 E9 07 12 02 65 72", 1001, "er"},
        ErrorCase{"msg_send_truncated", reader<cs::msg_send::RspBody>("parse response failed"), "0A 07 08",
                  6001, "parse response failed"},
        ErrorCase{"long_polling_code_only", reader<cs::long_polling_get_group_msg::RspBody>("parse rsp failed"),
                  "0A 02 08 00", 0, ""},
        ErrorCase{"long_polling_garbage", reader<cs::long_polling_get_group_msg::RspBody>("parse rsp failed"),
                  "FF", 6001, "parse rsp failed"},
        ErrorCase{"conversion_code", reader<cs::im_open::userid_to_tinyid::RspBody>("parse resp failed"),
                  "0A 04 08 05 12 00 12 00", 5, ""},
        ErrorCase{"create_group_10025", reader<cs::create_group::RspBody>("parse rsp failed"),
                  "0A 06 08 A9 4E 12 01 78", 10025, "x"},
        ErrorCase{"create_group_no_record", reader<cs::create_group::RspBody>("parse rsp failed"), "10 01", 0, ""},
        ErrorCase{"group_info_code", reader<cs::get_group_info::RspBody>("parse rsp failed"), "0A 02 08 0A", 10,
                  ""},
        ErrorCase{"public_info_wrong_wire_type", reader<cs::get_group_public_info::RspBody>("parse response failed"),
                  "0B", 6001, "parse response failed"},
        ErrorCase{"background_code", reader<cs::stat_background::RspBody>("parse rsp failed"),
                  "0A 05 08 02 12 01 62 12 01 63", 2, "b"},
        ErrorCase{"relay_success_with_body", reader<changed::im::im_service::im_open::relay::RspBody>(
                                                 "parse response package fail"),
                  "12 02 61 62", 0, ""},
        ErrorCase{"relay_code", reader<changed::im::im_service::im_open::relay::RspBody>(
                                    "parse response package fail"),
                  "0A 05 08 03 12 01 65", 3, "e"},
        ErrorCase{"relay_garbage", reader<changed::im::im_service::im_open::relay::RspBody>(
                                       "parse response package fail"),
                  "12 05 61", 6001, "parse response package fail"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
