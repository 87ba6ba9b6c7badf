#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VideoEncoderTestSupport.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Enc.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Enc.h"
#include "platform/BuildSettings.h"
#include "platform/ConsoleLog.h"
#include "platform/VideoCodecSession.h"

namespace videoencoder_test {

std::vector<uint8_t> i420(int w, int h, uint8_t y, uint8_t u, uint8_t v) {
  std::vector<uint8_t> pic(static_cast<size_t>(w) * h * 3 / 2);
  const size_t luma = static_cast<size_t>(w) * h, chroma = luma / 4;
  std::memset(pic.data(), y, luma);
  std::memset(pic.data() + luma, u, chroma);
  std::memset(pic.data() + luma + chroma, v, chroma);
  return pic;
}

// A textured picture that moves with `t`.
std::vector<uint8_t> moving(int w, int h, int t) {
  std::vector<uint8_t> pic(static_cast<size_t>(w) * h * 3 / 2, 128);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pic[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(((x + 3 * t) / 8 + (y + t) / 8) % 2 ? 200 : 40);
  return pic;
}

class VideoEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::BuildSettings::shared().overrideForTesting("device.model", "x86_64"); }
  void TearDown() override { plat::BuildSettings::shared().resetForTesting(); }

  // An encoder (multi-stream layout) over a scripted codec.
  std::unique_ptr<CVideoEncoder> make(bool multiStream = true) {
    auto enc = std::make_unique<CVideoEncoder>(multiStream, false);
    enc->SetCodecFactory([this](int32_t, bool) {
      codec = new ScriptedCodec();
      ++made;
      return codec;
    });
    enc->SetCallbacks(&sink, &Sink::onPackets, &Sink::onEvent);
    return enc;
  }
  int init(CVideoEncoder* enc, int fps, int bitrate = 500, int gop = 10, int w = 320, int h = 240) {
    return enc->Init(3, w, h, fps, bitrate, gop, 51, 0, false, 30, false);
  }
  // Encodes `n` pictures `step` ms apart from `time`; answers the results.
  std::vector<int> feed(CVideoEncoder* enc, int n, uint32_t step, int w = 320, int h = 240) {
    std::vector<int> results;
    const auto pic = i420(w, h, 90, 100, 110);
    for (int i = 0; i < n; ++i) {
      results.push_back(enc->EncodeFrame(0, pic.data(), w, h, time, 0));
      time += step;
    }
    return results;
  }
  std::vector<int> sentTypes() const {
    std::vector<int> t;
    for (const auto& f : sink.frames) t.push_back(f.frameType);
    return t;
  }

  ScriptedCodec* codec = nullptr;
  int made = 0;
  Sink sink;
  uint32_t time = 100000;
};

TEST_F(VideoEncoderTest, FirstFrameIsKeyAndTemporalModesLayerTheGroup) {
  auto enc = make();
  ASSERT_EQ(init(enc.get(), 15), 1);
  EXPECT_EQ(enc->GopLength(), 15);
  // Mode 1 by default: both layers of the GOP-structure values.
  EXPECT_EQ(codec->gop[0], 0x0FFFFFFF);
  EXPECT_EQ(codec->gop[1], 15);
  EXPECT_EQ(codec->gop[2], 2);
  feed(enc.get(), 17, 67);
  ASSERT_EQ(sink.frames.size(), 17u);
  EXPECT_EQ(sink.frames[0].frameType, 0);
  EXPECT_EQ(sink.frames[0].gopIndex, 1);
  EXPECT_EQ(sink.frames[0].frameIndex, 0);
  const std::vector<int> mode1 = {0, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 0, 2};
  EXPECT_EQ(sentTypes(), mode1);
  EXPECT_EQ(sink.frames[14].frameIndex, 14);
  EXPECT_EQ(sink.frames[15].gopIndex, 2);
  EXPECT_EQ(sink.frames[15].frameIndex, 0);
  // Reference indexes: type 2 the frame before, type 3 two back.
  EXPECT_EQ(sink.frames[3].refIndex, 2);
  EXPECT_EQ(sink.frames[4].refIndex, 2);
  EXPECT_EQ(codec->types, mode1) << "the codec is told each type";

  // A new mode waits for the next group start.
  enc->SetTemporalMode(4);
  sink.frames.clear();
  feed(enc.get(), 20, 67);
  const std::vector<int> expected = {3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 0, 2, 2, 3, 2, 2, 3};
  EXPECT_EQ(sentTypes(), expected);
  EXPECT_EQ(enc->TemporalMode(), 4);
  EXPECT_EQ(codec->gop[2], 3);
  EXPECT_EQ(sink.frames[16].refIndex, 0) << "type 3 in mode 4 references three back";
  EXPECT_EQ(sink.frames[15].refIndex, 0) << "type 2 references the last multiple of 3";

  enc->SetTemporalMode(2);
  sink.frames.clear();
  feed(enc.get(), 12, 67);  // to the next group start and beyond
  ASSERT_EQ(sink.frames.size(), 12u);
  EXPECT_EQ(sink.frames[7].frameType, 2);
  EXPECT_EQ(sink.frames[8].frameType, 0);
  EXPECT_EQ(sink.frames[9].frameType, 1);
  EXPECT_EQ(sink.frames[10].frameType, 1);
  EXPECT_EQ(sink.frames[11].frameType, 1);
  EXPECT_EQ(codec->gop[0], 15);
  EXPECT_EQ(codec->gop[1], 0);
  EXPECT_EQ(codec->gop[2], 0);
}

