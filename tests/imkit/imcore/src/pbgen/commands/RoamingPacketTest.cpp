// The one-to-one history fetch: request body byte for byte, and the reading
// of reply bodies whose roaming packet is short, overlong or has trailing
// bytes.
#include <gtest/gtest.h>

#include "TestHex.h"
#include "commands/C2CRamblePacket.h"
#include "svccmd_im_msg_general.pb.h"

namespace {

using improto_test::Bytes;
using improto_test::Hex;
namespace c2c = corvane::im::oidb::c2c;

TEST(C2CRamble, RequestBodyByteForByte) {
  imcore::C2CRambleRequest req;
  req.selfTinyId = 10001;
  req.peerTinyId = 2;
  req.sdkAppId = 3;
  req.reqNumber = 5;
  req.position = {100, 7, 9};
  c2c::Header header;
  c2c::GetRequest request;
  const std::string body = imcore::BuildC2CRambleRequestBody(req, &header, &request);
  const std::string headerHex = "0A 05 08 91 4E 10 01 12 07 08 91 4E 10 02 18 03";
  const std::string requestHex =
      "08 91 4E 12 0C 10 05 1A 06 08 64 10 07 18 09 20 02 1A 06 0A 04 08 02 10 64";
  EXPECT_EQ(Hex(header.SerializeAsString()), Hex(Bytes(headerHex)));
  EXPECT_EQ(Hex(request.SerializeAsString()), Hex(Bytes(requestHex)));
  // general.ReqBody { Msg { MsgBody { content = packet } } }
  const std::string packet = "00 00 00 10 00 00 00 19 " + headerHex + " " + requestHex;
  EXPECT_EQ(Hex(body), Hex(Bytes("0A 35 12 33 12 31 " + packet)));
}

TEST(C2CRamble, StartWithoutMessageSendsTimeWithZeroKeys) {
  imcore::C2CRambleRequest req;
  req.position = {1767225600, 0, 0};
  c2c::GetRequest request;
  imcore::BuildC2CRambleRequestBody(req, nullptr, &request);
  const auto& key = request.assist_logic().msg_key();
  EXPECT_TRUE(key.has_msg_seq() && key.has_unorder_key());
  EXPECT_EQ(key.msg_time(), 1767225600u);
  EXPECT_EQ(request.condition().comm_condition().msg_time(), 1767225600u);
  EXPECT_FALSE(request.assist_logic().has_finished());
  EXPECT_FALSE(request.condition().comm_condition().has_value_3());
}

struct PacketCase {
  const char* name;
  std::string packet;  // hex
  bool ok;
};

// Header "0A 02 08 01" (head with tiny id 1); GetResponse "0A 02 08 01"
// (assist_logic finished).
std::vector<PacketCase> packetCases() {
  return {
      {"exact", "00 00 00 04 00 00 00 04 0A 02 08 01 0A 02 08 01", true},
      {"trailing_bytes_ignored", "00 00 00 04 00 00 00 04 0A 02 08 01 0A 02 08 01 FF FF FF", true},
      {"empty_parts", "00 00 00 00 00 00 00 00", true},
      {"seven_bytes", "00 00 00 00 00 00 00", false},
      {"empty", "", false},
      {"header_longer_than_data", "00 00 00 09 00 00 00 00 0A 02 08 01", false},
      {"body_longer_than_data", "00 00 00 04 00 00 00 05 0A 02 08 01 0A 02 08 01", false},
      {"lengths_near_2_pow_32", "FF FF FF FF FF FF FF FF 0A 02 08 01", false},
      {"header_does_not_parse", "00 00 00 02 00 00 00 00 0A 05", false},
      {"response_does_not_parse", "00 00 00 00 00 00 00 02 0A 05", false},
  };
}

class C2CRamblePacketParse : public ::testing::TestWithParam<PacketCase> {};

TEST_P(C2CRamblePacketParse, ReplyBody) {
  const PacketCase& c = GetParam();
  corvane::im::im_service::general::RspBody rsp;
  rsp.set_bytes_rsp_body(Bytes(c.packet));
  c2c::Header header;
  c2c::GetResponse response;
  const auto result = imcore::ReadC2CRambleReplyBody(rsp.SerializeAsString(), &header, &response);
  if (c.ok) {
    EXPECT_EQ(result.code, 0u);
  } else {
    EXPECT_EQ(result.code, 6001u);
    EXPECT_EQ(result.text, "parse response failed");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, C2CRamblePacketParse, ::testing::ValuesIn(packetCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(C2CRamble, ReplyPartsAreRead) {
  corvane::im::im_service::general::RspBody rsp;
  rsp.set_bytes_rsp_body(Bytes("00 00 00 04 00 00 00 04 0A 02 08 01 0A 02 08 01"));
  c2c::Header header;
  c2c::GetResponse response;
  ASSERT_EQ(imcore::ReadC2CRambleReplyBody(rsp.SerializeAsString(), &header, &response).code, 0u);
  EXPECT_EQ(header.oidb_head().uint64_tinyid(), 1u);
  EXPECT_TRUE(response.assist_logic().finished());
}

TEST(C2CRamble, ErrorRecordComesBeforeThePacket) {
  corvane::im::im_service::general::RspBody rsp;
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(1234);
  rsp.mutable_msg_cmd_error_code()->set_bytes_msg("busy");
  c2c::Header header;
  c2c::GetResponse response;
  const auto result = imcore::ReadC2CRambleReplyBody(rsp.SerializeAsString(), &header, &response);
  EXPECT_EQ(result.code, 1234u);
  EXPECT_EQ(result.text, "busy");
  // An envelope that does not parse at all.
  const auto bad = imcore::ReadC2CRambleReplyBody(Bytes("0A 09 08"), &header, &response);
  EXPECT_EQ(bad.code, 6001u);
  EXPECT_EQ(bad.text, "parse response failed");
}

TEST(C2CRamble, ResponseWithoutAssistLogicReadsUnfinishedAtZero) {
  c2c::GetResponse response;
  ASSERT_TRUE(response.ParseFromString(""));
  EXPECT_FALSE(response.assist_logic().finished());
  EXPECT_EQ(response.assist_logic().msg_key().msg_time(), 0u);
  EXPECT_EQ(response.assist_logic().msg_key().msg_seq(), 0u);
  EXPECT_EQ(response.assist_logic().msg_key().unorder_key(), 0u);
  EXPECT_EQ(response.msg_info().msgs_size(), 0);
}

TEST(C2CRamble, ConditionKindOutOfRangeReadsDefault) {
  for (const char* hex : {"08 00", "08 08"}) {
    c2c::CommCondition condition;
    ASSERT_TRUE(condition.ParseFromString(Bytes(hex))) << hex;
    EXPECT_FALSE(condition.has_kind()) << hex;
    EXPECT_EQ(condition.kind(), c2c::ConditionKind_Value1) << hex;
  }
  c2c::CommCondition condition;
  condition.set_kind(c2c::ConditionKind_Value2);
  condition.Clear();
  EXPECT_EQ(condition.kind(), c2c::ConditionKind_Value1);
}

TEST(C2CRamble, NegativeDelRangeTakesTenBytes) {
  c2c::DelRange range;
  range.set_value_1(-1);
  EXPECT_EQ(Hex(range.SerializeAsString()), "08 FF FF FF FF FF FF FF FF FF 01");
}

TEST(C2CRamble, UnknownFieldOfGetRequestIsNotReadable) {
  c2c::GetRequest request;
  ASSERT_TRUE(request.ParseFromString(Bytes("08 05 48 01")));
  EXPECT_EQ(request.self_tiny_id(), 5u);
  EXPECT_FALSE(request.has_assist_logic());
  EXPECT_FALSE(request.has_condition());
}

}  // namespace
