#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GroupVideoAccess.pb.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace abilitycodec_test {

using AVGRoomLogic::CmdCodec::CAVGAbilityCodec;
using roomtest::Bytes;
using roomtest::hex;
namespace pb = corvane::im::groupvideo::access;

Bytes encodeOption(tagAVGAbilityOption* option) {
  CAVGAbilityCodec codec;
  CBIBuffer out;
  EXPECT_TRUE(codec.Encode(option, out));
  return roomtest::bytesOf(out);
}

tagAVGAbilityOption* decodeOption(const Bytes& body) {
  CAVGAbilityCodec codec;
  tagAVGAbilityOption* option = nullptr;
  EXPECT_TRUE(codec.Decode(body.data(), static_cast<uint32_t>(body.size()), &option, nullptr));
  return option;
}

void setBuf(tag_bi_buf& field, const Bytes& bytes) {
  field.SetBuf(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

TEST(AVGAbilityCodecTest, WritesTheFirstFiveItemsInBitOrder) {
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  option->dwFlag = 0x0000001F;
  option->general.cClientType = 0x107;  // one byte on the wire
  setBuf(option->bufCodec[0], {0xAA});
  setBuf(option->bufCodec[1], {0xBB, 0xCC});
  // bufCodec[2] stays empty: its item has length 0.
  setBuf(option->bufCodec[3], {0xDD});
  EXPECT_EQ(encodeOption(option), hex("0005"
                                      "0001 0001 07"
                                      "0002 0001 AA"
                                      "0003 0002 BBCC"
                                      "0004 0000"
                                      "0005 0001 DD"));
  option->Release();
}

TEST(AVGAbilityCodecTest, CountsEveryPresenceBitEvenWithoutAnItem) {
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  // Bit 11 comes from a decoded push and writes nothing: the count is one
  // above the two items.
  option->dwFlag = EAOF_CLIENTTYPE | EAOF_BYTE15 | EAOF_PEER;
  option->general.cClientType = 7;
  option->general.cPeer = 9;
  option->cByte15 = 5;
  EXPECT_EQ(encodeOption(option), hex("0003"
                                      "0001 0001 07"
                                      "0010 0001 09"));
  // So does bit 13, and a bit no item belongs to.
  option->dwFlag |= EAOF_UDTQOS | (1u << 30);
  EXPECT_EQ(encodeOption(option), hex("0005"
                                      "0001 0001 07"
                                      "0010 0001 09"));
  option->Release();
}

TEST(AVGAbilityCodecTest, WritesTheByteAndTheTextItems) {
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  option->dwFlag = EAOF_BYTE10 | EAOF_TEXT12;
  option->cByte10 = 0x42;
  option->strText12.SetStr(u"Hi\u00e9");
  // Tag 12 carries the text as UTF-8 without a terminator.
  EXPECT_EQ(encodeOption(option), hex("0002"
                                      "000A 0001 42"
                                      "000C 0004 4869C3A9"));
  option->Release();
}

TEST(AVGAbilityCodecTest, ReadsTheUdtQosBlockAlone) {
  Bytes body = hex("0001 0019 002E");
  for (uint8_t i = 0; i < 46; ++i) body.push_back(i);
  tagAVGAbilityOption* option = decodeOption(body);
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->dwFlag, uint32_t{EAOF_UDTQOS});
  EXPECT_EQ(option->dwFlag & 0x1E, 0u);
  ASSERT_EQ(option->bufUDTQosParam.GetSize(), 46u);
  EXPECT_EQ(option->bufUDTQosParam.GetBuf()[0], 0);
  EXPECT_EQ(option->bufUDTQosParam.GetBuf()[45], 45);
  EXPECT_EQ(option->bufCodec[0].GetSize(), 0u);
  option->Release();
}

TEST(AVGAbilityCodecTest, ReadsEveryKindOfItem) {
  tagAVGAbilityOption* option = decodeOption(hex("0000"
                                                 "0003 0002 1122"  // H.264 encode
                                                 "000B 0001 33"    // QoS block
                                                 "000E 0004 01000000"
                                                 "000F 0001 07"
                                                 "0012 0001 44"
                                                 "0013 0002 5566"
                                                 "0014 0001 77"
                                                 "0015 0001 08"
                                                 "0016 0001 09"
                                                 "0009 0000"));  // empty: field stays empty
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->dwFlag, uint32_t{EAOF_H264ENC | EAOF_BYTE15 | (1u << 8)});
  EXPECT_EQ(roomtest::bytesOf(option->bufCodec[1]), hex("1122"));
  EXPECT_EQ(roomtest::bytesOf(option->bufQosParam), hex("33"));
  EXPECT_EQ(option->dwTag14, 1u);
  EXPECT_EQ(option->cByte15, 7);
  EXPECT_EQ(roomtest::bytesOf(option->bufUDTParam), hex("44"));
  EXPECT_EQ(roomtest::bytesOf(option->bufSubVideoQos), hex("5566"));
  EXPECT_EQ(roomtest::bytesOf(option->bufTag20), hex("77"));
  EXPECT_EQ(option->cByte21, 8);
  EXPECT_EQ(option->cByte22, 9);
  EXPECT_EQ(option->bufCodec[7].GetSize(), 0u);
  option->Release();
}