TEST_F(VideoEncoderTest, GopLengthFollowsDurationAndRate) {
  struct {
    int duration, fps, gop;
  } cases[] = {{10, 15, 15}, {10, 5, 5}, {10, 0, 10}, {20, 15, 30}, {5, 15, 15}, {400, 10, 300}, {10, 1, 1}};
  for (auto c : cases) {
    auto enc = make();
    ASSERT_EQ(init(enc.get(), c.fps, 500, c.duration), 1);
    EXPECT_EQ(enc->GopLength(), c.gop) << c.duration << " " << c.fps;
  }
  auto enc = make();
  init(enc.get(), 0);
  EXPECT_EQ(enc->EncFps(), 10) << "a rate of 0 becomes 10";
  EXPECT_EQ(codec->open.nFps, 10);
}

TEST_F(VideoEncoderTest, ChangingTheDurationStartsANewGroup) {
  auto enc = make();
  init(enc.get(), 15);
  feed(enc.get(), 4, 67);
  enc->SetGopDuration(20);
  EXPECT_EQ(enc->GopLength(), 30);
  feed(enc.get(), 2, 67);
  const std::vector<int> expected = {0, 2, 3, 2, 0, 2};
  EXPECT_EQ(sentTypes(), expected);
  EXPECT_EQ(sink.frames[4].gopIndex, 2);
  EXPECT_EQ(codec->gop[1], 30) << "the GOP-structure values are sent again";
  // The same duration again changes nothing.
  enc->SetGopDuration(20);
  feed(enc.get(), 1, 67);
  EXPECT_EQ(sink.frames.back().frameType, 3);
}

TEST_F(VideoEncoderTest, GopIndexWrapsTo1) {
  auto enc = make();
  init(enc.get(), 1);  // D = 10 at 1 frame per second: every frame a key frame
  ASSERT_EQ(enc->GopLength(), 1);
  feed(enc.get(), 257, 1000);
  ASSERT_EQ(sink.frames.size(), 257u);
  EXPECT_EQ(sink.frames[0].gopIndex, 1);
  EXPECT_EQ(sink.frames[254].gopIndex, 255);
  EXPECT_EQ(sink.frames[255].gopIndex, 1);
  EXPECT_EQ(sink.frames[256].gopIndex, 2);
  for (const auto& f : sink.frames) EXPECT_EQ(f.frameType, 0);
}

