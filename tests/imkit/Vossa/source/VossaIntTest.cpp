// The internal bridge against the loopback access point: the length
// framing of every request, the reading of replies and failures, the
// identifier conversions, the relay envelope, the raw and sharp requests,
// the streamer and recorder commands, video invitations and pushed video
// messages.
#include <gtest/gtest.h>

#include "changed_im_msg_body.pb.h"
#include "changed_im_msg_general.pb.h"
#include "changed_im_msg_sharp.pb.h"
#include "changed_im_open_relay.pb.h"
#include "changed_gv_comm_operate.pb.h"
#include "changed_tinyid_to_userid.pb.h"
#include "changed_userid_to_tinyid.pb.h"
#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/Vossa/source/ZELInnerRequest.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imsvc_msg_subtype_0x32.pb.h"
#include "tests/imkit/Vossa/source/BridgeTestSupport.h"
#include "tests/imkit/Vossa/source/VossaTestSupport.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace {

using bridgetest::Bytes;
using bridgetest::Hex;
using bridgetest::TextHex;
using bridgetest::Bridge;
using bridgetest::kAliceTinyId;
using bridgetest::kParseErr;
using bridgetest::kSsoErr;
using bridgetest::Outcome;
using vossatest::Framed;
namespace gv = changed::im::groupvideo::commonoperate;
namespace invite = corvane::im::im_service::msg_subtype_0x32;

// --- framing and results

TEST_F(Bridge, EveryRequestTravelsBehindItsSelfCountingLength) {
  bridge().userIdToTinyId({IMUserId{"884", 1400, "bob"}}, nullptr, nullptr);
  const std::string body = Sent(vossabridge::kCmdUserIdToTinyId);
  // One ZELUserId: 0A 03 "884" 10 F8 0A 1A 03 "bob" (13 bytes), in field 2.
  EXPECT_EQ(Hex(body), "00 00 00 13 12 0D 0A 03 " + TextHex("884") + " 10 F8 0A 1A 03 " + TextHex("bob"));
}

TEST_F(Bridge, RepliesAreReadTheSameWayForEveryProtobufRequest) {
  struct Case {
    const char* name;
    std::string data;  // empty: a transport failure
    std::optional<std::string> body;
    std::pair<int32_t, std::string> err;
  };
  const Case cases[] = {
      {"shorter than the prefix", std::string("\0\0\x05", 3), std::nullopt, kParseErr},
      {"does not parse", Framed(std::string("\x0a\xff", 2)), std::nullopt, kParseErr},
      {"error record", RelayReply(1234, "bad", "x"), std::nullopt, {1234, "bad"}},
      {"prefix that lies", std::string("\0\0\0\x63", 4) + RelayReply(0, "", "zz").substr(4), "zz", {}},
      {"no error record and no body", RelayReply(0, "", std::nullopt), "", {}},
      {"transport failure", "", std::nullopt, kSsoErr},
  };
  for (const Case& c : cases) {
    server.clearFaults();
    if (c.data.empty()) {
      FailTransport("openim.pbvideoapp");
    } else {
      Raw("openim.pbvideoapp", c.data);
    }
    Outcome o;
    EXPECT_EQ(bridge().requestMultiVideoApp("q", o.ok(), o.err()), 0);
    if (c.data.empty()) Expire();
    ASSERT_TRUE(Wait(o)) << c.name;
    Settle();
    if (c.body) {
      EXPECT_EQ(o.bodies, std::vector<std::string>{*c.body}) << c.name;
      EXPECT_TRUE(o.errs.empty()) << c.name;
    } else {
      EXPECT_EQ(o.succ, 0) << c.name;
      EXPECT_EQ(o.errs, (std::vector<std::pair<int32_t, std::string>>{c.err})) << c.name;
    }
  }
}

// --- conversions