TEST(AVGAbilityCodecTest, SkipsUnknownTagsAndStopsAtAnItemPastTheBody) {
  tagAVGAbilityOption* option = decodeOption(hex("0000"
                                                 "0063 0002 FFFF"  // unknown
                                                 "0002 0001 AB"
                                                 "0001 0001 07"    // written only
                                                 "0005 0009 0102"));  // runs past the end
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->dwFlag, uint32_t{EAOF_VP8ENC});
  EXPECT_EQ(roomtest::bytesOf(option->bufCodec[0]), hex("AB"));
  EXPECT_EQ(option->bufCodec[3].GetSize(), 0u);
  EXPECT_EQ(option->general.cClientType, 0u);
  option->Release();
}

// ---- protobuf coders ----------------------------------------------------------

tagAVGAbilityOption* fullOption() {
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  option->general.cpu.strName.SetStr("arm64");
  option->general.cpu.dwMHz = 2400;
  option->general.cpu.dwCount = 6;
  option->general.cpu.u64ID = 0x100000002ull;
  option->general.cpu.u64InstSet = 0x300000004ull;
  option->general.cpu.dwCacheL2 = 8;
  option->general.cpu.dwCacheL3 = 16;
  option->general.cPeer = 1;
  option->general.cClientType = 7;
  option->general.dwDevice = 3;
  option->general.strOS.SetStr("iOS10.3");
  option->general.strClientVersion.SetStr("1.2.3");
  option->audio.dwCheckInfo = 11;
  option->audio.dwVersion = 12;
  option->audio.dwChannel = 2;
  setBuf(option->audio.bufEncode, {0x01, 0x02});
  option->video.dwWidth = 640;
  option->video.dwHeight = 480;
  option->video.dwFECType = 5;
  option->video.codecLimits[0].dwValue[0] = 21;
  option->video.codecLimits[15].dwValue[8] = 29;
  option->video.pacList.push_back(tagAVGVideoPAC{{1, 2, 3, 4}});
  setBuf(option->video.bufMask[2], {0x0F});
  return option;
}

TEST(AVGAbilityOptionPbTest, FillsTheFourPartsByName) {
  tagAVGAbilityOption* option = fullOption();
  pb::AbilityOption message;
  EXPECT_EQ(AVGRoomLogic::CmdCodec::CodeAbilityOption(option, &message), 1);
  ASSERT_TRUE(message.has_msg_general_limit());
  const pb::GeneralLimit& g = message.msg_general_limit();
  ASSERT_TRUE(g.has_msg_cpu_limit());
  EXPECT_EQ(g.msg_cpu_limit().strname(), "arm64");
  EXPECT_EQ(g.msg_cpu_limit().dwmhz(), 2400u);
  EXPECT_EQ(g.msg_cpu_limit().dwcount(), 6u);
  EXPECT_EQ(g.msg_cpu_limit().u64id(), 0x100000002ull);
  EXPECT_EQ(g.msg_cpu_limit().u64instset(), 0x300000004ull);
  EXPECT_EQ(g.msg_cpu_limit().dwcachel3(), 16u);
  EXPECT_EQ(g.cpeer(), 1u);
  EXPECT_EQ(g.cclienttype(), 7u);
  EXPECT_EQ(g.dwdevice(), 3u);
  EXPECT_EQ(g.stros(), "iOS10.3");
  EXPECT_EQ(g.strclientversion(), "1.2.3");

  ASSERT_TRUE(message.has_msg_audio_limit());
  EXPECT_EQ(message.msg_audio_limit().dwchannel(), 2u);
  EXPECT_EQ(message.msg_audio_limit().bufencode(), std::string("\x01\x02", 2));
  EXPECT_TRUE(message.msg_audio_limit().has_bufdecode());
  EXPECT_EQ(message.msg_audio_limit().bufdecode(), "");

  ASSERT_TRUE(message.has_msg_video_limit());
  const pb::VideoLimit& v = message.msg_video_limit();
  EXPECT_FALSE(v.has_msg_camera_limit());
  EXPECT_EQ(v.dwwidth(), 640u);
  EXPECT_EQ(v.dwfectype(), 5u);
  ASSERT_EQ(v.rpt_msg_video_codec_limit_size(), 16);
  EXPECT_EQ(v.rpt_msg_video_codec_limit(0).uint32_1(), 21u);
  EXPECT_EQ(v.rpt_msg_video_codec_limit(15).uint32_9(), 29u);
  ASSERT_EQ(v.rpt_msg_video_pac_size(), 1);
  EXPECT_EQ(v.rpt_msg_video_pac(0).uint32_4(), 4u);
  EXPECT_EQ(v.bytes_13(), "\x0F");
  EXPECT_TRUE(v.has_bytes_14());

  // No special parameters held: the part is present and empty.
  ASSERT_TRUE(message.has_msg_speci_param());
  EXPECT_FALSE(message.msg_speci_param().has_msg_speci_vid_param());
  EXPECT_FALSE(message.msg_speci_param().has_msg_speci_aud_param());
  EXPECT_FALSE(message.msg_speci_param().has_msg_speci_udt_param());
  option->Release();
}