TEST_F(VideoEncoderTest, DroppedKeyFrameRepeatsTheKeyWithTheSameIndex) {
  auto enc = make();
  init(enc.get(), 15);
  codec->dropNext = true;
  EXPECT_EQ(feed(enc.get(), 3, 67), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(enc->PendingRecords(), 0u);
  const std::vector<int> expected = {0, 2};
  EXPECT_EQ(sentTypes(), expected);
  EXPECT_EQ(sink.frames[0].gopIndex, 1);
  EXPECT_EQ(sink.frames[0].frameIndex, 0);
  EXPECT_EQ(sink.frames[1].frameIndex, 1);
  EXPECT_EQ(codec->types, (std::vector<int32_t>{0, 0, 2}));
  // The encode count did not advance for the dropped picture.
  EXPECT_EQ(codec->counts, (std::vector<uint32_t>{0, 0, 1}));

  // A dropped frame of the group is encoded again with the same layer.
  codec->dropNext = true;
  feed(enc.get(), 2, 67);
  EXPECT_EQ(sink.frames.size(), 3u);
  EXPECT_EQ(codec->types.back(), 3);
  EXPECT_EQ(sink.frames[2].frameType, 3);
  EXPECT_EQ(sink.frames[2].frameIndex, 2);
  EXPECT_EQ(sink.frames[2].gopIndex, 1);

  // A codec failure refuses the frame and leaves its record queued.
  codec->failNext = true;
  const size_t before = codec->types.size();
  EXPECT_EQ(feed(enc.get(), 1, 67), (std::vector<int>{0}));
  EXPECT_EQ(codec->types.size(), before + 1);
  EXPECT_EQ(enc->PendingRecords(), 1u);
  const uint32_t later = time;
  feed(enc.get(), 1, 67);
  EXPECT_EQ(enc->PendingRecords(), 0u) << "a later output discards it";
  ASSERT_EQ(sink.frames.size(), 4u);
  EXPECT_EQ(sink.frames[3].captureTime, later) << "sent under its own header";
  EXPECT_EQ(sink.frames[3].frameIndex, 3);
}

TEST_F(VideoEncoderTest, EncoderBitrateFromTheFecShares) {
  struct {
    int key, ref, pred;
    bool outBand;
    int encBitrate;
    uint8_t keyFlag, refFlag, predFlag;
  } cases[] = {
      {20, 0, 0, false, 458, 2, 0, 0},  // 20 / 3 = 6
      {20, 10, 0, false, 406, 2, 2, 0},
      {20, 0, 5, false, 406, 2, 0, 2},
      {5, 0, 0, false, 462, 2, 0, 0},  // below 6: stays
      {0, 0, 0, false, 485, 0, 0, 0},
      {20, 10, 10, true, 480, 2, 2, 2},
  };
  for (auto c : cases) {
    auto enc = make();
    enc->Init(3, 320, 240, 15, 500, 10, 51, 0, false, 30, c.outBand);
    ASSERT_EQ(enc->SetFecInfo(c.key, c.ref, c.pred, 1, 1, 1, 100, 100, 100), 1);
    EXPECT_EQ(enc->EncBitrate(), c.encBitrate) << c.key << " " << c.ref << " " << c.pred;
    EXPECT_EQ(enc->FecFlag(0), c.keyFlag);
    EXPECT_EQ(enc->FecFlag(1), c.refFlag);
    EXPECT_EQ(enc->FecFlag(2), c.predFlag);
  }
  CVideoEncoder none(true, false);
  EXPECT_EQ(none.SetFecInfo(20, 0, 0, 1, 1, 1, 1, 1, 1), 0) << "no codec";

  // Key frames carry the key flag, the others theirs.
  auto enc = make();
  init(enc.get(), 15);
  enc->SetFecInfo(20, 0, 10, 1, 1, 1, 100, 100, 100);
  feed(enc.get(), 3, 67);
  EXPECT_EQ(sink.frames[0].fecFlag, 2);
  EXPECT_EQ(sink.frames[1].fecFlag, 2);  // type 2: predicted
  EXPECT_EQ(sink.frames[2].fecFlag, 0);  // type 3: reference
  enc->SetPkgSize(100, 2000, 700);
  EXPECT_EQ(enc->FecParam().key.nPkgSize, 1300);
  EXPECT_EQ(enc->FecParam().ref.nPkgSize, 1300);
  EXPECT_EQ(enc->FecParam().pred.nPkgSize, 700);
}

TEST_F(VideoEncoderTest, BitrateChangesWaitForTheirWindow) {
  auto enc = make();
  init(enc.get(), 10, 500, 100);  // G = 100; half a second is 5 frames, two seconds 20
  ASSERT_EQ(enc->GopLength(), 100);
  feed(enc.get(), 2, 100);
  EXPECT_EQ(codec->bitrate, 485);
  enc->SetEncParam(3, 320, 240, 10, 300, 100, 51, 0, false, 30, false);
  EXPECT_EQ(enc->EncBitrate(), 291);
  feed(enc.get(), 3, 100);  // positions 2 to 4
  EXPECT_EQ(codec->bitrate, 485);
  feed(enc.get(), 1, 100);  // position 5
  EXPECT_EQ(codec->bitrate, 291) << "a decrease half a second in";
  enc->SetEncParam(3, 320, 240, 10, 600, 100, 51, 0, false, 30, false);
  feed(enc.get(), 14, 100);  // positions 6 to 19
  EXPECT_EQ(codec->bitrate, 291);
  feed(enc.get(), 1, 100);  // position 20
  EXPECT_EQ(codec->bitrate, 582) << "an increase two seconds in";
  EXPECT_EQ(made, 1) << "no re-initialisation";
}

TEST_F(VideoEncoderTest, RateLimiterRefusesEarlyFramesAndRestartsAfterAGap) {
  auto enc = make();
  init(enc.get(), 10);
  const auto pic = i420(320, 240, 1, 2, 3);
  struct {
    uint32_t t;
    int result;
  } steps[] = {{10000, 1}, {10050, 0}, {10100, 1}, {10150, 0}, {10199, 0}, {10200, 1},
               {10800, 1}, {10850, 0}, {10900, 1}, {30000, 1}, {30050, 0}};
  for (auto s : steps) EXPECT_EQ(enc->EncodeFrame(0, pic.data(), 320, 240, s.t, 0), s.result) << s.t;
  EXPECT_EQ(sink.frames.size(), 6u);
}

TEST_F(VideoEncoderTest, InvalidPicturesAndCodecTypes) {
  auto enc = make();
  EXPECT_EQ(enc->Init(0, 320, 240, 15, 500, 10, 51, 0, false, 30, false), 0);
  EXPECT_EQ(enc->Init(7, 320, 240, 15, 500, 10, 51, 0, false, 30, false), 0);
  EXPECT_EQ(enc->Init(1, 320, 240, 15, 500, 10, 51, 0, false, 30, false), 0);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(enc->EncodeFrame(0, nullptr, 320, 240, 1, 0), 0);
  ASSERT_EQ(enc->Init(3, 0, 0, 15, 0, 10, 60, 70, false, 0, false), 1);
  EXPECT_EQ(enc->Width(), 320);
  EXPECT_EQ(enc->Height(), 240);
  EXPECT_EQ(codec->open.nBitrate, 200);
  EXPECT_EQ(codec->open.nMaxQp, 51);
  EXPECT_EQ(codec->open.nMinQp, 0);
  EXPECT_EQ(codec->open.nRcVbvRate, 30);
  const auto pic = i420(320, 240, 1, 2, 3);
  EXPECT_EQ(enc->EncodeFrame(0, nullptr, 320, 240, 1000, 0), 0);
  EXPECT_EQ(enc->EncodeFrame(0, pic.data(), 0, 240, 2000, 0), 0);
  EXPECT_EQ(enc->EncodeFrame(0, pic.data(), 320, 0, 3000, 0), 0);
  EXPECT_TRUE(codec->types.empty());
  EXPECT_EQ(enc->SetEncParam(9, 320, 240, 15, 500, 10, 51, 0, false, 30, false), 0);
}

TEST_F(VideoEncoderTest, ParametersGettersAndReinitialisation) {
  auto enc = make();
  EXPECT_EQ(enc->GetParam(1), 0) << "before Init";
  init(enc.get(), 15, 500, 20);
  EXPECT_EQ(enc->GetParam(0), 3);
  EXPECT_EQ(enc->GetParam(1), 320);
  EXPECT_EQ(enc->GetParam(2), 240);
  EXPECT_EQ(enc->GetParam(3), 15);
  EXPECT_EQ(enc->GetParam(4), 500);
  EXPECT_EQ(enc->GetParam(5), 20);
  EXPECT_EQ(enc->GetParam(6), 0);
  EXPECT_EQ(enc->GetHwState(), 0);
  EXPECT_EQ(enc->GetHwRateClass(), 0);

  // Quantisers go to the codec; the same size keeps the codec.
  enc->SetEncParam(3, 320, 240, 15, 500, 20, 40, 10, false, 30, false);
  EXPECT_EQ(codec->maxQp, 40);
  EXPECT_EQ(codec->minQp, 10);
  EXPECT_EQ(made, 1);
  // Another size makes a new codec; the GOP index carries on.
  feed(enc.get(), 1, 67);
  enc->SetEncParam(3, 640, 480, 15, 500, 20, 40, 10, false, 30, false);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(enc->GetParam(1), 640);
  feed(enc.get(), 1, 67, 640, 480);
  ASSERT_EQ(sink.frames.size(), 2u);
  EXPECT_EQ(sink.frames[1].frameType, 0);
  EXPECT_EQ(sink.frames[1].gopIndex, 2);

  EXPECT_EQ(enc->UnInit(), 1);
  EXPECT_FALSE(enc->IsInit());
  EXPECT_EQ(enc->GetParam(1), 0);
  EXPECT_EQ(enc->SetEncParam(3, 320, 240, 15, 500, 20, 51, 0, false, 30, false), 1) << "initialises";
  EXPECT_TRUE(enc->IsInit());
}

TEST_F(VideoEncoderTest, AFailedHardwareEncodeSetsTheErrorFlag) {
  plat::ConsoleLog::Capture console;
  CVideoEncoder enc(false, false);
  enc.SetCallbacks(&sink, &Sink::onPackets, &Sink::onEvent);
  ASSERT_EQ(enc.Init(3, 320, 240, 15, 500, 10, 51, 0, true, 30, false), 1);
  ASSERT_NE(dynamic_cast<Hd264Enc*>(enc.Codec()), nullptr);
  EXPECT_FALSE(enc.GetHwEncError());
  EXPECT_EQ(enc.GetHwState(), 1);
  // With the hardware encoder the bitrate leaves room for the parity.
  EXPECT_EQ(enc.EncBitrate(), 500 * 100 / 100 - 10);
  plat::VideoCodecFaults::failEncodeCalls(1, -12911);
  const auto pic = i420(320, 240, 90, 100, 110);
  EXPECT_EQ(enc.EncodeFrame(0, pic.data(), 320, 240, time, 0), 0);
  plat::VideoCodecFaults::reset();
  EXPECT_TRUE(console.contains("VTCompressionSessionEncodeFrame error!!! result=-12911 "));
  EXPECT_TRUE(enc.GetHwEncError());
  EXPECT_EQ(enc.GetHwState(), -1);
  EXPECT_EQ(enc.GetHwRateClass(), 0);
}

TEST_F(VideoEncoderTest, FrameRateHintsAgreeThreeTimes) {
  auto enc = make();
  init(enc.get(), 15);
  feed(enc.get(), 1, 67);
  enc->SetFrameRateHint(10);
  enc->SetFrameRateHint(9);
  feed(enc.get(), 14, 67);
  EXPECT_EQ(codec->fps, 15) << "two hints are not enough";
  enc->SetFrameRateHint(10);  // third agreeing hint: the smallest, 9
  feed(enc.get(), 1, 67);    // the next group start
  EXPECT_EQ(codec->fps, 9);
  EXPECT_EQ(enc->GopLength(), 9);
  EXPECT_EQ(enc->EncFps(), 15) << "the limiter and windows keep the encoder rate";
  EXPECT_EQ(sink.frames.back().frameType, 0);
}

TEST_F(VideoEncoderTest, EventsAndStaleOutputs) {
  auto enc = make();
  enc->SetChannel(4);
  init(enc.get(), 10);
  codec->holdOutputs = true;
  feed(enc.get(), 4, 100);
  ASSERT_EQ(enc->PendingRecords(), 4u);
  std::vector<uint8_t> bytes(50, 7);
  // The output of count 1 discards the record of count 0.
  CVideoEncoder::CodecDoneCallback(enc.get(), bytes.data(), 50, 1, 30.0f);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0].frameIndex, 1);
  EXPECT_EQ(sink.frames[0].captureTime, 100100u);
  EXPECT_EQ(enc->PendingRecords(), 2u);
  // A stale output (count 1 again) sends nothing and keeps the records.
  CVideoEncoder::CodecDoneCallback(enc.get(), bytes.data(), 50, 1, 30.0f);
  EXPECT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(enc->PendingRecords(), 2u);
  // An empty output drops the oldest record.
  CVideoEncoder::CodecDoneCallback(enc.get(), nullptr, 0, 2, 0.0f);
  EXPECT_EQ(enc->PendingRecords(), 1u);
  // Beyond the newest record: the last one taken is used.
  CVideoEncoder::CodecDoneCallback(enc.get(), bytes.data(), 50, 9, 30.0f);
  ASSERT_EQ(sink.frames.size(), 2u);
  EXPECT_EQ(sink.frames[1].frameIndex, 3);
  EXPECT_EQ(enc->PendingRecords(), 0u);
  CVideoEncoder::CodecDoneCallback(enc.get(), bytes.data(), 50, 10, 30.0f);
  EXPECT_EQ(sink.frames.size(), 2u) << "no record, nothing sent";

  const std::vector<std::pair<int32_t, uint32_t>> expected = {
      {0x2004, 100000}, {0x2004, 100100}, {0x2004, 100200}, {0x2004, 100300},
      {0x3004, 100100}, {0x3004, 100300}};
  EXPECT_EQ(sink.events, expected);
}