TEST_F(Bridge, IdentifiersToTinyIdsSendOnlyUserIdsAndReturnAllFiveFields) {
  server.addAccount({"884", 1400, "bob", 20002, 77});
  OMUserIdResp got;
  Outcome o;
  const OMAnyList list{IMUserId{"884", 1400, "bob", 5, 6}, std::string("not an id"),
                       uint64_t{20002}, IMUserId{"884", 1400, "nobody"}};
  EXPECT_EQ(bridge().userIdToTinyId(list, [&](const OMUserIdResp& r) { got = r, ++o.succ; }, o.err()), 0);
  ASSERT_TRUE(Wait(o));
  changed::im::im_service::im_open::userid_to_tinyid::ReqBody sent;
  ASSERT_TRUE(imcore::parseFramedSsoMessage(Sent(vossabridge::kCmdUserIdToTinyId), sent));
  EXPECT_FALSE(sent.has_msg_sdk_data());
  ASSERT_EQ(sent.rpt_msg_user_id_size(), 2);
  EXPECT_FALSE(sent.rpt_msg_user_id(0).has_uint64_tinyid()) << "only fields 1 to 3 go out";
  EXPECT_EQ(sent.rpt_msg_user_id(1).bytes_userid(), "nobody");
  ASSERT_EQ(got.userList.size(), 1u);
  const IMUserId& bob = got.userList[0];
  EXPECT_EQ(bob.uidtype, "884");
  EXPECT_EQ(bob.userappid, 1400u);
  EXPECT_EQ(bob.userid, "bob");
  EXPECT_EQ(bob.tinyid, 20002u);
  EXPECT_EQ(bob.uin, 77u);
}

TEST_F(Bridge, AnEmptyListOrOneOfTheWrongKindIsStillSent) {
  for (const OMAnyList& list : {OMAnyList{}, OMAnyList{std::string("x"), 3.5}}) {
    server.clearRequests();
    Outcome a;
    Outcome b;
    bridge().userIdToTinyId(list, [&](const OMUserIdResp& r) { a.succ += r.userList.empty(); }, a.err());
    bridge().tinyIdToUserId(list, [&](const OMUserIdResp& r) { b.succ += r.userList.empty(); }, b.err());
    ASSERT_TRUE(PumpUntil([&] { return a.done() && b.done(); }));
    EXPECT_EQ(a.succ + b.succ, 2);
    EXPECT_EQ(Hex(Sent(vossabridge::kCmdUserIdToTinyId)), "00 00 00 04");
    EXPECT_EQ(Hex(Sent(vossabridge::kCmdTinyIdToUserId)), "00 00 00 04");
  }
}

TEST_F(Bridge, TinyIdsToIdentifiersTakeIntegersOfAnyKind) {
  server.addAccount({"884", 1400, "bob", 20002, 0});
  server.addAccount({"884", 1400, "carol", 300, 0});
  OMUserIdResp got;
  Outcome o;
  bridge().tinyIdToUserId({uint64_t{20002}, std::string("20002"), int32_t{300}, IMUserId{}},
                          [&](const OMUserIdResp& r) { got = r, ++o.succ; }, o.err());
  ASSERT_TRUE(Wait(o));
  // Field 2: 20002 = A2 9C 01, 300 = AC 02.
  EXPECT_EQ(Hex(Sent(vossabridge::kCmdTinyIdToUserId)), "00 00 00 0B 10 A2 9C 01 10 AC 02");
  ASSERT_EQ(got.userList.size(), 2u);
  EXPECT_EQ(got.userList[0].userid, "bob");
  EXPECT_EQ(got.userList[1].userid, "carol");
}

// --- relay

TEST_F(Bridge, TheRelayEnvelopeCarriesTheAppIdAndTheBytes) {
  Outcome o;
  bridge().requestOpenImRelay("pbvideoapp", std::string("a\0b", 3), o.ok(), o.err());
  ASSERT_TRUE(Wait(o));
  EXPECT_EQ(Hex(Sent("openim.pbvideoapp")), "00 00 00 0E 0A 03 08 F8 0A 12 03 61 00 62");
  EXPECT_EQ(o.bodies, std::vector<std::string>{""});

  // An application id of 0 (nobody signed in) is still written.
  ZELManager::sharedInstance().user()->sdkAppId = 0;
  server.clearRequests();
  Outcome again;
  bridge().requestMultiVideoInfo("", again.ok(), again.err());
  EXPECT_EQ(Hex(Sent("openim.pbvideoinfo")), "00 00 00 0A 0A 02 08 00 12 00");
  ASSERT_TRUE(Wait(again));
}

// --- raw request

