// The access point's answers to the IM kit's internal bridge, asked over
// TCP: the multi-video packet of "openim.pbvideoinfo" read out of its relay
// envelope and recorded, and the reply packet laid out as the kit reads it
// (16 bytes, a 2-byte length and its bytes, "(", head and body lengths,
// head, body, ")"), byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "changed_im_open_relay.pb.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "platform/BuildSettings.h"
#include "tests/testnet/imserver/ImServerTestSupport.h"

namespace {

namespace relay = changed::im::im_service::im_open::relay;

// How a relay request reaches the access point.
enum class Sender {
  SignedIn,    // under the session key of a ticket issued to its account
  DefaultKey,  // under the server set's default key, the account only claimed
  Plain,       // unencrypted, the account only claimed
};

// Wraps an inner packet in the relay envelope, sends it on the fixture's one socket and unwraps
// the answer. The tests compare the inner reply bytes with hand-written ones, then read what the
// server recorded. Two levels of result stay apart throughout: the envelope's error code, and the
// result inside the inner packet.
class ImServerBridgeTest : public ssotest::ServerTest {
 protected:
  // Builds, sends and reads one exchange, waiting for the answer before it returns. Nothing comes
  // back when the default key can't be read, the send or read fails, or the answer can't be
  // decoded or parsed. A refusal by the server is not such a case: it arrives as a parsed reply
  // with an error code, so callers check the optional first and the code second.
  std::optional<relay::RspBody> Relay(const std::string& command, const std::string& inner,
                                      Sender sender = Sender::SignedIn,
                                      const std::string& account = "10001") {
    relay::ReqBody body;
    body.mutable_msg_sdk_data()->set_uint32_sdk_appid(1400);
    body.set_bytes_req_body(inner);
    ssotest::Request r;
    r.command = command;
    r.account = account;
    r.sequence = ++sequence_;
    r.data = *imcore::frameSsoMessage(body);
    if (sender == Sender::SignedIn) {
      r.encryptionType = kSsoEncryptSessionKey;
      // A ticket is issued for each call, and its key both seals the request and opens the answer
      // below.
      std::tie(r.ticket, r.key) = server_.issueTicket(account);
    } else if (sender == Sender::DefaultKey) {
      r.encryptionType = kSsoEncryptDefaultKey;
      const auto key = plat::BuildSettings::shared().hexBytes("imServerSets.local.drxDefaultKey", 16);
      if (!key) return std::nullopt;
      r.key.assign(key->begin(), key->end());
    }
    if (!socket_->send(ssotest::buildFrame(r))) return std::nullopt;
    const auto frame = socket_->readFrame();
    if (!frame) return std::nullopt;
    // The answer is opened with the request's own key; for `Plain` that is whatever key a fresh
    // `Request` holds.
    const auto reply = ssotest::decodeFrame(*frame, r.key);
    relay::RspBody rsp;
    if (!reply || !imcore::parseFramedSsoMessage(reply->content.data(), rsp)) return std::nullopt;
    return rsp;
  }
};

// An application command packet naming `tinyId` (bytes 12 to 19), with a
// few bytes of body behind it.
std::string AppPacket(uint64_t tinyId) {
  std::string packet = ssotest::bytes({0, 0, 0x01, 0xCE, 0, 7, 0, 0, 0, 0, 0, 1});
  // Highest byte first: 10001 is 0x2711, so bytes 18 and 19 become 27 11 and the six before them
  // are zero. The twelve bytes above put the id at byte 12.
  for (int i = 7; i >= 0; --i) packet.push_back(static_cast<char>((tinyId >> (8 * i)) & 0xff));
  return packet + ssotest::bytes({0, 0, 0, 0, 42});
}

// Sequence AB CD, sub-command 320, tiny id 5, signature "0", room 01 02 03
// 04, head {1: 6} (08 06), body {6: {1: 1}} (32 02 08 01).
const std::string kPacket =
    ssotest::bytes({0, 0, 0, 0, 0xAB, 0xCD, 0, 0, 0, 0, 0x01, 0x40, 0, 0, 0, 0, 0, 0, 0, 5, 1, '0',
                    1, 2, 3, 4, '(', 0, 0, 0, 2, 0, 0, 0, 4, 0x08, 0x06, 0x32, 0x02, 0x08, 0x01, ')'});

// The scripted result 3 and text "e" travel in the reply packet's head, after the request's own
// field 1, while the envelope still reports code 0. A tag byte is the field number times 8 plus
// the wire type: field 8 as a varint gives 0x40, field 9 with a length gives 0x4A. The scripted
// body follows unchanged.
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
  // Bytes 22 to 25 read big-endian, 16909060 in decimal; the play addresses in the tests below end
  // with that number.
  EXPECT_EQ(requests[0].roomId, 0x01020304u);
  EXPECT_EQ(requests[0].head, ssotest::bytes({0x08, 0x06}));
  EXPECT_EQ(requests[0].body, ssotest::bytes({0x32, 0x02, 0x08, 0x01}));
}

