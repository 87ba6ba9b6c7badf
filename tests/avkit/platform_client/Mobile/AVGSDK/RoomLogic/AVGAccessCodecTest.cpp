#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"
#include "GroupVideoAccess.pb.h"

namespace accesscodec_test {

namespace gva = corvane::im::groupvideo::access;

std::string checkLine(const char* name, const char* op, const char* bound) {
  return std::string("Check failed: ") + name + " " + op + " " + bound;
}

TEST(AVGAccessCodecTest, AudioValuesAreSentAsTheyAreAndOutOfRangeOnesLogged) {
  roomtest::WriterLines lines;
  tagAudioReportState in;
  in.dwRecvExpect = 501;
  in.dwRecved = 500;
  in.dwMicStatus = 0;
  in.dwEncPktBr = 7;
  in.SetChannelCount(2);
  in.pChannels[0].nLossRate = -1;
  in.pChannels[1].dwValue1 = 9;
  in.pChannels[1].audio_quality = 51;
  gva::AudioReportState msg;
  ASSERT_EQ(CodeAudioReportState(in, &msg), 1);
  EXPECT_EQ(msg.dwrecvexpect(), 501u);
  EXPECT_EQ(msg.dwrecved(), 500u);
  EXPECT_EQ(msg.dwmicstatus(), 0u);
  EXPECT_EQ(msg.dwencpktbr(), 7u);
  ASSERT_EQ(msg.rpt_msg_channel_info_size(), 2);
  EXPECT_EQ(msg.rpt_msg_channel_info(0).nlossrate(), 0xFFFFFFFFu);
  EXPECT_EQ(msg.rpt_msg_channel_info(1).uint32_1(), 9u);
  // Every scalar is written, the channels between 10 and 12; a channel
  // writes all its fields but 8.
  const std::vector<uint32_t> stateFields = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 12, 13};
  EXPECT_EQ(roomtest::wireFields(msg.SerializeAsString()), stateFields);
  const std::vector<uint32_t> channelFields = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  EXPECT_EQ(roomtest::wireFields(msg.rpt_msg_channel_info(1).SerializeAsString()), channelFields);

  EXPECT_EQ(lines.count(checkLine("oAudioRsIn.dwRecvExpect", "<=", "500")), 1);
  EXPECT_EQ(lines.count(checkLine("oAudioRsIn.dwRecved", "<=", "500")), 0);
  EXPECT_EQ(lines.count(checkLine("oAudioRsIn.dwMicStatus", ">=", "1")), 1);
  EXPECT_EQ(lines.count(checkLine("oCiIn.nLossRate", ">=", "0")), 1);
  EXPECT_EQ(lines.count(checkLine("oCiIn.audio_quality", "<=", "50")), 1);
  EXPECT_EQ(static_cast<int>(lines.all().size()), 4);

  in.dwMicStatus = 4;
  in.dwRecvExpect = 0;
  in.dwChannelCount = 0;
  gva::AudioReportState again;
  ASSERT_EQ(CodeAudioReportState(in, &again), 1);
  EXPECT_EQ(lines.count(checkLine("oAudioRsIn.dwMicStatus", "<=", "3")), 1);
  EXPECT_EQ(CodeAudioReportState(in, nullptr), 0);
}