TEST_F(VideoEncoderTest, StreamTypesAndSmallFramesSentTwice) {
  auto enc = make();
  init(enc.get(), 10, 500, 10, 160, 120);
  enc->SetFecInfo(20, 0, 0, 1, 1, 1, 100, 100, 100);
  codec->outputBytes = 10;  // one packet
  const auto pic = i420(160, 120, 1, 2, 3);
  enc->EncodeFrame(2, pic.data(), 160, 120, 5000, 0);
  enc->EncodeFrame(0, pic.data(), 160, 120, 5100, 2);
  ASSERT_EQ(sink.frames.size(), 3u) << "the key frame's single packet with FEC goes twice";
  EXPECT_EQ(sink.frames[0].streamType, 3);
  EXPECT_EQ(sink.frames[0].rotation, 2);
  EXPECT_EQ(sink.frames[1].packet0, sink.frames[0].packet0);
  EXPECT_EQ(sink.frames[2].streamType, 7);

  auto big = make();
  init(big.get(), 10);
  feed(big.get(), 1, 100);
  EXPECT_EQ(sink.frames.back().streamType, 2);
}

// Fitting: what the codec gets for an input of another size.
class VideoEncoderFitTest : public VideoEncoderTest {
 protected:
  // Luma and chroma of the picture the codec got.
  const uint8_t* lumaAt(int x, int y) const { return codec->picture.data() + static_cast<size_t>(y) * w_ + x; }
  const uint8_t* uAt(int x, int y) const {
    return codec->picture.data() + static_cast<size_t>(w_) * h_ + static_cast<size_t>(y) * (w_ / 2) + x;
  }
  const uint8_t* vAt(int x, int y) const { return uAt(x, y) + static_cast<size_t>(w_ / 2) * (h_ / 2); }
  bool allLuma(uint8_t value) const {
    for (int i = 0; i < w_ * h_; ++i)
      if (codec->picture[static_cast<size_t>(i)] != value) return false;
    return true;
  }
  bool allChroma(uint8_t u, uint8_t v) const {
    for (int y = 0; y < h_ / 2; ++y)
      for (int x = 0; x < w_ / 2; ++x)
        if (*uAt(x, y) != u || *vAt(x, y) != v) return false;
    return true;
  }
  std::unique_ptr<CVideoEncoder> encoderFor(int w, int h) {
    w_ = w;
    h_ = h;
    auto enc = make();
    init(enc.get(), 10, 500, 10, w, h);
    return enc;
  }
  int w_ = 0, h_ = 0;
};