// The packet above with another head and body.
std::string OperationPacket(const std::string& head, const std::string& body) {
  // Keeping the first 27 bytes keeps the sequence, tiny id, signature and room, so replies still
  // depend on those of `kPacket`. The two lengths must be written anew, four bytes each: a head of
  // 2 and a body of 4 give 00 00 00 02 00 00 00 04.
  std::string packet = kPacket.substr(0, 27);  // up to and with "("
  for (size_t n : {head.size(), body.size()}) {
    for (int i = 3; i >= 0; --i) packet.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  }
  return packet + head + body + ")";
}

// The reply body behind a reply packet's head: its last body-length bytes
// before the closing ")".
std::string ReplyBody(const std::string& reply) {
  // The signature length decides where the rest begins. With the one-byte signature "0", `at` is
  // 18 + 1 + 1 = 20, the lengths stand at 20 and 24, and after a head of 7 bytes the body starts
  // at 35. The offsets are taken on trust, so this needs a whole reply packet.
  const size_t sig = (static_cast<uint8_t>(reply[16]) << 8) | static_cast<uint8_t>(reply[17]);
  const size_t at = 18 + sig + 1;
  auto number = [&](size_t from) {
    size_t n = 0;
    for (size_t i = 0; i < 4; ++i) n = (n << 8) | static_cast<uint8_t>(reply[from + i]);
    return n;
  };
  const size_t headLength = number(at);
  const size_t bodyLength = number(at + 4);
  return reply.substr(at + 8 + headLength, bodyLength);
}

// No answer is scripted here, so the server makes its own from the operation: field 6 (tag 0x32)
// is the streamer, field 5 (0x2A) the recorder, and the reply uses the same field as the request.
TEST_F(ImServerBridgeTest, UnscriptedStreamerAndRecorderOperationsGetTheirOwnAnswers) {
  const std::string url = "rtmp://live.local/live/16909060";
  // Nested messages are built from the inside out, since each outer length counts the inner bytes.
  // The address has 31 bytes, so `liveUrl` has 35, `sub` 39 and `first` 42. Each length stays
  // below 128 and so fits one varint byte; a much longer address would need two.
  std::string liveUrl = ssotest::bytes({0x08, 0x01, 0x12, static_cast<uint8_t>(url.size())}) + url;
  std::string sub = ssotest::bytes({0x08, 0x00, 0x12, static_cast<uint8_t>(liveUrl.size())}) + liveUrl;
  // Channel 9001 = varint A9 46; the next start gets 9002 (AA 46).
  const std::string first = sub + ssotest::bytes({0x20, 0xA9, 0x46});
  // 9002 is 70 × 128 + 42: the low seven bits with the continuation bit set give 0xAA, then 70 is
  // 0x46.
  const std::string second = sub + ssotest::bytes({0x20, 0xAA, 0x46});
  struct Case {
    const char* what;
    std::string body;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"stream start", ssotest::bytes({0x32, 0x02, 0x08, 0x01}),
       ssotest::bytes({0x32, static_cast<uint8_t>(first.size())}) + first},
      {"stream stop", ssotest::bytes({0x32, 0x02, 0x08, 0x02}), ssotest::bytes({0x32, 0x02, 0x08, 0x00})},
      {"recording start", ssotest::bytes({0x2A, 0x02, 0x08, 0x01}), ssotest::bytes({0x2A, 0x02, 0x08, 0x00})},
      {"recording stop", ssotest::bytes({0x2A, 0x02, 0x08, 0x02}), ssotest::bytes({0x2A, 0x02, 0x08, 0x00})},
      {"second stream start", ssotest::bytes({0x32, 0x02, 0x08, 0x01}),
       ssotest::bytes({0x32, static_cast<uint8_t>(second.size())}) + second},
  };
  // All cases run against one server, and their order matters: the second start expects 9002
  // because one start came before it, and neither the stop nor the recorder operations take or
  // give back a number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rsp = Relay("openim.pbvideoinfo", OperationPacket(ssotest::bytes({0x08, 0x06}), c.body));
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->msg_cmd_error_code().uint32_code(), 0u);
    EXPECT_EQ(ReplyBody(rsp->bytes_rsp_body()), c.expected);
  }
}