TEST(AVGAccessCodecTest, VideoStatesFillTheirFieldsAndTheRawRateGoesToTheTwentieth) {
  roomtest::WriterLines lines;
  tagVideoReportState in;
  in.SetEncCount(1);
  tagVideoEncState& enc = in.pEncStates[0];
  enc.video_strtype = 3;
  enc.cpu_info = 8;
  enc.dwUnsent = 99;
  enc.hwenc_state = 1;
  enc.enc_raw_br = 1234;
  in.SetDecCount(1);
  tagVideoDecState& dec = in.pDecStates[0];
  dec.u64SenderId = 0x0102030405060708ull;
  dec.uint32_video_recv_fps = 1001;
  dec.uint32_eva_grade_new = 5;
  in.dwValue4 = 44;
  in.uint32_up_lost = 10001;
  gva::VideoReportState msg;
  ASSERT_EQ(CodeVideoReportState(in, &msg), 1);
  ASSERT_EQ(msg.rpt_msg_video_enc_state_size(), 1);
  const gva::VideoEncState& e = msg.rpt_msg_video_enc_state(0);
  EXPECT_EQ(e.cpu_info(), 8u);
  EXPECT_EQ(e.hwenc_state(), 1u);
  EXPECT_EQ(e.enc_raw_br(), 1234u);
  EXPECT_EQ(roomtest::wireFields(e.SerializeAsString()), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 20}));
  ASSERT_EQ(msg.rpt_msg_video_dec_state_size(), 1);
  EXPECT_EQ(msg.rpt_msg_video_dec_state(0).uint64_1(), 0x0102030405060708ull);
  EXPECT_EQ(msg.rpt_msg_video_dec_state(0).uint32_video_recv_fps(), 1001u);
  EXPECT_EQ(msg.rpt_msg_video_dec_state(0).uint32_eva_grade_new(), 5u);
  EXPECT_EQ(roomtest::wireFields(msg.rpt_msg_video_dec_state(0).SerializeAsString()).size(), 19u);
  EXPECT_EQ(msg.uint32_4(), 44u);
  EXPECT_EQ(msg.uint32_up_lost(), 10001u);
  // The eight values first, then the encoder and decoder states.
  EXPECT_EQ(roomtest::wireFields(msg.SerializeAsString()), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(lines.count(checkLine("oVESIn.video_strtype", "<=", "2")), 1);
  EXPECT_EQ(lines.count(checkLine("oVDSIn.uint32_video_recv_fps", "<=", "1000")), 1);
  EXPECT_EQ(lines.count(checkLine("pVideoRsIn->uint32_up_lost", "<=", "10000")), 1);
  EXPECT_EQ(static_cast<int>(lines.all().size()), 3);
  EXPECT_EQ(CodeVideoEncState(enc, nullptr), 0);
  EXPECT_EQ(CheckReportPart(), 1);
}

TEST(AVGAccessCodecTest, AMemberNeedsItsTinyIdAndStateByte) {
  gva::AccountInfo msg;
  tagRoomFields out;
  EXPECT_EQ(DecodeRoomFields(msg, &out), 0);
  msg.set_uint64_tinyid(77);
  EXPECT_EQ(DecodeRoomFields(msg, &out), 0);
  EXPECT_EQ(out.u64Value, 77u);  // copied before the state byte is missed
  msg.set_uint32_2(3);
  EXPECT_EQ(DecodeRoomFields(msg, &out), 1);
  EXPECT_EQ(out.cSecond, 3);
  EXPECT_EQ(out.cThird, 0);
  msg.set_uint32_3(4);
  EXPECT_EQ(DecodeRoomFields(msg, &out), 1);
  EXPECT_EQ(out.cThird, 4);
  gva::AccountInfo noId;
  noId.set_uint32_2(3);
  EXPECT_EQ(DecodeRoomFields(noId, &out), 0);
  EXPECT_EQ(DecodeRoomFields(msg, nullptr), 0);
}

TEST(AVGAccessCodecTest, NetworkTypesMapToTheirRoomClasses) {
  const uint32_t expected[] = {0, 1, 3, 3, 3, 3, 3, 3, 2, 2, 2, 4, 4, 4};
  for (uint32_t t = 0; t < 14; ++t) EXPECT_EQ(AVGConvertNetType(t), expected[t]) << t;
  EXPECT_EQ(AVGConvertNetType(11), 4u);
  EXPECT_EQ(AVGConvertNetType(14), 0u);
  EXPECT_EQ(AVGConvertNetType(0xFFFFFFFFu), 0u);
}

// Counts its destruction.
class CountedObject : public CRefCountSafe {
 public:
  explicit CountedObject(int* gone) : m_gone(gone) {}
  ~CountedObject() override { ++*m_gone; }

 private:
  int* m_gone;
};

TEST(AVGAccessCodecTest, KitObjectKeepsAddedObjectsAliveUntilRemoved) {
  CAVGSDK* sdk = CAVGSDK::GetInstance();
  EXPECT_EQ(CAVGSDK::GetInstance(), sdk);
  const size_t before = sdk->ObjectCount();
  int gone = 0;
  auto* object = new CountedObject(&gone);
  sdk->AddObject(object);
  sdk->AddObject(object);  // one entry, one reference
  object->Release();
  EXPECT_EQ(gone, 0);
  EXPECT_EQ(sdk->ObjectCount(), before + 1);
  sdk->RemoveObject(object);
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(sdk->ObjectCount(), before);

  EXPECT_EQ(sdk->CreateSession(nullptr, nullptr), 0);
}

}  // namespace accesscodec_test
