// One engine on the audio unit's capture and render nodes (WAV in, WAV
// out): a tone captured from the stand-in microphone goes down the send
// chain to the media engine's network sink, which frames each packet for
// the room and hands it to a recording owner; the recorded packets, less
// their six framing bytes, come back through the graph's receive entry and
// are played. On the manual clock each 20 ms cycle is let through both
// chains before the next, so after the jitter buffer's prefill the tone
// must play without a gap, in voice chat (16000 Hz mono playout) and in
// the media mode (48000 Hz stereo playout, the mix converted to it).
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/QTTopo.h"
#include "avkit/comp/libKAVO/engine.h"
#include "avkit/comp/libSpeechEngine/CAudCapBase.h"
#include "avkit/comp/libSpeechEngine/CAudRndBase.h"
#include "avkit/comp/libSpeechEngine/CMix.h"
#include "avkit/comp/libSpeechEngine/CNetSink.h"
#include "avkit/comp/libSpeechEngine/CNetSrc.h"
#include "avkit/comp/libSpeechEngine/CQTEnc.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/Audio/NetWorkSinkImp.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineSink.h"
#include "platform/AppPaths.h"
#include "platform/AudioUnit.h"
#include "platform/WavFile.h"
#include "tests/avkit/comp/libKAVO/EngineTestSupport.h"
#include "tests/avkit/comp/libKAVO/ToneTestSupport.h"

namespace engine_loop_test {

using engine_test::WaitFor;
using engine_test_devices::NextDevices;
using tone_test::Rms;

constexpr double kTone = 1000.0;
constexpr uint32_t kIdLow = 0x01020304;
constexpr uint32_t kIdHigh = 5;

// The owner of the media engine's sink: keeps every framed packet.
class RecordingOwner : public IMediaEngineSink {
 public:
  int32_t SendPacket(const uint8_t* data, int32_t length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    packets_.emplace_back(data, data + length);
    return 1;
  }
  int32_t OnEvent(int32_t, int32_t, int32_t, void*) override { return 0; }
  int32_t OnDecodedPicture(int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t) override { return 0; }
  int32_t GetRenderFormat(int32_t*, int32_t*, int32_t*, int32_t) override { return 0; }
  int32_t OnVideoLogicNotify(int32_t, void*) override { return 0; }
  // The packets recorded since the last call.
  std::vector<std::vector<uint8_t>> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::vector<uint8_t>> out;
    out.swap(packets_);
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<uint8_t>> packets_;
};

// Channel 0 of interleaved samples.
std::vector<int16_t> FirstChannel(const std::vector<int16_t>& s, int channels) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < s.size(); i += static_cast<size_t>(channels)) out.push_back(s[i]);
  return out;
}

struct ModeCase {
  int32_t mode;
  int32_t captureRate;
  int32_t playRate;
  int32_t playChannels;
};