TEST_F(ImServerBridgeTest, AStreamStartGetsThePlayAddressTheOptionsName) {
  // The play address is a start option, so the fixture's running server is stopped and started
  // again with it.
  server_.stop();
  testnet::ImServerOptions options;
  options.playUrlFormat = "http://127.0.0.1:8080/live-res/user/video/s.mp4?room=%u";
  std::string error;
  ASSERT_TRUE(server_.start(options, &error)) << error;
  // `Relay` sends on `socket_`, which still belongs to the stopped server, so it is replaced by a
  // connection to the port the new start reports.
  socket_ = ssotest::Socket::connect(server_.tcpPort());
  ASSERT_TRUE(socket_);
  // The `%u` of the format is filled with the packet's room as a decimal number. The first start
  // after the restart gets channel 9001.
  const std::string url = "http://127.0.0.1:8080/live-res/user/video/s.mp4?room=16909060";
  std::string liveUrl = ssotest::bytes({0x08, 0x01, 0x12, static_cast<uint8_t>(url.size())}) + url;
  std::string sub = ssotest::bytes({0x08, 0x00, 0x12, static_cast<uint8_t>(liveUrl.size())}) + liveUrl +
                    ssotest::bytes({0x20, 0xA9, 0x46});
  const auto rsp = Relay("openim.pbvideoinfo",
                         OperationPacket(ssotest::bytes({0x08, 0x06}), ssotest::bytes({0x32, 0x02, 0x08, 0x01})));
  ASSERT_TRUE(rsp);
  EXPECT_EQ(rsp->msg_cmd_error_code().uint32_code(), 0u);
  EXPECT_EQ(ReplyBody(rsp->bytes_rsp_body()), ssotest::bytes({0x32, static_cast<uint8_t>(sub.size())}) + sub);
}

TEST_F(ImServerBridgeTest, ScriptedRelayAnswersAndDamagedPackets) {
  // The second argument scripts the envelope itself: code 4, its text, and "r" in place of a reply
  // packet.
  server_.setMultiVideoAnswer({}, {4, "no", std::string("r"), false});
  // Thirty bytes end inside the four-byte head length that begins at byte 27. The packet is still
  // recorded, but marked as not well formed.
  auto rsp = Relay("openim.pbvideoinfo", kPacket.substr(0, 30));
  ASSERT_TRUE(rsp);
  EXPECT_EQ(rsp->msg_cmd_error_code().uint32_code(), 4u);
  EXPECT_EQ(rsp->msg_cmd_error_code().bytes_msg(), "no");
  EXPECT_EQ(rsp->bytes_rsp_body(), "r");
  EXPECT_FALSE(server_.multiVideoRequests().at(0).wellFormed) << "cut inside the head";

  server_.setBridgeAnswer("openim.pbvideoapp", {0, "", std::string("app"), false});
  // "x" is too short to name an account, yet a scripted answer is given for it; only the signed-in
  // state is checked on this path.
  rsp = Relay("openim.pbvideoapp", "x");
  ASSERT_TRUE(rsp);
  EXPECT_EQ(rsp->bytes_rsp_body(), "app");
  rsp = Relay("openim.pbvideoapp", "x", Sender::DefaultKey);
  ASSERT_TRUE(rsp);
  EXPECT_EQ(rsp->msg_cmd_error_code().uint32_code(), testnet::ImServer::kRelayRefusedSignedOut)
      << "a scripted answer is for signed-in accounts too";
  EXPECT_FALSE(rsp->has_bytes_rsp_body());
}