TEST_F(Bridge, TheRawRequestFramesTheBodyAndStripsTheReply) {
  struct Case {
    std::string reply;  // empty with `transport`
    bool transport;
    std::optional<std::string> data;
    std::pair<int32_t, std::string> err;
  };
  const Case cases[] = {
      {std::string("\0\0\0\x09xyz", 7), false, "xyz", {}},
      {std::string("\0\0\0\x04", 4), false, "", {}},
      {std::string("\0\0\x03", 3), false, std::nullopt, {7000, "Unkown Failed"}},
      {std::string("\x01", 1), false, std::nullopt, {7000, "Unkown Failed"}},
      {"", true, std::nullopt, kSsoErr},
  };
  for (const Case& c : cases) {
    server.clearFaults();
    if (c.transport) {
      FailTransport(vossabridge::kCmdMultiVideoConfig);
    } else {
      server.setMultiVideoConfigReply(c.reply);
    }
    Outcome o;
    std::vector<std::string> data;
    EXPECT_EQ(bridge().request(vossabridge::kCmdMultiVideoConfig, "abc",
                               [&](const std::string& d) { data.push_back(d), ++o.succ; }, o.fail()),
              0);
    if (c.transport) Expire();
    ASSERT_TRUE(Wait(o)) << Hex(c.reply);
    if (c.data) {
      EXPECT_EQ(data, std::vector<std::string>{*c.data});
    } else {
      EXPECT_EQ(o.errs, (std::vector<std::pair<int32_t, std::string>>{c.err}));
    }
  }
  EXPECT_EQ(Hex(Sent(vossabridge::kCmdMultiVideoConfig)), "00 00 00 07 61 62 63");
}

// --- sharp

TEST_F(Bridge, ASharpRequestIsAType561MessageBetweenTinyIds) {
  Outcome o;
  EXPECT_EQ(bridge().requestSharpSvr(20002, "sig", o.ok(), o.err()), 0);
  EXPECT_EQ(o.bodies, std::vector<std::string>{""}) << "at hand-over, before any reply";
  changed::im::im_service::general::ReqBody sent;
  ASSERT_TRUE(imcore::parseFramedSsoMessage(Sent(vossabridge::kCmdSharp), sent));
  const auto& head = sent.msg_msg().msg_head();
  // Head: content head 0A 03 08 B1 04 (561); routine head (20 bytes): inst
  // ctrl 0A 05 1A 03 28 F8 0A, c2c 12 0B 08 91 4E 10 A2 9C 01 28 05 30 05.
  EXPECT_EQ(Hex(head.SerializeAsString()),
            Hex(Bytes("0A 03 08 B1 04 12 14 0A 05 1A 03 28 F8 0A 12 0B 08 91 4E 10 A2 9C 01 28 05 30 05")));
  EXPECT_EQ(sent.msg_msg().msg_body().bytes_msg_content(), "sig");
  Settle();
  EXPECT_EQ(o.succ, 1) << "the okBlock runs once";
  EXPECT_TRUE(o.errs.empty());
}

TEST_F(Bridge, SharpRepliesGoToTheReplyListenersOrAreDropped) {
  Outcome request;
  // No listener: the reply is dropped.
  server.setBridgeAnswer(vossabridge::kCmdSharp, {0, "", "first", false});
  bridge().requestSharpSvr(20002, "a", request.ok(), request.err());
  Sent(vossabridge::kCmdSharp);
  ASSERT_TRUE(PumpUntil([&] { return FiledCount(vossabridge::kCmdSharp) == 0; }));
  Settle();

  Outcome listener;
  EXPECT_EQ(bridge().setSharpSvrRspListener(listener.ok(), listener.err()), 0);
  server.setBridgeAnswer(vossabridge::kCmdSharp, {0, "", "second", false});
  bridge().responseSharpSvr(20002, "b", request.ok(), request.err());
  ASSERT_TRUE(Wait(listener));
  EXPECT_EQ(listener.bodies, std::vector<std::string>{"second"});

  for (const testnet::BridgeAnswer& answer :
       {testnet::BridgeAnswer{9, "refused", std::nullopt, false}, testnet::BridgeAnswer{0, "", {}, true}}) {
    server.setBridgeAnswer(vossabridge::kCmdSharp, answer);
    const size_t before = listener.errs.size();
    bridge().requestSharpSvr(20002, "c", request.ok(), request.err());
    ASSERT_TRUE(PumpUntil([&] { return listener.errs.size() > before; }));
  }
  EXPECT_EQ(listener.errs, (std::vector<std::pair<int32_t, std::string>>{{9, "refused"}, kParseErr}));
  EXPECT_TRUE(request.errs.empty()) << "reply failures never reach the request";
  EXPECT_EQ(request.succ, 4);

  FailTransport(vossabridge::kCmdSharp);
  bridge().requestSharpSvr(20002, "d", request.ok(), request.err());
  Expire();
  ASSERT_TRUE(PumpUntil([&] { return !request.errs.empty(); }));
  EXPECT_EQ(request.errs, (std::vector<std::pair<int32_t, std::string>>{kSsoErr}));
  EXPECT_EQ(request.succ, 5) << "the okBlock ran at hand-over all the same";
}

