#include <gtest/gtest.h>

#include <string>

#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AccessReportMessages.h"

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
  tagAudioChannelInfo channels[2];
  channels[0].nLossRate = -1;
  channels[1].dwValue1 = 9;
  channels[1].audio_quality = 51;
  in.pChannels = channels;
  in.dwChannelCount = 2;
  gva::AudioReportState msg;
  ASSERT_EQ(CodeAudioReportState(in, &msg), 1);
  EXPECT_EQ(msg.field(1), 501u);
  EXPECT_EQ(msg.field(2), 500u);
  EXPECT_EQ(msg.field(8), 0u);
  EXPECT_EQ(msg.field(13), 7u);
  EXPECT_FALSE(msg.has_field(11));
  ASSERT_EQ(msg.channel_info().size(), 2u);
  EXPECT_EQ(msg.channel_info()[0].field(15), 0xFFFFFFFFu);
  EXPECT_EQ(msg.channel_info()[1].field(1), 9u);
  EXPECT_FALSE(msg.channel_info()[1].has_field(8));
  EXPECT_EQ(msg.channel_info()[1].field_count(), 17u);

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
  tagVideoEncState enc;
  enc.video_strtype = 3;
  enc.cpu_info = 8;
  enc.dwUnsent = 99;
  enc.hwenc_state = 1;
  enc.enc_raw_br = 1234;
  tagVideoDecState dec;
  dec.u64SenderId = 0x0102030405060708ull;
  dec.uint32_video_recv_fps = 1001;
  dec.uint32_eva_grade_new = 5;
  tagVideoReportState in;
  in.pEncStates = &enc;
  in.dwEncCount = 1;
  in.pDecStates = &dec;
  in.dwDecCount = 1;
  in.dwValue4 = 44;
  in.uint32_up_lost = 10001;
  gva::VideoReportState msg;
  ASSERT_EQ(CodeVideoReportState(in, &msg), 1);
  ASSERT_EQ(msg.enc_state().size(), 1u);
  const gva::VideoEncState& e = msg.enc_state()[0];
  EXPECT_EQ(e.field(8), 8u);
  EXPECT_EQ(e.field(9), 1u);
  EXPECT_EQ(e.field(20), 1234u);
  EXPECT_FALSE(e.has_field(10));
  EXPECT_EQ(e.field_count(), 10u);
  ASSERT_EQ(msg.dec_state().size(), 1u);
  EXPECT_EQ(msg.dec_state()[0].field(1), 0x0102030405060708ull);
  EXPECT_EQ(msg.dec_state()[0].field(12), 1001u);
  EXPECT_EQ(msg.dec_state()[0].field(19), 5u);
  EXPECT_EQ(msg.field(6), 44u);
  EXPECT_EQ(msg.field(10), 10001u);
  EXPECT_EQ(lines.count(checkLine("oVESIn.video_strtype", "<=", "2")), 1);
  EXPECT_EQ(lines.count(checkLine("oVDSIn.uint32_video_recv_fps", "<=", "1000")), 1);
  EXPECT_EQ(lines.count(checkLine("pVideoRsIn->uint32_up_lost", "<=", "10000")), 1);
  EXPECT_EQ(static_cast<int>(lines.all().size()), 3);
  EXPECT_EQ(CodeVideoEncState(enc, nullptr), 0);
  EXPECT_EQ(CheckReportPart(), 1);
}

TEST(AVGAccessCodecTest, ReportStatesHaveNoWireFormYet) {
  gva::AudioReportState msg;
  std::string out;
  EXPECT_FALSE(msg.SerializeToString(&out));
  EXPECT_FALSE(msg.ParseFromString(std::string("\x08\x01", 2)));
}

TEST(AVGAccessCodecTest, RoomFieldsNeedTheirFirstTwoFields) {
  gva::RoomFields msg;
  tagRoomFields out;
  EXPECT_EQ(DecodeRoomFields(msg, &out), 0);
  msg.set_field(1, 77);
  EXPECT_EQ(DecodeRoomFields(msg, &out), 0);
  EXPECT_EQ(out.u64Value, 77u);  // copied before the second is missed
  msg.set_field(2, 3);
  EXPECT_EQ(DecodeRoomFields(msg, &out), 1);
  EXPECT_EQ(out.cSecond, 3);
  EXPECT_EQ(out.cThird, 0);
  msg.set_field(3, 4);
  EXPECT_EQ(DecodeRoomFields(msg, &out), 1);
  EXPECT_EQ(out.cThird, 4);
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

  CAVGSession* session = reinterpret_cast<CAVGSession*>(&gone);
  EXPECT_EQ(sdk->CreateSession(nullptr, &session), 0);
  EXPECT_EQ(session, reinterpret_cast<CAVGSession*>(&gone));
  EXPECT_EQ(sdk->CreateSession(nullptr, nullptr), 0);
}

}  // namespace accesscodec_test