// The video-app relay hands the room server's answers (room signatures)
// only to a signed-in account, for a packet that names that account.
TEST_F(ImServerBridgeTest, TheVideoAppRelayAnswersOnlyASignedInAccountForItself) {
  std::vector<std::string> relayed;
  server_.setVideoAppRelay([&relayed](const std::string& packet) {
    relayed.push_back(packet);
    return std::string("room answer");
  });
  struct Case {
    const char* what;
    Sender sender;
    std::string packet;
    uint32_t code;
  };
  // Each refused row differs from the last, accepted one in one respect, the sender or the packet.
  // Cutting to 19 bytes drops only the last byte of the tiny id, which ends at byte 19 counted
  // from zero.
  const Case cases[] = {
      {"nobody signed in", Sender::Plain, AppPacket(ssotest::kAlice),
       testnet::ImServer::kRelayRefusedSignedOut},
      {"the default key, the account only claimed", Sender::DefaultKey, AppPacket(ssotest::kAlice),
       testnet::ImServer::kRelayRefusedSignedOut},
      {"a packet of another account", Sender::SignedIn, AppPacket(ssotest::kBob),
       testnet::ImServer::kRelayRefusedOtherAccount},
      {"a packet too short to name one", Sender::SignedIn, AppPacket(ssotest::kAlice).substr(0, 19),
       testnet::ImServer::kRelayRefusedOtherAccount},
      {"the account's own packet", Sender::SignedIn, AppPacket(ssotest::kAlice), 0},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that a packet relayed earlier can't hide one that was wrongly
    // passed on.
    relayed.clear();
    const auto rsp = Relay("openim.pbvideoapp", c.packet, c.sender);
    ASSERT_TRUE(rsp) << c.what;
    EXPECT_EQ(rsp->msg_cmd_error_code().uint32_code(), c.code) << c.what;
    if (c.code == 0) {
      EXPECT_EQ(rsp->bytes_rsp_body(), "room answer") << c.what;
      EXPECT_EQ(relayed, std::vector<std::string>{c.packet}) << c.what;
    } else {
      EXPECT_FALSE(rsp->msg_cmd_error_code().bytes_msg().empty()) << c.what;
      EXPECT_FALSE(rsp->has_bytes_rsp_body()) << c.what;
      EXPECT_TRUE(relayed.empty()) << c.what << ": the room server never saw it";
    }
  }
  // The handler refers to the local `relayed`, so it is taken away while that still exists.
  server_.setVideoAppRelay({});
}

}  // namespace

namespace {

// A speed-test request: sequence 12 34, sub-command `sub`, tiny id 5, no
// key, room 0, then `body`.
std::string SpeedPacket(uint16_t sub, const std::string& body) {
  // The zero after the tiny id is the key length, so the room follows at once and `body` starts at
  // byte 25. Unlike a multi-video packet there is no "(" and no length field. Sub-command 208 is
  // written 00 D0.
  return ssotest::bytes({0, 0, 0, 0, 0x12, 0x34, 0, 0, 0, 0, static_cast<uint8_t>(sub >> 8),
                         static_cast<uint8_t>(sub & 0xff), 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0}) +
         body;
}

// Client type 2, task types 1, business 7, auth 9, application 00 00 05 78.
const std::string kSpeedPlanBody =
    ssotest::bytes({2, 0, 1, 0, 7, 0, 9, 0, 0, 5, 0x78, 0, 0, 0, 0, 0, 0, 0, 0});

TEST_F(ImServerBridgeTest, ASpeedTestPlanRequestIsAnsweredWithTheScriptedPlanBehindAnEighteenByteHead) {
  testnet::SpeedTestAnswer answer;
  answer.plan = testnet::SpeedTestPlan{};
  answer.plan->interval = 10;
  answer.plan->timeOut = 1000;
  answer.plan->sendPkgNum = 3;
  answer.plan->payload = "ab";
  answer.plan->machines.push_back({0x0100007F, 0x1F90, 1, 2});
  server_.setSpeedTestAnswer(answer);
  const auto rsp = Relay("openim.pbvideoinfo", SpeedPacket(208, kSpeedPlanBody));
  ASSERT_TRUE(rsp);
  EXPECT_EQ(rsp->bytes_rsp_body(),
            ssotest::bytes({0, 0, 0, 0, 0x12, 0x34, 0, 0, 0, 0, 0, 0xD0, 0, 0, 0, 0, 0, 0,  // head
                            1, 0x01, 0, 0, 0x7F, 0, 0, 0, 0, 0,  // task, client address, ISP, regions
                            0, 0, 0, 10, 0, 0, 0x03, 0xE8, 0, 0, 0, 3, 0, 0, 0, 2, 'a', 'b',
                            0, 1, 0x01, 0, 0, 0x7F, 0x1F, 0x90, 1, 2,  // tracert, count, machine
                            0, 0, 0, 0}));
  // Speed tests arrive under the same command and land in the same list as multi-video packets; a
  // set `speedTest` tells them apart.
  const auto requests = server_.multiVideoRequests();
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_TRUE(requests[0].speedTest);
  EXPECT_TRUE(requests[0].wellFormed);
  EXPECT_EQ(requests[0].tinyId, 5u);
  EXPECT_EQ(requests[0].speedTest->bussType, 7);
  EXPECT_EQ(requests[0].speedTest->authType, 9);
  EXPECT_EQ(requests[0].speedTest->sdkAppId, 1400u);

  // Without a plan the head comes alone.
  server_.setSpeedTestAnswer(testnet::SpeedTestAnswer{std::nullopt, 0});
  const auto bare = Relay("openim.pbvideoinfo", SpeedPacket(208, kSpeedPlanBody));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->bytes_rsp_body().size(), 18u);
}

