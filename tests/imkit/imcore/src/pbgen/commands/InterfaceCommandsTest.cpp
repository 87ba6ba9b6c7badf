// The interface layer's commands: token rearrangement, client status and
// push-sound requests, video-group heads, sub-requests and reply
// precedence, and the quality report.
#include <gtest/gtest.h>

#include "TestHex.h"
#include "commands/QualityReport.h"
#include "commands/StatusCommands.h"
#include "commands/VideoGroupOperation.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "svccmd_im_status_stat_foreground.pb.h"

namespace {

using improto_test::Bytes;
using improto_test::Hex;
using improto_test::TextHex;
namespace gv = changed::im::groupvideo::commonoperate;
namespace qr = corvane::im::quality::report;

// --- token

struct TokenCase {
  const char* name;
  std::string token;
  std::string expected;
};

std::string seq(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(i));
  return s;
}

std::string reversedGroups(int groups) {
  std::string s;
  for (int g = 0; g < groups; ++g)
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(4 * g + i));
  return s;
}

class TokenRearrangement : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenRearrangement, ReversesGroupsOfFour) {
  EXPECT_EQ(Hex(vossa::RearrangeToken(GetParam().token)), Hex(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenRearrangement,
                         ::testing::Values(TokenCase{"bytes32", seq(32), reversedGroups(8)},
                                           TokenCase{"bytes33_last_dropped", seq(33), reversedGroups(8)},
                                           TokenCase{"bytes3_empty", seq(3), ""},
                                           TokenCase{"bytes0", "", ""},
                                           TokenCase{"bytes4", Bytes("01 02 03 04"), Bytes("04 03 02 01")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StatusCommands, SetTokenRequest) {
  const auto req = vossa::BuildSetTokenReq(Bytes("01 02 03 04"), 1400, 7);
  EXPECT_EQ(Hex(req.SerializeAsString()), "0A 04 04 03 02 01 18 01 30 F8 0A 60 07");
  const auto shortToken = vossa::BuildSetTokenReq(Bytes("01 02 03"), 1400, 7);
  EXPECT_TRUE(shortToken.has_bytes_token());
  EXPECT_EQ(Hex(shortToken.SerializeAsString()).substr(0, 5), "0A 00");
}

// The bridge path frames its bodies itself, with the one length-prefix rule.
TEST(StatusCommands, FramedRequests) {
  EXPECT_EQ(Hex(*imcore::frameSsoMessage(corvane::im::im_service::stat_foreground::ReqBody())), "00 00 00 04");
  EXPECT_EQ(Hex(*imcore::frameSsoMessage(vossa::BuildBackgroundReq(0, 0))), "00 00 00 08 08 00 10 00");
  EXPECT_EQ(Hex(*imcore::frameSsoMessage(vossa::BuildSetPushSoundReq({}))), "00 00 00 08 08 01 12 00");
}

TEST(StatusCommands, BackgroundCountsAlwaysWritten) {
  EXPECT_EQ(Hex(vossa::BuildBackgroundReq(0, 0).SerializeAsString()), "08 00 10 00");
  // -1 travels as 4294967295, a five-byte varint.
  EXPECT_EQ(Hex(vossa::BuildBackgroundReq(-1, 2).SerializeAsString()), "08 FF FF FF FF 0F 10 02");
}

struct PushSoundCase {
  const char* name;
  vossa::ApnsConfig config;
  const char* hex;
};

class SetPushSound : public ::testing::TestWithParam<PushSoundCase> {};

TEST_P(SetPushSound, Request) {
  EXPECT_EQ(Hex(vossa::BuildSetPushSoundReq(GetParam().config).SerializeAsString()),
            Hex(Bytes(GetParam().hex)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetPushSound,
    ::testing::Values(PushSoundCase{"nothing", {}, "08 01 12 00"},
                      PushSoundCase{"group_sound_only", {0, std::nullopt, "g", std::nullopt}, "08 01 12 03 1A 01 67"},
                      PushSoundCase{"empty_video_sound", {0, std::nullopt, std::nullopt, ""}, "08 01 12 02 22 00"},
                      PushSoundCase{"all", {2, "a", "b", "c"}, "08 01 12 0B 08 02 12 01 61 1A 01 62 22 01 63"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusCommands, GetPushSoundReply) {
  vossa::ApnsConfig config{9, "x", "y", "z"};
  // Code 0, no configuration, field 2 present: flag 0 and three empty names.
  auto result = vossa::ReadGetPushSoundReply(Bytes("0A 02 08 00 10 05"), &config);
  EXPECT_EQ(result.code, 0u);
  EXPECT_EQ(config.openPush, 0u);
  EXPECT_EQ(config.c2cSound, "");
  EXPECT_EQ(config.groupSound, "");
  EXPECT_EQ(config.videoSound, "");
  result = vossa::ReadGetPushSoundReply(Bytes("1A 05 08 01 12 01 61"), &config);
  EXPECT_EQ(result.code, 0u);
  EXPECT_EQ(config.openPush, 1u);
  EXPECT_EQ(config.c2cSound, "a");
  result = vossa::ReadGetPushSoundReply(Bytes("0A 05 08 07 12 01 65"), &config);
  EXPECT_EQ(result.code, 7u);
  EXPECT_EQ(result.text, "e");
  result = vossa::ReadGetPushSoundReply(Bytes("1A 09"), &config);
  EXPECT_EQ(result.code, 6001u);
  EXPECT_EQ(result.text, "setAPNS : parse failed");
}

// --- video group

TEST(VideoGroup, HeadByteForByte) {
  EXPECT_EQ(Hex(vossa::BuildVideoOprHead(6, 5, 1, 3).SerializeAsString()),
            "08 06 18 07 20 06 28 05 30 01 50 03");
  EXPECT_EQ(Hex(vossa::BuildVideoOprHead(5, 9, 0, 0).SerializeAsString()),
            "08 05 18 07 20 06 28 09 30 00 50 00");
}

TEST(VideoGroup, SubRequestsByteForByte) {
  EXPECT_EQ(Hex(vossa::BuildStreamerStopBody({42}).SerializeAsString()), "32 08 08 02 38 2A 58 00 60 00");
  EXPECT_EQ(Hex(vossa::BuildRecorderStopBody().SerializeAsString()), "2A 02 08 02");
  vossa::StreamInfo stream;
  stream.rateFlags = 5;
  EXPECT_EQ(Hex(vossa::BuildStreamerStartBody(stream).msg_sub_req_0x6().SerializeAsString()),
            "08 01 10 00 18 00 58 00 60 00 68 00 68 14");
  stream = {};
  stream.encodeType = 6;
  stream.channelName = "c";
  stream.channelDescribe = "d";
  EXPECT_EQ(Hex(vossa::BuildStreamerStartBody(stream).msg_sub_req_0x6().SerializeAsString()),
            "08 01 10 06 18 00 22 01 63 2A 01 64 58 00 60 00");
  vossa::RecordInfo record;
  record.fileName = "";
  record.tags = {"tags"};
  record.classId = 1;
  record.isTransCode = 1;
  EXPECT_EQ(Hex(vossa::BuildRecorderStartBody(record).SerializeAsString()),
            "2A 14 08 01 1A 00 22 04 " + TextHex("tags") + " 28 01 30 01 38 00 40 00 48 00");
  record.fileName.reset();
  EXPECT_FALSE(vossa::BuildRecorderStartBody(record).msg_sub_req_0x5().has_str_file_name());
}

TEST(VideoGroup, RateFlagsBothWays) {
  EXPECT_TRUE(vossa::RateTypesFromFlags(0).empty());
  EXPECT_EQ(vossa::RateTypesFromFlags(7),
            (std::vector<gv::RateType>{gv::RateType_Rate0, gv::RateType_Rate10, gv::RateType_Rate20}));
  EXPECT_EQ(vossa::RateTypesFromFlags(8), std::vector<gv::RateType>{});
  gv::LiveUrl url;
  ASSERT_TRUE(url.ParseFromString(Bytes("18 0A")));
  EXPECT_EQ(vossa::RateFlagFromType(url.rate_type()), 2u);
  ASSERT_TRUE(url.ParseFromString(Bytes("18 0B")));  // not a rate type: dropped
  EXPECT_FALSE(url.has_rate_type());
  EXPECT_EQ(vossa::RateFlagFromType(url.rate_type()), 1u);
  gv::SubReq_0x6 sub;
  ASSERT_TRUE(sub.ParseFromString(Bytes("6A 03 00 0B 14")));  // packed, 11 left out
  EXPECT_EQ(sub.rpt_enum_rate_type_size(), 2);
  EXPECT_EQ(sub.rpt_enum_rate_type(1), gv::RateType_Rate20);
}

TEST(VideoGroup, WireDetails) {
  gv::ReqBody body;
  body.mutable_msg_sub_req_0x101()->set_uint32_tag1(1);
  EXPECT_EQ(Hex(body.SerializeAsString()), "AA 06 02 08 01");
  gv::ReqBody parsed;
  ASSERT_TRUE(parsed.ParseFromString(body.SerializeAsString()));
  EXPECT_EQ(parsed.msg_sub_req_0x101().uint32_tag1(), 1u);
  gv::SubRsp_0x101 rsp;
  rsp.set_int32_tag1(-1);
  EXPECT_EQ(Hex(rsp.SerializeAsString()), "08 FF FF FF FF FF FF FF FF FF 01");
  gv::GVCommOprHead packed, unpacked;
  ASSERT_TRUE(packed.ParseFromString(Bytes("62 02 01 02 CA 01 02 03 04")));
  ASSERT_TRUE(unpacked.ParseFromString(Bytes("60 01 60 02 C8 01 03 C8 01 04")));
  EXPECT_EQ(packed.SerializeAsString(), unpacked.SerializeAsString());
  EXPECT_EQ(packed.rpt_uint64_tag25(1), 4u);
}

struct ReplyCase {
  const char* name;
  std::string head;
  std::string body;
  uint32_t bodyCmd;
  uint32_t code;
  std::string text;
};

class VideoGroupReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(VideoGroupReply, Precedence) {
  const ReplyCase& c = GetParam();
  gv::RspBody rsp;
  const auto result = vossa::ReadVideoOprReply(Bytes(c.head), Bytes(c.body), c.bodyCmd, &rsp);
  EXPECT_EQ(result.code, c.code);
  EXPECT_EQ(result.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoGroupReply,
    ::testing::Values(
        ReplyCase{"head_does_not_parse", "4A 05", "", 6, 6001, "parse response package fail"},
        ReplyCase{"body_does_not_parse", "40 00", "32 09", 6, 6001, "parse response package fail"},
        // head 1001 "h" wins over a failing sub-reply
        ReplyCase{"head_result_first", "40 E9 07 4A 01 68", "32 05 08 05 1A 01 73", 6, 1001, "h"},
        ReplyCase{"streamer_sub_result", "40 00", "32 05 08 05 1A 01 73", 6, 5, "s"},
        ReplyCase{"recorder_sub_result", "", "2A 05 08 04 12 01 72", 5, 4, "r"},
        // the sub-reply of the other body command is not looked at
        ReplyCase{"other_sub_reply_ignored", "", "2A 05 08 04 12 01 72", 6, 0, ""},
        ReplyCase{"no_sub_reply_is_success", "40 00", "", 6, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VideoGroup, StreamerAndRecorderResults) {
  gv::SubRsp_0x6 rsp;
  for (int i = 0; i < 3; ++i) {
    auto* url = rsp.add_rpt_msg_live_url();
    url->set_uint32_type(i);
    url->set_str_play_url("u" + std::to_string(i));
  }
  rsp.mutable_rpt_msg_live_url(1)->set_rate_type(gv::RateType_Rate20);
  rsp.set_uint64_channel_id(7);
  rsp.set_uint32_record_task_id(3);
  const auto result = vossa::StreamerStartResult(rsp);
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->urls.size(), 3u);
  EXPECT_EQ(result->urls[2].playUrl, "u2");
  EXPECT_EQ(result->urls[0].rateFlag, 1u);
  EXPECT_EQ(result->urls[1].rateFlag, 4u);
  EXPECT_EQ(result->channelId, 7u);
  EXPECT_EQ(result->recordTaskId, 3u);
  rsp.clear_rpt_msg_live_url();
  EXPECT_FALSE(vossa::StreamerStartResult(rsp).has_value());

  gv::SubRsp_0x5 rec;
  EXPECT_FALSE(vossa::RecorderStopResult(rec).has_value());
  rec.add_rpt_str_record_result("a");
  rec.add_rpt_str_record_result("b");
  EXPECT_EQ(vossa::RecorderStopResult(rec), (std::vector<std::string>{"a", "b"}));
}

// --- quality report

vossa::QualityDevice phone() {
  vossa::QualityDevice d;
  d.deviceCategory = vossa::kQualityCategoryPhone;
  d.localizedModel = "iPhone";
  d.osVersion = "10.3(14E269)";
  return d;
}

TEST(QualityReport, RequestByteForByte) {
  vossa::QualityReportInput in;
  in.sdkAppId = 1400;
  in.tinyId = 5;
  in.reportTime = 100;
  in.randomDraw = 4294967295u;  // plus one wraps to 0
  in.reportType = 1;
  in.reportData = "ab";
  const auto req = vossa::BuildQualityReport(in, phone());
  const std::string common = "0A 11 08 02 12 05 " + TextHex("Apple") + " 1A 06 " + TextHex("iPhone") +
                             " 12 10 08 02 12 0C " + TextHex("10.3(14E269)") + " 1A 00";
  EXPECT_EQ(Hex(req.SerializeAsString()),
            Hex(Bytes("08 F8 0A 10 05 18 64 20 00 2A 27 " + common + " 32 06 08 01 12 02 61 62")));
}

TEST(QualityReport, DeviceFamiliesAndAbsentValues) {
  vossa::QualityDevice d = phone();
  d.deviceCategory = vossa::kQualityCategoryTablet;
  EXPECT_EQ(vossa::BuildQualityReport({}, d).msg_common_info().msg_device_info().enum_device_type(),
            qr::DEVICE_TYPE_PAD);
  d.deviceCategory = 1;  // a simulator
  d.localizedModel.reset();
  d.osVersion = "10.3";
  const auto req = vossa::BuildQualityReport({}, d);
  const auto& dev = req.msg_common_info().msg_device_info();
  EXPECT_FALSE(dev.has_enum_device_type());
  EXPECT_EQ(dev.enum_device_type(), qr::DEVICE_TYPE_UNKNOWN);
  EXPECT_FALSE(dev.has_str_model());
  EXPECT_EQ(req.msg_common_info().msg_system_info().str_os_version(), "10.3");
  // Nobody signed in: fields 1 and 2 still written, as 0.
  EXPECT_EQ(Hex(req.SerializeAsString()).substr(0, 11), "08 00 10 00");
  EXPECT_EQ(req.uint32_random(), 1u);
}

TEST(QualityReport, EnumsOutOfRangeReadDefaults) {
  qr::DeviceInfo dev;
  for (const char* hex : {"08 00", "08 04"}) {
    ASSERT_TRUE(dev.ParseFromString(Bytes(hex)));
    EXPECT_FALSE(dev.has_enum_device_type());
    EXPECT_EQ(dev.enum_device_type(), qr::DEVICE_TYPE_UNKNOWN);
  }
  qr::SystemInfo sys;
  ASSERT_TRUE(sys.ParseFromString(Bytes("08 00")));
  EXPECT_EQ(sys.enum_os_type(), qr::SYSTEM_TYPE_UNKNOWN);
  qr::NetworkInfo net;
  ASSERT_TRUE(net.ParseFromString(Bytes("08 07")));
  EXPECT_FALSE(net.has_enum_network_type());
  EXPECT_EQ(net.enum_network_type(), qr::NETWORK_TYPE_UNKNOWN);
}

TEST(QualityReport, ReplyReading) {
  EXPECT_EQ(vossa::ReadQualityReportReply("").code, 0u);
  const auto failed = vossa::ReadQualityReportReply(Bytes("08 05 12 01 78"));
  EXPECT_EQ(failed.code, 5u);
  EXPECT_EQ(failed.text, "x");
  const auto bad = vossa::ReadQualityReportReply(Bytes("0A"));
  EXPECT_EQ(bad.code, 6001u);
  EXPECT_EQ(bad.text, "parse response package fail");
}

}  // namespace