// --- multi-video streamer and recorder

std::string StreamerReply(std::vector<std::tuple<uint32_t, std::string, int>> urls, uint32_t result,
                          const std::string& text) {
  gv::RspBody rsp;
  auto* sub = rsp.mutable_msg_sub_rsp_0x6();
  sub->set_uint32_result(result);
  if (!text.empty()) sub->set_str_err_msg(text);
  std::string extra;
  for (const auto& [type, url, rate] : urls) {
    auto* u = sub->add_rpt_msg_live_url();
    u->set_uint32_type(type);
    u->set_str_play_url(url);
    if (rate >= 0) u->set_rate_type(static_cast<gv::RateType>(rate));
  }
  sub->set_uint64_channel_id(99);
  sub->set_uint32_record_task_id(4);
  return rsp.SerializeAsString();
}

TEST_F(Bridge, AStreamerStartTravelsAsAMultiVideoPacketAndHandsBackThePlayAddresses) {
  testnet::MultiVideoAnswer answer;
  answer.rspBody = StreamerReply({{1, "rtmp://a", 10}, {2, "http://b", 20}, {3, "c", 0}}, 0, "");
  server.setMultiVideoAnswer(answer);
  AVStreamInfo stream;
  stream.rateFlags = 7;
  std::optional<AVStreamerResp> got;
  Outcome o;
  EXPECT_EQ(bridge().requestMultiVideoStreamerStart(
                {7, 0x01020304}, &stream, [&](const std::optional<AVStreamerResp>& r) { got = r, ++o.succ; },
                o.fail()),
            0);
  ASSERT_TRUE(Wait(o));
  ASSERT_TRUE(got);
  ASSERT_EQ(got->urls.size(), 3u);
  EXPECT_EQ(got->urls[0].playUrl, "rtmp://a");
  EXPECT_EQ(got->urls[0].rateType, 2);
  EXPECT_EQ(got->urls[1].type, 2);
  EXPECT_EQ(got->urls[1].rateType, 4);
  EXPECT_EQ(got->urls[2].rateType, 1);
  EXPECT_EQ(got->channelID, 99u);
  EXPECT_EQ(got->recordTaskId, 4u);

  const auto requests = server.multiVideoRequests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_TRUE(r.wellFormed);
  EXPECT_EQ(r.sdkAppId, 1400u);
  EXPECT_EQ(r.subCommand, 320);
  EXPECT_EQ(r.tinyId, kAliceTinyId);
  EXPECT_EQ(r.signature, "0");
  EXPECT_EQ(r.roomId, 0x01020304u);
  EXPECT_EQ(r.packet[26], '(');
  EXPECT_EQ(r.packet.back(), ')');
  gv::GVCommOprHead head;
  ASSERT_TRUE(head.ParseFromString(r.head));
  EXPECT_EQ(head.uint32_body_cmd(), 6u);
  EXPECT_EQ(head.uint32_relation_id(), 7u);
  EXPECT_EQ(head.uint64_tiny_id(), kAliceTinyId);
}