TEST_F(ImServerBridgeTest, ASpeedTestReportIsReadItemByItemAndAnsweredWithItsReturnCode) {
  // Two items: 127.0.0.1:8080 idc 1 isp 2 sent 3 received 2 delay 40, and
  // 10.0.0.1:80 with nothing answered.
  const std::string items =
      ssotest::bytes({0x01, 0, 0, 0x7F, 0x1F, 0x90, 1, 2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2,
                      0, 0, 0, 40, 0, 0, 0, 0, 0, 0}) +
      ssotest::bytes({0x01, 0, 0, 0x0A, 0, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0,
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // Not the plan request's layout: a single byte stands between the client type and the business
  // number, and the head ends with the item count, 2, which must agree with the items that follow.
  const std::string head =
      ssotest::bytes({2, 1, 0, 7, 0, 9, 0, 0, 5, 0x78, 0, 0, 0, 0, 0, 0, 0, 0, 2});
  const std::string tail = ssotest::bytes({0, 0, 0, 0});
  server_.setSpeedTestAnswer(testnet::SpeedTestAnswer{std::nullopt, 5});
  const auto rsp = Relay("openim.pbvideoinfo", SpeedPacket(210, head + items + tail));
  ASSERT_TRUE(rsp);
  // A report's answer has no eighteen-byte head: the return code 5 comes first, in two bytes, then
  // two zeros.
  EXPECT_EQ(rsp->bytes_rsp_body(), ssotest::bytes({0, 5, 0, 0}));
  auto requests = server_.multiVideoRequests();
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_TRUE(requests[0].speedTest);
  // Refers into the local copy `requests`, which has to outlive it.
  const testnet::SpeedTestRequest& report = *requests[0].speedTest;
  EXPECT_TRUE(report.wellFormed);
  EXPECT_EQ(report.reportNum, 2u);
  ASSERT_EQ(report.items.size(), 2u);
  EXPECT_EQ(report.items[0].address, 0x0100007Fu);
  EXPECT_EQ(report.items[0].port, 8080);
  EXPECT_EQ(report.items[0].idc, 1);
  EXPECT_EQ(report.items[0].isp, 2);
  EXPECT_EQ(report.items[0].sendPkgNum, 3u);
  EXPECT_EQ(report.items[0].recvPkgNum, 2u);
  EXPECT_EQ(report.items[0].delay, 40u);
  EXPECT_EQ(report.items[1].recvPkgNum, 0u);

  // A report that announces more items than it holds is not well formed.
  EXPECT_FALSE(testnet::readSpeedTestBody(210, head + items.substr(0, 30) + tail).wellFormed);
  // One byte too many is refused as well: a body must end exactly where its fields do.
  EXPECT_FALSE(testnet::readSpeedTestBody(208, kSpeedPlanBody + "x").wellFormed);
  EXPECT_TRUE(testnet::readSpeedTestBody(208, kSpeedPlanBody).wellFormed);
}

}  // namespace