TEST_F(VideoEncoderFitTest, SixteenByNineToFourByThreeUsesTheCentre) {
  auto enc = encoderFor(640, 480);
  // The centre 960 columns of 1280 x 720 in one colour, the sides in another.
  auto pic = i420(1280, 720, 250, 200, 20);
  for (int y = 0; y < 720; ++y) std::memset(pic.data() + static_cast<size_t>(y) * 1280 + 160, 50, 960);
  uint8_t* u = pic.data() + 1280 * 720;
  uint8_t* v = u + 640 * 360;
  for (int y = 0; y < 360; ++y) {
    std::memset(u + static_cast<size_t>(y) * 640 + 80, 100, 480);
    std::memset(v + static_cast<size_t>(y) * 640 + 80, 150, 480);
  }
  ASSERT_EQ(enc->EncodeFrame(0, pic.data(), 1280, 720, 1000, 0), 1);
  ASSERT_EQ(codec->picture.size(), 640u * 480 * 3 / 2);
  EXPECT_TRUE(allLuma(50));
  EXPECT_TRUE(allChroma(100, 150));
}

TEST_F(VideoEncoderFitTest, FourByThreeToSixteenByNineCutsRows) {
  auto enc = encoderFor(640, 360);
  auto pic = i420(640, 480, 250, 200, 20);
  std::memset(pic.data() + 60 * 640, 50, 360 * 640);
  uint8_t* u = pic.data() + 640 * 480;
  uint8_t* v = u + 320 * 240;
  std::memset(u + 30 * 320, 100, 180 * 320);
  std::memset(v + 30 * 320, 150, 180 * 320);
  ASSERT_EQ(enc->EncodeFrame(0, pic.data(), 640, 480, 1000, 0), 1);
  EXPECT_TRUE(allLuma(50));
  EXPECT_TRUE(allChroma(100, 150));
}