TEST_F(Bridge, MultiVideoRepliesFailInTheirOrderOfPrecedence) {
  struct Case {
    const char* name;
    testnet::MultiVideoAnswer answer;
    testnet::BridgeAnswer relay;
    std::pair<int32_t, std::string> err;
  };
  testnet::MultiVideoAnswer headFails;
  headFails.result = 5;
  headFails.errorText = "head";
  headFails.rspBody = StreamerReply({}, 7, "sub");
  testnet::MultiVideoAnswer subFails;
  subFails.rspBody = StreamerReply({}, 7, "sub");
  testnet::MultiVideoAnswer cut;
  // Cut inside the head length.
  cut.packet = Bytes("00 00 00 00 00 00 00 00 00 00 01 40 00 00 00 00 00 01 30 28 00 00");
  const Case cases[] = {
      {"relay error", {}, {4, "relay says no", std::nullopt, false}, {4, "relay says no"}},
      {"cut short", cut, {}, kParseErr},
      {"head result", headFails, {}, {5, "head"}},
      {"sub-reply result", subFails, {}, {7, "sub"}},
  };
  for (const Case& c : cases) {
    server.setMultiVideoAnswer(c.answer, c.relay);
    Outcome o;
    bridge().requestMultiVideoStreamerStop({1, 2}, {9}, [&] { ++o.succ; }, o.fail());
    ASSERT_TRUE(Wait(o)) << c.name;
    EXPECT_EQ(o.errs, (std::vector<std::pair<int32_t, std::string>>{c.err})) << c.name;
  }
}

TEST_F(Bridge, ResultsOfTheOtherOperations) {
  // A start without play addresses succeeds with nothing; a wire rate
  // outside the mapping reads as 0.
  testnet::MultiVideoAnswer none;
  none.rspBody = StreamerReply({}, 0, "");
  server.setMultiVideoAnswer(none);
  std::vector<std::optional<AVStreamerResp>> starts;
  bridge().requestMultiVideoStreamerStart({1, 2}, nullptr,
                                          [&](const std::optional<AVStreamerResp>& r) { starts.push_back(r); },
                                          nullptr);
  testnet::MultiVideoAnswer rate30;
  // LiveUrl {1: 1, 2: "u", 3: 30} in a streamer sub-reply.
  rate30.rspBody = Bytes("32 09 12 07 08 01 12 01 75 18 1E");
  ASSERT_TRUE(PumpUntil([&] { return starts.size() == 1; }));
  server.setMultiVideoAnswer(rate30);
  bridge().requestMultiVideoStreamerStart({1, 2}, nullptr,
                                          [&](const std::optional<AVStreamerResp>& r) { starts.push_back(r); },
                                          nullptr);
  ASSERT_TRUE(PumpUntil([&] { return starts.size() == 2; }));
  EXPECT_FALSE(starts[0]);
  ASSERT_TRUE(starts[1]);
  ASSERT_EQ(starts[1]->urls.size(), 1u);
  EXPECT_EQ(starts[1]->urls[0].playUrl, "u");
  EXPECT_EQ(starts[1]->urls[0].rateType, 0);

  // Recorder stop: field 3's strings, or nothing.
  std::vector<std::optional<std::vector<std::string>>> stops;
  for (const char* body : {"2A 08 1A 02 66 31 1A 02 66 32", "2A 02 08 00"}) {
    testnet::MultiVideoAnswer answer;
    answer.rspBody = Bytes(body);
    server.setMultiVideoAnswer(answer);
    const size_t before = stops.size();
    bridge().requestMultiVideoRecorderStop(
        {1, 2}, [&](const std::optional<std::vector<std::string>>& r) { stops.push_back(r); }, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return stops.size() > before; }));
  }
  EXPECT_EQ(stops[0], (std::vector<std::string>{"f1", "f2"}));
  EXPECT_FALSE(stops[1]);

  int recorded = 0;
  AVRecordInfo record;
  record.fileName = "course";
  bridge().requestMultiVideoRecorderStart({1, 2}, &record, [&] { ++recorded; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return recorded == 1; }));
  EXPECT_EQ(server.multiVideoRequests().back().subCommand, 322);
}

// --- invitations and pushes