TEST(AVGAbilityOptionPbTest, TcpFieldIsTwoForTcpElseOne) {
  struct Case {
    uint8_t bTCP;
    uint32_t expected;
  };
  for (const Case& c : {Case{1, 2}, Case{0, 1}, Case{5, 2}}) {
    tagAVGAbilityOption* option = new tagAVGAbilityOption();
    option->general.bTCP = c.bTCP;
    pb::AbilityOption message;
    EXPECT_EQ(AVGRoomLogic::CmdCodec::CodeGeneralLimit(option, &message), 1);
    EXPECT_EQ(message.msg_general_limit().btcp(), c.expected) << int(c.bTCP);
    option->Release();
  }
}

TEST(AVGAbilityOptionPbTest, UnsetSpecialParametersLeaveEmptyPresentMessages) {
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  option->pVidParam = std::make_unique<tagAVGSpeciVidParam>();
  option->pAudParam = std::make_unique<tagAVGSpeciAudParam>();
  option->pAudParam->dwFs = 0;  // a forced 0 is written
  option->pAudParam->dwFecFlag = 1;
  pb::AbilityOption message;
  EXPECT_EQ(AVGRoomLogic::CmdCodec::CodeAbilityOption(option, &message), 1);
  const pb::SpeciParam& s = message.msg_speci_param();
  ASSERT_TRUE(s.has_msg_speci_vid_param());
  const pb::SpeciVidParam& vid = s.msg_speci_vid_param();
  EXPECT_FALSE(vid.has_dwproto());
  EXPECT_FALSE(vid.has_dwfps());
  EXPECT_FALSE(vid.has_dwminbitrate());
  EXPECT_FALSE(vid.has_dwanchortype());
  ASSERT_TRUE(s.has_msg_speci_aud_param());
  EXPECT_TRUE(s.msg_speci_aud_param().has_dwfs());
  EXPECT_EQ(s.msg_speci_aud_param().dwfs(), 0u);
  EXPECT_EQ(s.msg_speci_aud_param().dwfecflag(), 1u);
  EXPECT_FALSE(s.msg_speci_aud_param().has_dwcodec());
  EXPECT_FALSE(s.has_msg_speci_udt_param());
  option->Release();
}

TEST(AVGAbilityOptionPbTest, CameraFormatsAndSpecialVideoValues) {
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  option->video.pCameraLimit = std::make_unique<tagAVGCameraLimit>();
  option->video.pCameraLimit->strName.SetStr("front");
  option->video.pCameraLimit->formats.push_back(tagAVGVideoFormat{{640, 480, 15}});
  option->video.pCameraLimit->formats.push_back(tagAVGVideoFormat{{320, 240, 30}});
  option->video.pCameraLimit->dwSource = 2;
  option->pVidParam = std::make_unique<tagAVGSpeciVidParam>();
  option->pVidParam->dwMinqp = 10;
  option->pVidParam->dwMaxqp = 40;
  pb::AbilityOption message;
  EXPECT_EQ(AVGRoomLogic::CmdCodec::CodeAbilityOption(option, &message), 1);
  const pb::CameraLimit& cam = message.msg_video_limit().msg_camera_limit();
  EXPECT_EQ(cam.strname(), "front");
  ASSERT_EQ(cam.rpt_msg_video_format_size(), 2);
  EXPECT_EQ(cam.rpt_msg_video_format(1).uint32_1(), 320u);
  EXPECT_EQ(cam.rpt_msg_video_format(1).uint32_3(), 30u);
  EXPECT_EQ(cam.dwsource(), 2u);
  const pb::SpeciVidParam& vid = message.msg_speci_param().msg_speci_vid_param();
  EXPECT_EQ(vid.dwminqp(), 10u);
  EXPECT_EQ(vid.dwmaxqp(), 40u);
  option->Release();
}

