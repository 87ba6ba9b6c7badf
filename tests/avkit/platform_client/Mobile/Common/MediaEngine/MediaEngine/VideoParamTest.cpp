/*
 * Drives the engine's video parameters from the fixed command record down to finished packets. A
 * record given to SetVidParam turns into create, reset, close or FEC commands; their result shows
 * at once in the log and later in the encoder's own state, so log checks run directly while state
 * checks poll. The fixture ties a log capture and a recording sink to one engine. The encode
 * stream has to be started before parameters take effect, and the frame test waits for both
 * encoders before it sends pictures.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoQosParam.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncSession.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoder.h"
#include "platform/BuildSettings.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineTestSupport.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoPacketTestSupport.h"

namespace videoparam_test {

using mediaenginetest::EngineRef;
using mediaenginetest::eventually;
using mediaenginetest::FakeFactory;
using mediaenginetest::RecordingSink;
using videopacket_test::LogCapture;

uint32_t wordAt(const uint8_t* bytes, size_t offset) {
  uint32_t v;
  std::memcpy(&v, bytes + offset, 4);
  return v;
}

TEST(VideoCommandRecordTest, FieldsSitAtTheirOffsetsAndTheRestIsZero) {
  tagVidEncArg arg;
  arg.uCodecType = 5;
  arg.uWidth = 640;
  arg.uHeight = 480;
  arg.uFps = 15;
  arg.uBitrate = 500;
  arg.uGopDuration = 7;
  arg.uGopType = 4;
  arg.uMaxQp = 44;
  arg.uMinQp = 22;
  arg.uEncMode = 2;
  arg.uHardware = 1;
  arg.uRcVbvRate = 30;
  arg.uFecOutBand = 1;
  tagVidEncCmd cmd;
  BuildVidEncCmd(enCmdReSetVidEncArg, &arg, nullptr, &cmd);
  const auto* b = reinterpret_cast<const uint8_t*>(&cmd);
  const struct {
    size_t offset;
    uint32_t value;
  } fields[] = {{0, 2},   {4, 5},   {8, 640}, {12, 480}, {16, 15}, {20, 500}, {24, 7},
                {80, 44}, {84, 22}, {88, 4},  {92, 1},   {96, 0},  {100, 30}, {104, 1}};
  // The fourteen words listed above cover 56 of the 108 bytes. The other 52, offsets 28 to 79,
  // must read zero, so a field written to a wrong place there is caught.
  std::vector<bool> written(108, false);
  for (const auto& f : fields) {
    EXPECT_EQ(wordAt(b, f.offset), f.value) << f.offset;
    for (size_t i = 0; i < 4; ++i) written[f.offset + i] = true;
  }
  for (size_t i = 0; i < 108; ++i) {
    if (!written[i]) {
      EXPECT_EQ(b[i], 0) << i;
    }
  }

  tagVidFecArg fec;
  fec.uGopDuration = 9;
  const uint32_t sizes[3] = {1200, 1100, 1000};
  const uint32_t values[9] = {31, 32, 33, 34, 35, 36, 37, 38, 39};
  std::memcpy(fec.uPkgSize, sizes, sizeof(sizes));
  std::memcpy(fec.uFec, values, sizeof(values));
  // cmd still holds the previous record, so the zero checks below also prove that the builder
  // clears it: the width 640 at offset 8 must be gone. Besides the command word, only offset 24,
  // the GOP duration, is filled by both commands.
  BuildVidEncCmd(enCmdSetVidFecArg, nullptr, &fec, &cmd);
  EXPECT_EQ(wordAt(b, 0), 6u);
  EXPECT_EQ(wordAt(b, 24), 9u);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(wordAt(b, 28 + 4 * k), sizes[k]);
  for (size_t k = 0; k < 9; ++k) EXPECT_EQ(wordAt(b, 40 + 4 * k), values[k]);
  for (size_t i = 4; i < 24; ++i) EXPECT_EQ(b[i], 0) << i;
  for (size_t i = 76; i < 108; ++i) EXPECT_EQ(b[i], 0) << i;
}

class VideoParamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogWriter::GetInstance()->SetLogLevel(5);
    engine_->SetSink(&sink_);
  }
  // Only the bitrate varies, so two calls with the same argument give equal records, which the
  // duplicate check relies on.
  static tagVideoQosParam h264(uint32_t bitrate) {
    tagVideoQosParam p;
    p.big.uiCodec = tagVideoQosParam::kCodecH264;
    p.big.uiWidth = 320;
    p.big.uiHeight = 240;
    p.big.uiFps = 15;
    p.big.uiBitRate = bitrate;
    p.big.uiMaxQP = 51;
    p.uiGop = 20;
    return p;
  }
  int32_t apply(const tagVideoQosParam& p) { return engine_->SetVidParam(&p); }
  CVideoEncoder* big() { return engine_->EncSession() ? engine_->EncSession()->BigEncoder() : nullptr; }

  FakeFactory factory_;
  LogCapture log_;
  RecordingSink sink_;
  // Declared last and so destroyed first: the engine is given a pointer to sink_, which has to
  // outlive it.
  EngineRef engine_{0};
};

TEST_F(VideoParamTest, StreamsAreCreatedResetAndClosedByTheirCodecWord) {
  // Before the stream runs every command is refused and nothing is kept.
  EXPECT_EQ(apply(h264(400)), 1);
  // SetVidParam returns 1 for a refused command as well as for an accepted one; bRet in the log
  // tells them apart.
  EXPECT_TRUE(log_.contains("CODEC_CONTROL. Video Encoder. CreateVidEncArg. bRet = 0."));
  EXPECT_EQ(engine_->EncSession(), nullptr);

  engine_->StartStream(enMEStream_VideoEnc, nullptr);
  EXPECT_EQ(apply(h264(400)), 1);
  EXPECT_TRUE(log_.contains("CODEC_CONTROL. Video Encoder. CreateVidEncArg. bRet = 1."));
  ASSERT_TRUE(eventually([&] { return big() && big()->IsInit(); }));
  EXPECT_EQ(big()->Width(), 320);
  EXPECT_EQ(big()->GetParam(4), 400);
  EXPECT_EQ(big()->GetParam(5), 20);

  // Codec 0 leaves the stream as it is.
  tagVideoQosParam untouched = h264(900);
  untouched.big.uiCodec = 0;
  // Three different values, so that the 77 read back below shows which field is kept.
  untouched.nRadodaGrade = 76;
  untouched.uiFms = 77;
  untouched.uiReserved2 = 78;
  engine_->SetVidParam(&untouched);
  // Nothing here clears the log, so both absence checks have to come before the change to 300,
  // which does log a reset.
  EXPECT_FALSE(log_.contains("ReSetVidEncArg"));
  // Word 38 is kept whatever the streams do.
  EXPECT_EQ(engine_->VidQosValue(), 77u);
  // The same record again sends nothing either.
  apply(h264(400));
  EXPECT_FALSE(log_.contains("ReSetVidEncArg"));

  apply(h264(300));
  EXPECT_TRUE(log_.contains("CODEC_CONTROL. Video Encoder. ReSetVidEncArg. bRet = 1."));
  ASSERT_TRUE(eventually([&] { return big()->GetParam(4) == 300; }));

  tagVideoQosParam closed = h264(300);
  // kCodecNone closes the stream, unlike codec 0, which leaves it running.
  closed.big.uiCodec = tagVideoQosParam::kCodecNone;
  engine_->SetVidParam(&closed);
  EXPECT_TRUE(log_.contains("CODEC_CONTROL. Video Encoder. CloseVidEnc. bRet = 1."));
  // big() is used without a null check because the session stays when its encoder closes.
  ASSERT_TRUE(eventually([&] { return !big()->IsInit(); }));
}

TEST_F(VideoParamTest, TheFecCommandNeedsASession) {
  engine_->StartStream(enMEStream_VideoEnc, nullptr);
  tagVideoQosParam none;
  EXPECT_EQ(engine_->SetVidParam(&none), 1);
  EXPECT_TRUE(log_.contains("SetVidFecArg() encode thread no start"));
  EXPECT_EQ(engine_->EncSession(), nullptr);
}

TEST_F(VideoParamTest, HardwareDecodingNeedsASystemAbove7) {
  auto& settings = plat::BuildSettings::shared();
  settings.overrideForTesting("device.systemVersion", "7.1");
  // The return value is the major system version, 7 for "7.1", and not a success flag; the outcome
  // is read from HwDecFlag.
  EXPECT_EQ(engine_->SetHwCodecFlag(2), 7);
  EXPECT_EQ(engine_->HwDecFlag(), 0);
  settings.overrideForTesting("device.systemVersion", "8.0");
  EXPECT_EQ(engine_->SetHwCodecFlag(2), 8);
  EXPECT_EQ(engine_->HwDecFlag(), 1);
  EXPECT_EQ(engine_->HwEncFlag(), 0);
  // The settings are shared and this fixture has no TearDown to restore them, so this line must be
  // reached. The checks above are EXPECTs, which do not leave the test early; an ASSERT could leak
  // the version into later tests.
  settings.resetForTesting();
}

TEST_F(VideoParamTest, CapturedFramesLeaveAsBigAndSmallStreamPackets) {
  engine_->StartStream(enMEStream_VideoEnc, nullptr);
  tagVideoQosParam p;
  p.big.uiCodec = tagVideoQosParam::kCodecH264;
  p.big.uiWidth = 640;
  p.big.uiHeight = 480;
  p.big.uiFps = 15;
  p.big.uiBitRate = 500;
  p.big.uiMaxQP = 51;
  p.small = p.big;
  p.small.uiWidth = 160;
  p.small.uiHeight = 120;
  p.small.uiBitRate = 100;
  p.uiGop = 20;
  engine_->SetVidParam(&p);
  ASSERT_TRUE(eventually([&] {
    CVideoEncSession* s = engine_->EncSession();
    return s && s->BigEncoder()->IsInit() && s->SmallEncoder()->IsInit();
  }));

  std::vector<uint8_t> frame(640 * 480 * 3 / 2);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 13);
  auto seen = [&](uint8_t stream) {
    // Held for one scan only. The mutex is not recursive, so the lock further down may be taken
    // only after the wait that calls this lambda.
    std::lock_guard<std::mutex> lock(sink_.mutex);
    for (const auto& packet : sink_.packets) {
      // Skipping packets of 12 bytes or less keeps the reads at 4, 5 and 11 in range. Byte 4 is 2
      // for the big stream and 3 for the small one.
      if (packet.size() > 12 && packet[4] == stream) return true;
    }
    return false;
  };
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(engine_->SendFrameToEnc(0, frame.data(), 640, 480, 0), 1);
    std::this_thread::yield();
  }
  ASSERT_TRUE(eventually([&] { return seen(2) && seen(3); }));
  std::lock_guard<std::mutex> lock(sink_.mutex);
  for (const auto& packet : sink_.packets) {
    if (packet.size() <= 12 || packet[4] != 2) continue;
    EXPECT_EQ(packet[5], 0) << "the big stream starts with a key frame";
    EXPECT_EQ(packet[11], 1) << "of GOP index 1";
    // Only the first big-stream packet is judged, as later ones need not be key frames.
    break;
  }
}

}  // namespace videoparam_test