TEST_F(Bridge, AnInvitationCarriesTheSignedInUserWhateverTheRecordHolds) {
  AVMultiInvitationReq req;
  req.bussType = 1;
  req.authType = 2;
  req.authId = 3;
  req.requestType = 4;
  req.roomId = 5;
  req.sdkAppId = 999;
  req.sender = std::make_shared<AVMultiInviteUser>();
  req.sender->userOpenId = "mallory";
  for (const char* id : {"bob", "carol"}) {
    auto user = std::make_shared<AVMultiInviteUser>();
    user->userOpenId = id;
    req.receivers.push_back(user);
  }
  req.reverseData = std::string("");
  Outcome o;
  EXPECT_EQ(bridge().requestVideoInvitation(&req, o.ok(), o.err()), 0);
  ASSERT_TRUE(Wait(o));
  changed::im::msg::MsgBody outer;
  ASSERT_TRUE(imcore::parseFramedSsoMessage(Sent(vossabridge::kCmdVideoInvitation), outer));
  const std::string user = "0A 04 " + TextHex("1400") + " 12 ";
  const std::string type = " 1A 03 " + TextHex("884");
  EXPECT_EQ(Hex(outer.bytes_msg_content()),
            Hex(Bytes("08 01 10 02 18 03 20 F8 0A 2A 00 30 04 3A 12 " + user + "05 " + TextHex("alice") +
                      type + " 42 10 " + user + "03 " + TextHex("bob") + type + " 42 12 " + user +
                      "05 " + TextHex("carol") + type + " 48 05")));
  // The reply lists both receivers; the success gets it less its prefix.
  ASSERT_EQ(o.bodies.size(), 1u);
  invite::RsqMsgBody reply;
  ASSERT_TRUE(reply.ParseFromString(o.bodies[0]));
  EXPECT_EQ(reply.rpt_msg_proc_result_size(), 2);
}

TEST_F(Bridge, AnInvitationWithoutReceiversOrReverseDataIsStillSent) {
  Outcome o;
  EXPECT_EQ(bridge().requestVideoInvitation(0, 0, 0, 0, {}, 0, std::nullopt, o.ok(), o.err()), 0);
  ASSERT_TRUE(Wait(o));
  changed::im::msg::MsgBody outer;
  ASSERT_TRUE(imcore::parseFramedSsoMessage(Sent(vossabridge::kCmdVideoInvitation), outer));
  invite::MsgBody body;
  ASSERT_TRUE(body.ParseFromString(outer.bytes_msg_content()));
  EXPECT_FALSE(body.has_bytes_reverse_data());
  EXPECT_EQ(body.rpt_msg_receivers_size(), 0);

  server.clearRequests();
  Outcome none;
  EXPECT_EQ(bridge().requestVideoInvitation(nullptr, none.ok(), none.err()), 0);
  Settle();
  EXPECT_FALSE(none.done());
  for (const auto& r : server.requests()) {
    EXPECT_NE(r.command, vossabridge::kCmdVideoInvitation) << "no record: nothing sent";
  }
}

TEST_F(Bridge, AnInvitationNeedsAUserWithAnAccountTypeAndAnIdentifier) {
  Outcome o;
  auto& user = *ZELManager::sharedInstance().user();
  user.accoutType.clear();
  EXPECT_EQ(bridge().requestVideoInvitation(0, 0, 0, 0, {"bob"}, 0, std::nullopt, o.ok(), o.err()), 1);
  user.accoutType = "884";
  user.identifier.clear();
  EXPECT_EQ(bridge().requestVideoInvitation(0, 0, 0, 0, {"bob"}, 0, std::nullopt, o.ok(), o.err()), 1);
  Settle();
  EXPECT_FALSE(o.done());
  for (const auto& r : server.requests()) EXPECT_NE(r.command, vossabridge::kCmdVideoInvitation);
}

TEST_F(Bridge, AnInvitationReplyThatDoesNotParseReachesBothErrorCallbacks) {
  Outcome listener;
  bridge().setSharpSvrRspListener(listener.ok(), listener.err());
  server.setBridgeAnswer(vossabridge::kCmdVideoInvitation, {0, "", {}, true});
  Outcome o;
  bridge().requestVideoInvitation(0, 0, 0, 0, {"bob"}, 0, std::nullopt, o.ok(), o.err());
  ASSERT_TRUE(PumpUntil([&] { return o.done() && listener.done(); }));
  EXPECT_EQ(o.errs, (std::vector<std::pair<int32_t, std::string>>{kParseErr}));
  EXPECT_EQ(listener.errs, (std::vector<std::pair<int32_t, std::string>>{kParseErr}));
  EXPECT_EQ(o.succ, 0);

  FailTransport(vossabridge::kCmdVideoInvitation);
  Outcome failed;
  bridge().requestVideoInvitation(0, 0, 0, 0, {"bob"}, 0, std::nullopt, failed.ok(), failed.err());
  Expire();
  ASSERT_TRUE(Wait(failed));
  EXPECT_EQ(failed.errs, (std::vector<std::pair<int32_t, std::string>>{kSsoErr}));
}

