// The access point's answers to the IM kit's internal bridge, asked over
// TCP: the multi-video packet of "openim.pbvideoinfo" read out of its relay
// envelope and recorded, and the reply packet laid out as the kit reads it
// (16 bytes, a 2-byte length and its bytes, "(", head and body lengths,
// head, body, ")"), byte for byte.
#include <gtest/gtest.h>

#include "changed_im_open_relay.pb.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "tests/testnet/imserver/ImServerTestSupport.h"

namespace {

namespace relay = changed::im::im_service::im_open::relay;

class ImServerBridgeTest : public ssotest::ServerTest {
 protected:
  std::optional<relay::RspBody> Relay(const std::string& command, const std::string& inner) {
    relay::ReqBody body;
    body.mutable_msg_sdk_data()->set_uint32_sdk_appid(1400);
    body.set_bytes_req_body(inner);
    relay::RspBody rsp;
    if (!Ask(command, body, &rsp, "10001")) return std::nullopt;
    return rsp;
  }
};

// Sequence AB CD, sub-command 320, tiny id 5, signature "0", room 01 02 03
// 04, head {1: 6} (08 06), body {6: {1: 1}} (32 02 08 01).
const std::string kPacket =
    ssotest::bytes({0, 0, 0, 0, 0xAB, 0xCD, 0, 0, 0, 0, 0x01, 0x40, 0, 0, 0, 0, 0, 0, 0, 5, 1, '0',
                    1, 2, 3, 4, '(', 0, 0, 0, 2, 0, 0, 0, 4, 0x08, 0x06, 0x32, 0x02, 0x08, 0x01, ')'});

TEST_F(ImServerBridgeTest, AMultiVideoPacketIsRecordedAndAnsweredInTheReplyLayout) {
  testnet::MultiVideoAnswer answer;
  answer.result = 3;
  answer.errorText = "e";
  answer.rspBody = ssotest::bytes({0x32, 0x02, 0x08, 0x00});
  server_.setMultiVideoAnswer(answer);
  const auto rsp = Relay("openim.pbvideoinfo", kPacket);
  ASSERT_TRUE(rsp);
  EXPECT_EQ(rsp->msg_cmd_error_code().uint32_code(), 0u);
  // Head {1: 6, 8: 3, 9: "e"} = 08 06 40 03 4A 01 65.
  EXPECT_EQ(rsp->bytes_rsp_body(),
            ssotest::bytes({0, 0, 0, 0, 0xAB, 0xCD, 0, 0, 0, 0, 0x01, 0x40, 0, 0, 0, 0, 0, 1, '0', '(', 0, 0,
                   0, 7, 0, 0, 0, 4, 0x08, 0x06, 0x40, 0x03, 0x4A, 0x01, 0x65, 0x32, 0x02, 0x08, 0x00,
                   ')'}));
  const auto requests = server_.multiVideoRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].wellFormed);
  EXPECT_EQ(requests[0].sdkAppId, 1400u);
  EXPECT_EQ(requests[0].sequence, 0xABCD);
  EXPECT_EQ(requests[0].subCommand, 320);
  EXPECT_EQ(requests[0].tinyId, 5u);
  EXPECT_EQ(requests[0].signature, "0");
  EXPECT_EQ(requests[0].roomId, 0x01020304u);
  EXPECT_EQ(requests[0].head, ssotest::bytes({0x08, 0x06}));
  EXPECT_EQ(requests[0].body, ssotest::bytes({0x32, 0x02, 0x08, 0x01}));
}

TEST_F(ImServerBridgeTest, ScriptedRelayAnswersAndDamagedPackets) {
  server_.setMultiVideoAnswer({}, {4, "no", std::string("r"), false});
  auto rsp = Relay("openim.pbvideoinfo", kPacket.substr(0, 30));
  ASSERT_TRUE(rsp);
  EXPECT_EQ(rsp->msg_cmd_error_code().uint32_code(), 4u);
  EXPECT_EQ(rsp->msg_cmd_error_code().bytes_msg(), "no");
  EXPECT_EQ(rsp->bytes_rsp_body(), "r");
  EXPECT_FALSE(server_.multiVideoRequests().at(0).wellFormed) << "cut inside the head";

  server_.setBridgeAnswer("openim.pbvideoapp", {0, "", std::string("app"), false});
  rsp = Relay("openim.pbvideoapp", "x");
  ASSERT_TRUE(rsp);
  EXPECT_EQ(rsp->bytes_rsp_body(), "app");
}

}  // namespace
