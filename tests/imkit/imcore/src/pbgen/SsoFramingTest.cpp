// The 4-byte length prefix of SSO bodies: it counts itself, is big-endian,
// and is dropped, unread, before a reply or push is parsed.
#include "WireBytes.h"

#include "imkit/imcore/src/pbgen/SsoFraming.h"

#include "changed_msg_common.pb.h"
#include "imsvc_common.pb.h"

#include <gtest/gtest.h>

namespace {

using improto_test::bytesFromHex;
using improto_test::hexNorm;
using improto_test::hexOf;

struct FrameCase {
  const char* name;
  std::string body;
  const char* framedHex;
};

class FrameBody : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameBody, PrefixCountsItself) {
  const auto framed = imcore::frameSsoBody(GetParam().body);
  ASSERT_TRUE(framed);
  EXPECT_EQ(hexOf(framed->substr(0, 4)), hexNorm(GetParam().framedHex));
  EXPECT_EQ(framed->substr(4), GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(Improto, FrameBody,
                         ::testing::Values(FrameCase{"Empty", "", "00 00 00 04"},
                                           FrameCase{"ThreeBytes", "abc", "00 00 00 07"},
                                           FrameCase{"TwoByteLength", std::string(300, 'x'),
                                                     "00 00 01 30"},
                                           FrameCase{"ThreeByteLength", std::string(70000, 'y'),
                                                     "00 01 11 74"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SsoFraming, MessageIsSerialisedBehindThePrefix) {
  corvane::im::im_service::common::CmdErrorCode code;
  code.set_uint32_code(1);
  const auto framed = imcore::frameSsoMessage(code);
  ASSERT_TRUE(framed);
  EXPECT_EQ(hexOf(*framed), hexNorm("00 00 00 06 08 01"));
  // An empty message is the prefix alone.
  EXPECT_EQ(hexOf(*imcore::frameSsoMessage(changed::im::im_service::msg_common::Msg())),
            hexNorm("00 00 00 04"));
}

TEST(SsoFraming, UnframingDropsTheFirstFourBytes) {
  const std::string framed = bytesFromHex("00 00 00 06 08 01");
  EXPECT_EQ(hexOf(*imcore::unframeSsoBody(framed)), hexNorm("08 01"));
  EXPECT_EQ(imcore::unframeSsoBody(bytesFromHex("00 00 00 04")), std::string_view());
  EXPECT_FALSE(imcore::unframeSsoBody(bytesFromHex("00 00 04")));
  EXPECT_FALSE(imcore::unframeSsoBody(""));
}

TEST(SsoFraming, ParsesAfterThePrefixWhateverItsValue) {
  corvane::im::im_service::common::CmdErrorCode code;
  ASSERT_TRUE(imcore::parseFramedSsoMessage(bytesFromHex("00 00 00 06 08 2A"), code));
  EXPECT_EQ(code.uint32_code(), 42u);
  ASSERT_TRUE(imcore::parseFramedSsoMessage(bytesFromHex("FF FF FF FF 08 07"), code));
  EXPECT_EQ(code.uint32_code(), 7u);
  EXPECT_FALSE(imcore::parseFramedSsoMessage(bytesFromHex("00 00 00"), code));
  EXPECT_FALSE(imcore::parseFramedSsoMessage(bytesFromHex("00 00 00 06 08"), code));
}

TEST(SsoFraming, FramedEnvelopeRoundTrips) {
  changed::im::im_service::msg_common::Msg msg;
  msg.mutable_msg_head()->mutable_msg_content_head()->set_uint32_msg_type(734);
  msg.mutable_msg_body()->set_bytes_msg_content("av");
  const auto framed = imcore::frameSsoMessage(msg);
  ASSERT_TRUE(framed);
  changed::im::im_service::msg_common::Msg back;
  ASSERT_TRUE(imcore::parseFramedSsoMessage(*framed, back));
  EXPECT_EQ(back.msg_body().bytes_msg_content(), "av");
  EXPECT_EQ(back.msg_head().msg_content_head().uint32_msg_type(), 734u);
}

}  // namespace