TEST_F(Bridge, PushedVideoMessagesReachOnlyASetPushListener) {
  bridge().doIMPush("early");
  Outcome push;
  EXPECT_EQ(bridge().setSharpSvrPushListener(push.ok(), push.err()), 0);
  bridge().doIMPush(std::string("\x01\0\x02", 3));
  EXPECT_EQ(push.bodies, std::vector<std::string>{std::string("\x01\0\x02", 3)});
  EXPECT_TRUE(push.errs.empty());
}

// Time-outs, seen on the requests the transport holds.
class BridgeTimeouts : public yortest::ProxyTest {
 protected:
  void SetUp() override {
    yortest::ProxyTest::SetUp();
    vossatest::ResetKitAboveTransport();
    VossaInt::sharedInstance().resetForTesting();
    vossatest::MarkSignedIn("alice");
    ZELManager::sharedInstance().user()->accoutType = "884";
    proxy().handOverTicket("alice", "10001", yortest::Ticket("10001"));
  }
  void TearDown() override {
    plat::MainLoop::main().runUntilIdle();
    VossaInt::sharedInstance().resetForTesting();
    vossatest::ResetKitAboveTransport();
    yortest::ProxyTest::TearDown();
  }
};

// The transport keeps a request's time-out in its own form; each bridge
// request is compared with a plain request given the expected seconds.
TEST_F(BridgeTimeouts, EveryRequestUsesTheBridgesTimeOutButTheInvitationFive) {
  auto timeoutOf = [this](const std::string& cmd) { return QueuedFor(cmd).at(0).timeout; };
  for (int32_t seconds : {0, 100}) {
    ZELInnerRequest::request("vossa_test.reference" + std::to_string(seconds), "r", seconds, nullptr,
                             nullptr);
  }
  ZELInnerRequest::request("vossa_test.reference5", "r", 5, nullptr, nullptr);
  VossaInt& bridge = VossaInt::sharedInstance();
  bridge.requestMultiVideoApp("a", nullptr, nullptr);
  bridge.setReqTimeout(100);
  bridge.request("RuzurERAre.rarizar", "b", nullptr, nullptr);
  bridge.requestQualityReport("c", 1, nullptr, nullptr);
  bridge.requestVideoInvitation(0, 0, 0, 0, {}, 0, std::nullopt, nullptr, nullptr);
  EXPECT_EQ(timeoutOf("openim.pbvideoapp"), timeoutOf("vossa_test.reference0"));
  EXPECT_EQ(timeoutOf("RuzurERAre.rarizar"), timeoutOf("vossa_test.reference100"));
  EXPECT_EQ(timeoutOf("AVQualityReportSvc.C2S"), timeoutOf("vossa_test.reference100"));
  EXPECT_EQ(timeoutOf("openim.videoinvitaion"), timeoutOf("vossa_test.reference5"));
  EXPECT_NE(timeoutOf("vossa_test.reference5"), timeoutOf("vossa_test.reference100"));
}

}  // namespace

namespace {

// Without the IM part the bridge's lines reach the console under its tag.
TEST_F(Bridge, TheBridgesLinesGoThroughTheKitLogger) {
  ZELGlobalConfig::sharedInstance().setEnableIM(false);
  ZELManager::sharedInstance().setLogLevel(3);
  plat::ConsoleLog::Capture console;
  FailTransport("openim.pbvideoapp");
  Outcome o;
  bridge().requestMultiVideoApp("q", o.ok(), o.err());
  Expire();
  ASSERT_TRUE(Wait(o));
  EXPECT_TRUE(console.contains(
      "[Vossa]Response openim.pbvideoapp Failed: code=6012, err=operation timeout: please check "
      "your network"));
  server.clearFaults();
  Outcome again;
  bridge().requestMultiVideoApp("q", again.ok(), again.err());
  ASSERT_TRUE(Wait(again));
  EXPECT_TRUE(console.contains("[Vossa]Response openim.pbvideoapp Succ"));
  EXPECT_TRUE(console.contains("[Vossa]recv openim.pbvideoapp Succ, code=0"));
}

}  // namespace