size_t lineIndex(const std::vector<std::string>& lines, const std::string& start) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(start) != std::string::npos) return i;
  return lines.size();
}

TEST(AVGAbilityOptionPbTest, LogsThePartsInFillingOrder) {
  roomtest::WriterLines lines;
  tagAVGAbilityOption* option = fullOption();
  option->pVidParam = std::make_unique<tagAVGSpeciVidParam>();
  option->pUDTParam = std::make_unique<tagAVGSpeciUDTParam>();
  option->pUDTParam->dwRtt = 300;
  pb::AbilityOption message;
  EXPECT_EQ(AVGRoomLogic::CmdCodec::CodeAbilityOption(option, &message), 1);
  const std::vector<std::string> all = lines.all();
  const size_t general = lineIndex(all, "AVPARAM. AbilityOption. GeneralLimit. cPeer = 1, cClientType = 7, "
                                        "dwDevice = 3, strOS = iOS10.3, bTCP = 0, strClientVersion = 1.2.3.");
  const size_t cpu = lineIndex(all, "AVPARAM. AbilityOption. CPULimit. strName = arm64, dwMHz = 2400, "
                                    "dwCount = 6, u64ID = 4294967298, u64InstSet = 12884901892, "
                                    "dwCacheL2 = 8, dwCacheL3 = 16.");
  const size_t audio = lineIndex(all, "AVPARAM. AbilityOption. AudioLimit. dwCheckInfo = 11, dwVersion = 12, "
                                      "dwChannel = 2, bufEncode.ulen = 2, bufDecode.ulen = 0.");
  const size_t video = lineIndex(all, "AVPARAM. AbilityOption. VideoLimit. dwWidth = 640, dwHeight = 480,");
  const size_t vid = lineIndex(all, "AVPARAM. AbilityOption. SpeciVidParam. dwProto = -1,");
  const size_t udt = lineIndex(all, "AVPARAM. AbilityOption. SpeciUDTParam. dwSendq = -1, dwMinResend = -1, "
                                    "dwMaxResend = -1, dwRtt = 300,");
  ASSERT_LT(udt, all.size());
  EXPECT_LT(general, cpu);
  EXPECT_LT(cpu, audio);
  EXPECT_LT(audio, video);
  EXPECT_LT(video, vid);
  EXPECT_LT(vid, udt);
  option->Release();
}

TEST(AVGAbilityOptionPbTest, StopsAtTheFirstPartThatFails) {
  roomtest::WriterLines lines;
  tagAVGAbilityOption* option = fullOption();
  EXPECT_EQ(AVGRoomLogic::CmdCodec::CodeAbilityOption(option, nullptr), 0);
  EXPECT_EQ(AVGRoomLogic::CmdCodec::CodeAbilityOption(nullptr, nullptr), 0);
  // Nothing past the failed general part was tried.
  for (const std::string& line : lines.all()) EXPECT_EQ(line.find("AVPARAM."), std::string::npos) << line;
  option->Release();
}

TEST(AVGAbilityOptionPbTest, DecodesTheAbilityResult) {
  tagAbilityOptionRes res;
  pb::AbilityOptionRes absent;
  EXPECT_EQ(AVGRoomLogic::CmdCodec::DecodeAbilityOptionRes(absent, &res), 1);
  EXPECT_EQ(res.pValue, nullptr);

  pb::AbilityOptionRes empty;
  empty.mutable_msg_video_limit_res();
  EXPECT_EQ(AVGRoomLogic::CmdCodec::DecodeAbilityOptionRes(empty, &res), 1);
  ASSERT_NE(res.pValue, nullptr);
  EXPECT_EQ(*res.pValue, 0u);

  pb::AbilityOptionRes valued;
  valued.mutable_msg_video_limit_res()->set_uint32_1(7);
  tagAbilityOptionRes other;
  EXPECT_EQ(AVGRoomLogic::CmdCodec::DecodeAbilityOptionRes(valued, &other), 1);
  ASSERT_NE(other.pValue, nullptr);
  EXPECT_EQ(*other.pValue, 7u);

  EXPECT_EQ(AVGRoomLogic::CmdCodec::DecodeAbilityOptionRes(valued, nullptr), 0);
}