TEST_F(VideoEncoderFitTest, SixForty368CopiesTheCentreRows) {
  auto enc = encoderFor(640, 368);
  std::vector<uint8_t> pic(640 * 480 * 3 / 2);
  for (size_t i = 0; i < pic.size(); ++i) pic[i] = static_cast<uint8_t>(i * 7 / 3 + i / 640);
  ASSERT_EQ(enc->EncodeFrame(0, pic.data(), 640, 480, 1000, 0), 1);
  for (int y = 0; y < 368; ++y)
    ASSERT_EQ(std::memcmp(lumaAt(0, y), pic.data() + static_cast<size_t>(y + 56) * 640, 640), 0) << y;
  const uint8_t* u = pic.data() + 640 * 480;
  const uint8_t* v = u + 320 * 240;
  for (int y = 0; y < 184; ++y) {
    ASSERT_EQ(std::memcmp(uAt(0, y), u + static_cast<size_t>(y + 28) * 320, 320), 0) << y;
    ASSERT_EQ(std::memcmp(vAt(0, y), v + static_cast<size_t>(y + 28) * 320, 320), 0) << y;
  }
}

TEST_F(VideoEncoderFitTest, EqualSizesPassThePictureAndNV12IsConverted) {
  auto enc = encoderFor(320, 240);
  const auto pic = i420(320, 240, 9, 8, 7);
  ASSERT_EQ(enc->EncodeFrame(0, pic.data(), 320, 240, 1000, 0), 1);
  EXPECT_EQ(codec->lastData, pic.data()) << "used unchanged";

  enc->SetSourceFormat(CVideoEncoder::kSourceNV12);
  std::vector<uint8_t> nv12(320 * 240 * 3 / 2, 33);
  for (size_t i = 320 * 240; i < nv12.size(); i += 2) {
    nv12[i] = 60;
    nv12[i + 1] = 190;
  }
  ASSERT_EQ(enc->EncodeFrame(0, nv12.data(), 320, 240, 1100, 0), 1);
  EXPECT_TRUE(allLuma(33));
  EXPECT_TRUE(allChroma(60, 190));
}