class EngineLoopTest : public engine_test::ManualClockEngineFixture,
                       public ::testing::WithParamInterface<ModeCase> {
 protected:
  void Start() {
    const ModeCase c = GetParam();
    const int32_t rate = c.captureRate;
    std::vector<int16_t> tone(static_cast<size_t>(4 * rate));
    for (size_t i = 0; i < tone.size(); ++i) {
      tone[i] = static_cast<int16_t>(8000.0 * std::sin(2 * std::numbers::pi * kTone * i / rate));
    }
    const std::string input = plat::AppPaths::documents() + "/loop_tone.wav";
    output_ = plat::AppPaths::documents() + "/loop_played.wav";
    ASSERT_TRUE(plat::writeWavFile(input, plat::WavData{rate, 1, tone}));
    ASSERT_TRUE(plat::AudioHardware::sharedInstance().setInputWavFile(input));
    plat::AudioHardware::sharedInstance().setOutputWavFile(output_);

    NextDevices().testCapture = false;
    NextDevices().testRender = false;
    engine_ = MakeRealisedEngine(c.mode);
    ASSERT_NE(engine_, nullptr);
    sink_ = std::make_unique<CNetWorkSinkImp>(engine_, 1);
    sink_->SetMediaEngineSink(&owner_);
    ASSERT_EQ(engine_->InitEngine(), 0);
    ASSERT_EQ(engine_->SetAudioFormat(8000, 1), 0);
    ASSERT_EQ(engine_->SetCodecType(4097, 0), 0);
    ASSERT_EQ(engine_->SetPacketSpan(20), 0);
    ASSERT_EQ(engine_->SetUserID(kIdLow, kIdHigh), 0);
    ASSERT_EQ(engine_->SetNetworkSink(sink_.get()), 0);
    ASSERT_EQ(engine_->StartEngine(), 0);
    ASSERT_TRUE(WaitFor([&] { return engine_->IsEngineReady(); }));
  }
  // One 20 ms cycle: the frame captured and sent, the owner's packets
  // handed back to the receive entry and taken to the jitter buffers.
  void Cycle() {
    manual_->advance(plat::millis(20));
    ++cycles_;
    ASSERT_TRUE(plat::AudioHardware::sharedInstance().waitForCycles(cycles_, plat::seconds(10)));
    CQTTopo* topo = engine_->Topo();
    ASSERT_TRUE(WaitFor([&] { return topo->CaptureDevice()->FramesDelivered() >= cycles_; }));
    ASSERT_TRUE(WaitFor([&] { return topo->NetSink()->Sent() == topo->Framer()->Packets(); }));
    for (const std::vector<uint8_t>& framed : owner_.Take()) {
      ASSERT_GT(framed.size(), 6u);
      EXPECT_EQ(framed[4], 1);  // audio
      EXPECT_EQ(framed[5], 1);
      ++packets_;
      ASSERT_EQ(topo->ReceiveNetPacket(framed.data() + 6, static_cast<int32_t>(framed.size() - 6)), 0);
    }
    CNetSrc* source = topo->NetSrc();
    ASSERT_TRUE(WaitFor([&] { return source->Delivered() == source->Queued(); }));
  }
  void TearDown() override {
    if (engine_ != nullptr) {
      engine_->StopEngine();
      engine_->SetNetworkSink(nullptr);
    }
    engine_test::ManualClockEngineFixture::TearDown();
  }

  CEngine* engine_ = nullptr;
  RecordingOwner owner_;
  std::unique_ptr<CNetWorkSinkImp> sink_;
  std::string output_;
  int64_t cycles_ = 0;
  int packets_ = 0;
};

TEST_P(EngineLoopTest, TheToneGoesOutAndComesBackWholeAfterThePrefill) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const ModeCase c = GetParam();
  constexpr int kCycles = 60;
  for (int i = 0; i < kCycles; ++i) ASSERT_NO_FATAL_FAILURE(Cycle());
  CQTTopo* topo = engine_->Topo();
  EXPECT_EQ(topo->Mix()->OutputFormat(), (CMix::Format{c.playRate, c.playChannels}));
  engine_->StopEngine();
  EXPECT_GE(packets_, kCycles - 2);

  auto wav = plat::readWavFile(output_);
  ASSERT_TRUE(wav.has_value());
  EXPECT_EQ(wav->channels, c.playChannels);
  const std::vector<int16_t> played = FirstChannel(wav->samples, c.playChannels);
  const size_t block = static_cast<size_t>(c.playRate / 50);
  ASSERT_GE(played.size(), kCycles * block);
  const int onset = tone_test::FirstLoudBlock(played, block);
  ASSERT_GE(onset, 0);
  // The jitter buffer's 160 ms minimum delay and the first frames' way.
  EXPECT_LE(onset, 12);
  // No underrun: every cycle after the onset plays the tone.
  for (int b = onset + 1; b < kCycles; ++b) EXPECT_GT(Rms(played, b * block, block), 3000) << "block " << b;
  const size_t from = static_cast<size_t>(onset + 2) * block;
  EXPECT_GT(tone_test::ToneDominance(played, from, 30 * block, kTone, c.playRate), 1000);
}

INSTANTIATE_TEST_SUITE_P(Modes, EngineLoopTest,
                         ::testing::Values(ModeCase{0, 16000, 16000, 1}, ModeCase{1, 48000, 48000, 2}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return info.param.mode == 0 ? std::string("VoiceChat") : std::string("Media");
                         });

}  // namespace engine_loop_test