TEST(AVGAbilityOptionPbTest, AnOptionAtItsDefaultsIsWrittenByteForByte) {
  // No camera, no PAC records, no special parameters: general limit {CPU
  // {1 to 7}, 2 to 7 with the TCP field 1}, audio limit {1 to 5}, video
  // limit {2 to 8, sixteen codec limits of nine zeros, 11 to 14}, an empty
  // special part; nothing at 5 or 6.
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  pb::AbilityOption message;
  ASSERT_EQ(AVGRoomLogic::CmdCodec::CodeAbilityOption(option, &message), 1);
  std::string video = roomtest::rawHex("10 00 18 00 20 00 28 00 30 00 38 00 40 00");
  for (int i = 0; i < 16; ++i) video += roomtest::rawHex("4A 12 08 00 10 00 18 00 20 00 28 00 30 00 38 00 40 00 48 00");
  video += roomtest::rawHex("5A 00 62 00 6A 00 72 00");
  ASSERT_EQ(video.size(), 342u);
  const std::string expected = roomtest::rawHex(
                                   "0A 1C 0A 0E 0A 00 10 00 18 00 20 00 28 00 30 00 38 00"
                                   "   10 00 18 00 20 00 2A 00 30 01 3A 00"
                                   "12 0A 08 00 10 00 18 00 22 00 2A 00"
                                   "1A D6 02") +
                               video + roomtest::rawHex("22 00");
  EXPECT_EQ(message.SerializeAsString(), expected);
  EXPECT_FALSE(message.has_msg_pstn_audio_proto());
  EXPECT_FALSE(message.has_msg_function_limit());
  option->Release();
}

TEST(AVGAbilityOptionPbTest, AFrameRateNotForcedIsLeftOutWhileZeroIsWritten) {
  for (const uint32_t fps : {kAVGSpeciParamUnset, 0u, 25u}) {
    tagAVGAbilityOption* option = new tagAVGAbilityOption();
    option->pVidParam = std::make_unique<tagAVGSpeciVidParam>();
    option->pVidParam->dwFps = fps;
    pb::AbilityOption message;
    ASSERT_EQ(AVGRoomLogic::CmdCodec::CodeSpeciParam(option, &message), 1);
    // SpeciParam {2: SpeciVidParam {4: fps}}.
    const std::string expected = fps == kAVGSpeciParamUnset ? roomtest::rawHex("12 00")
                                 : fps == 0               ? roomtest::rawHex("12 02 20 00")
                                                          : roomtest::rawHex("12 02 20 19");
    EXPECT_EQ(message.msg_speci_param().SerializeAsString(), expected) << fps;
    option->Release();
  }
}

TEST(AVGAbilityOptionPbTest, QuantiserAndBitRateLimitsGoToTheirFieldsByName) {
  // The record keeps the smallest before the largest; the message numbers
  // the largest quantiser 6, the smallest 7, the largest bit rate 14, the
  // smallest 15.
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  option->pVidParam = std::make_unique<tagAVGSpeciVidParam>();
  option->pVidParam->dwMinqp = 10;
  option->pVidParam->dwMaxqp = 40;
  option->pVidParam->dwMinbitrate = 100;
  option->pVidParam->dwMaxbitrate = 900;
  pb::AbilityOption message;
  ASSERT_EQ(AVGRoomLogic::CmdCodec::CodeSpeciParam(option, &message), 1);
  EXPECT_EQ(message.msg_speci_param().msg_speci_vid_param().SerializeAsString(),
            roomtest::rawHex("30 28 38 0A 70 84 07 78 64"));
  option->Release();
}

TEST(AVGAbilityOptionPbTest, AResultWithoutItsValueReadsAsAPresentZero) {
  pb::AbilityOptionRes message;
  ASSERT_TRUE(message.ParseFromString(roomtest::rawHex("0A 00")));
  std::unique_ptr<tagAbilityOptionRes> res;
  ASSERT_TRUE(AVGRoomLogic::CmdCodec::NewAbilityOptionRes(message, res));
  ASSERT_NE(res, nullptr);
  ASSERT_NE(res->pValue, nullptr);
  EXPECT_EQ(*res->pValue, 0u);
  ASSERT_TRUE(message.ParseFromString(roomtest::rawHex("0A 04 10 05 08 09")));
  ASSERT_TRUE(AVGRoomLogic::CmdCodec::NewAbilityOptionRes(message, res));
  EXPECT_EQ(*res->pValue, 9u);
}

}  // namespace abilitycodec_test