TEST_F(VideoEncoderFitTest, FitInsideLetterboxesAtEvenOffsets) {
  struct {
    int inW, inH, picW, picH, offX, offY;
  } cases[] = {
      {640, 480, 480, 360, 80, 0},   // taller: full height
      {1280, 480, 640, 240, 0, 60},  // wider: full width
      {500, 480, 374, 360, 132, 0},  // odd margins made even
      {320, 180, 320, 180, 160, 90}, // smaller: copied, not scaled
  };
  for (auto c : cases) {
    auto enc = encoderFor(640, 360);
    enc->SetFitInside(true);
    enc->SetOptionBlock(true);
    sink.frames.clear();
    const auto pic = i420(c.inW, c.inH, 77, 66, 55);
    ASSERT_EQ(enc->EncodeFrame(0, pic.data(), c.inW, c.inH, 1000, 0), 1);
    EXPECT_EQ(enc->FitOffsetX(), c.offX) << c.inW;
    EXPECT_EQ(enc->FitOffsetY(), c.offY) << c.inW;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool inside = x >= c.offX && x < c.offX + c.picW && y >= c.offY && y < c.offY + c.picH;
        ASSERT_EQ(*lumaAt(x, y), inside ? 77 : 0) << c.inW << ": " << x << "," << y;
      }
    for (int y = 0; y < 180; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool inside =
            2 * x >= c.offX && 2 * x < c.offX + c.picW && 2 * y >= c.offY && 2 * y < c.offY + c.picH;
        ASSERT_EQ(*uAt(x, y), inside ? 66 : 128) << c.inW << ": " << x << "," << y;
        ASSERT_EQ(*vAt(x, y), inside ? 55 : 128) << c.inW << ": " << x << "," << y;
      }
    // Item 1 of the option block carries the offsets, big-endian.
    ASSERT_EQ(sink.frames.size(), 1u);
    const auto& p = sink.frames[0].packet0;
    ASSERT_GE(p.size(), 25u);
    EXPECT_EQ(p[15], 9);
    const uint8_t item1[6] = {1, 4, static_cast<uint8_t>(c.offX >> 8), static_cast<uint8_t>(c.offX),
                              static_cast<uint8_t>(c.offY >> 8), static_cast<uint8_t>(c.offY)};
    EXPECT_EQ(std::memcmp(p.data() + 16, item1, 6), 0);
    EXPECT_EQ(p[22], 2);
    EXPECT_EQ(p[23], 1);
  }
}

// The real encoder behind the controller, with every output kept.
class RecordingCodec final : public VCodec {
 public:
  int Init(const void* p) override { return inner.Init(p); }
  int Uninit() override { return inner.Uninit(); }
  void SetCallback(void* owner, VCodecOutputFn fn, uintptr_t extra) override {
    owner_ = owner;
    fn_ = fn;
    inner.SetCallback(this, &RecordingCodec::onOutput, extra);
  }
  int GetCapability(tagVCodecCapability* c) override { return inner.GetCapability(c); }
  int Process(const uint8_t* d, int32_t l, uint32_t c, int32_t t) override { return inner.Process(d, l, c, t); }
  int Param(int32_t code, int32_t* value) override {
    if (code == kVEncParamFrameType) type_ = *value;
    return inner.Param(code, value);
  }
  static void onOutput(void* self, const uint8_t* data, int32_t length, uint32_t count, float qp) {
    auto* r = static_cast<RecordingCodec*>(self);
    r->frames.emplace_back(data, data + length);
    r->types.push_back(r->type_);
    r->fn_(r->owner_, data, length, count, qp);
  }

  H264Enc inner;
  std::vector<std::vector<uint8_t>> frames;
  std::vector<int32_t> types;

 private:
  void* owner_ = nullptr;
  VCodecOutputFn fn_ = nullptr;
  int32_t type_ = 0;
};

std::vector<int> nalTypes(const std::vector<uint8_t>& f) {
  std::vector<int> types;
  for (size_t i = 0; i + 3 < f.size(); ++i)
    if (f[i] == 0 && f[i + 1] == 0 && f[i + 2] == 1) {
      types.push_back(f[i + 3] & 0x1F);
      i += 3;
    }
  return types;
}

class VideoEncoderStreamTest : public VideoEncoderTest, public ::testing::WithParamInterface<int> {};

