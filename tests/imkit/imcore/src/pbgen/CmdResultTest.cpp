// Reading a command's result from its reply body: an absent record is
// success, a reply that does not parse fails with 6001 and the caller's
// text, any other code passes on unchanged with the record's text.
#include "WireBytes.h"

#include "imkit/imcore/src/pbgen/CmdResult.h"

#include "changed_common.pb.h"
#include "test_replies.pb.h"

#include <gtest/gtest.h>

namespace {

using improto_test::bytesFromHex;

struct ResultCase {
  const char* name;
  const char* replyHex;
  uint32_t code;
  const char* text;
};

const ResultCase kResultCases[] = {
    {"EmptyReplyIsSuccess", "", 0, ""},
    {"ReplyWithoutRecordIsSuccess", "12 02 6F 6B", 0, ""},
    {"CodeZeroIgnoresText", "0A 05 08 00 12 01 78", 0, ""},
    {"RecordWithoutCodeIsSuccess", "0A 03 12 01 78", 0, ""},
    {"FailureCodeAndText", "0A 08 08 F1 A2 04 12 02 6E 6F", 70001, "no"},
    {"FailureCodeWithoutText", "0A 02 08 0A", 10, ""},
    {"ReplyThatDoesNotParse", "0A 05 08", imcore::kCmdReplyParseFailed, "parse rsp failed"},
    {"RecordThatDoesNotParse", "0A 02 08 FF", imcore::kCmdReplyParseFailed, "parse rsp failed"},
};

class ReadCmdResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ReadCmdResult, FromTheReplyBody) {
  const ResultCase& c = GetParam();
  improto_test::RspBody reply;
  const imcore::CmdResult r =
      imcore::readCmdResult(bytesFromHex(c.replyHex), reply, "parse rsp failed");
  EXPECT_EQ(r.code, c.code);
  EXPECT_EQ(r.text, c.text);
  EXPECT_EQ(r.ok(), c.code == 0);
}

INSTANTIATE_TEST_SUITE_P(Improto, ReadCmdResult, ::testing::ValuesIn(kResultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CmdResult, PackageLocalRecordsCarryTheirTextUnderTheirOwnName) {
  improto_test::LocalRspBody reply;
  const auto r = imcore::readCmdResult(bytesFromHex("0A 05 08 05 12 01 65"), reply, "x");
  EXPECT_EQ(r.code, 5u);
  EXPECT_EQ(r.text, "e");
}

TEST(CmdResult, PublicLayerCopyOfTheRecord) {
  changed::im::im_service::common::CmdErrorCode record;
  record.set_uint32_code(6014);
  record.set_bytes_msg("sdk not login");
  const auto r = imcore::cmdResultOf(record);
  EXPECT_EQ(r.code, 6014u);
  EXPECT_EQ(r.text, "sdk not login");
  EXPECT_TRUE(imcore::cmdResultOf(changed::im::im_service::common::CmdErrorCode()).ok());
}

}  // namespace