TEST_P(VideoEncoderStreamTest, TopLayerFramesCanBeDropped) {
  const int mode = GetParam();
  RecordingCodec* rec = nullptr;
  CVideoEncoder enc(true, false);
  enc.SetCodecFactory([&](int32_t, bool) { return rec = new RecordingCodec(); });
  enc.SetCallbacks(&sink, &Sink::onPackets, &Sink::onEvent);
  enc.SetTemporalMode(mode);
  ASSERT_EQ(enc.Init(3, 320, 240, 15, 400, 10, 51, 0, false, 30, false), 1);
  for (int i = 0; i < 32; ++i) {
    const auto pic = moving(320, 240, i);
    ASSERT_EQ(enc.EncodeFrame(0, pic.data(), 320, 240, time, 0), 1) << i;
    time += 67;
  }
  ASSERT_EQ(rec->frames.size(), 32u);
  ASSERT_EQ(rec->types[0], 0);
  ASSERT_EQ(rec->types[15], 0);
  const auto key = nalTypes(rec->frames[0]);
  ASSERT_GE(key.size(), 3u);
  EXPECT_EQ(key[0], 7);
  EXPECT_EQ(key[1], 8);
  EXPECT_EQ(key.back(), 5);
  EXPECT_EQ(nalTypes(rec->frames[15]).back(), 5);
  EXPECT_EQ(nalTypes(rec->frames[1]).back(), 1);

  // The whole stream, then the stream without its type-2 frames: every
  // kept frame decodes to the same picture.
  std::vector<std::vector<uint8_t>> full;
  {
    StreamDecoder dec;
    for (size_t i = 0; i < rec->frames.size(); ++i) {
      int w = 0, h = 0;
      std::vector<uint8_t> luma;
      ASSERT_TRUE(dec.Decode(rec->frames[i], &w, &h, &luma)) << i;
      ASSERT_EQ(w, 320) << i;
      ASSERT_EQ(h, 240) << i;
      full.push_back(luma);
    }
  }
  StreamDecoder dec;
  int kept = 0;
  for (size_t i = 0; i < rec->frames.size(); ++i) {
    if (rec->types[i] == 2) continue;
    int w = 0, h = 0;
    std::vector<uint8_t> luma;
    ASSERT_TRUE(dec.Decode(rec->frames[i], &w, &h, &luma)) << i;
    ASSERT_EQ(w, 320) << i;
    EXPECT_EQ(luma, full[i]) << "frame " << i << " type " << rec->types[i];
    ++kept;
  }
  EXPECT_EQ(kept, mode == 1 ? 17 : 11);
}

INSTANTIATE_TEST_SUITE_P(Modes, VideoEncoderStreamTest, ::testing::Values(1, 4));

}  // namespace videoencoder_test

namespace videoencoder_test {

TEST_F(VideoEncoderTest, AdaptivePathShrinksAndRestartsTheGroup) {
  auto enc = make();
  ASSERT_EQ(enc->Init(3, 640, 480, 15, 20, 10, 51, 0, false, 30, false), 1);
  enc->SetAdaptiveResolution(true);
  enc->SetFrameRateHint(5);
  enc->SetFrameRateHint(5);
  enc->SetFrameRateHint(5);
  size_t changedAt = 0;
  for (int i = 0; i < 60 && changedAt == 0; ++i) {
    const auto pic = moving(640, 480, 5 * i);
    enc->EncodeFrame(0, pic.data(), 640, 480, time, 0);
    time += 67;
    if (enc->Width() != 640) changedAt = codec->types.size();
  }
  ASSERT_NE(changedAt, 0u) << "a busy picture at 20 kbit/s makes the adapter step down";
  EXPECT_LT(enc->Width(), 640);
  EXPECT_EQ(codec->size[0], enc->Width());
  EXPECT_EQ(codec->size[1], enc->Height());
  EXPECT_EQ(codec->types.back(), 0) << "the new size starts with a key frame";
  EXPECT_EQ(codec->picture.size(), static_cast<size_t>(enc->Width()) * enc->Height() * 3 / 2);
}

}  // namespace videoencoder_test

namespace videoencoder_test {

TEST_F(VideoEncoderTest, ClarityFilterRunsOnTheEncodedCopyOnly) {
  struct {
    const char* machine;
    bool multiStream;
    int mode, autoSwitch, result;
  } cases[] = {
      {"iPhone7,2", false, 1, 0, 1}, {"iPhone7,2", false, 3, 0, 3}, {"iPhone7,2", false, 0, 1, 1},
      {"iPhone7,2", false, 0, 0, 0}, {"iPhone7,2", true, 1, 0, 0},  {"x86_64", false, 1, 0, 0},
  };
  for (auto c : cases) {
    plat::BuildSettings::shared().overrideForTesting("device.model", c.machine);
    auto enc = make(c.multiStream);
    ASSERT_EQ(init(enc.get(), 10, 500, 10, 640, 480), 1);
    enc->SetClarityMode(c.mode);
    enc->SetClarityAuto(c.autoSwitch);
    enc->SetClarityGrade(12);
    EXPECT_EQ(enc->GetClarityGrade(), 9);
    const auto pic = moving(640, 480, 1);
    const auto original = pic;
    ASSERT_EQ(enc->EncodeFrame(0, pic.data(), 640, 480, time, 0), 1);
    time += 100;
    EXPECT_EQ(enc->GetClarityResult(), c.result) << c.machine << " " << c.mode;
    EXPECT_EQ(pic, original) << "the caller's picture is never filtered";
    if (c.result != 0) {
      EXPECT_NE(codec->lastData, pic.data());
      EXPECT_NE(codec->picture, original) << "the codec gets the filtered copy";
    }
  }
}

}  // namespace videoencoder_test
