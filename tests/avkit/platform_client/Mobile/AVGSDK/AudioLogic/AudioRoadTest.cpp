// The whole road of the room's audio: the audio logic over a real media
// engine and audio engine, capturing a WAV tone from the stand-in
// hardware's microphone. After an audio QoS record naming PCM (4097),
// recording brings the audio engine up and the packets that reach the
// media engine's owner through its network sink object are PCM packets
// (codec index 4), until recording stops.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "platform/AppPaths.h"
#include "platform/AudioUnit.h"
#include "platform/WavFile.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/avkit/comp/libKAVO/EngineTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/AudioLogic/AudioLogicTestSupport.h"

namespace audio_road_test {

using engine_test::WaitFor;
using engine_test_devices::NextDevices;

// What the media engine's owner is sent, read as audio packets. The
// audio engine comes up with its own default codec and the record is
// applied right after the microphone is switched on, so the first packets
// may carry that codec; from the first PCM packet on, every one is PCM.
class PacketOwner : public mediaenginetest::RecordingSink {
 public:
  // The PCM packets so far, and the packets that are not valid audio
  // packets or not PCM once PCM began (the end of stream aside).
  void Read(int* pcm, int* wrong) {
    std::lock_guard<std::mutex> lock(mutex);
    *pcm = 0;
    *wrong = 0;
    for (const mediaenginetest::Bytes& framed : this->packets) {
      // [tick][01][01] and the engine's packet.
      QTPacketInfo info;
      const bool parsed = framed.size() > 6 && framed[4] == 1 && framed[5] == 1 &&
                          CQTPacket::Parse(framed.data() + 6, static_cast<int32_t>(framed.size() - 6), &info) == 0;
      if (!parsed) {
        ++*wrong;
        continue;
      }
      if (info.version == 1 && info.controlCode == 1) continue;
      if (info.codecIndex == 4) {
        ++*pcm;
      } else if (*pcm > 0) {
        ++*wrong;
      }
    }
  }
};

class AudioRoadTest : public engine_test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_EQ(GetMainThreadHelp()->Init(), 1);
    NextDevices().testCapture = false;  // the stand-in unit's microphone
    const std::string input = plat::AppPaths::documents() + "/tone.wav";
    std::vector<int16_t> tone(5 * 16000);
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<int16_t>(8000.0 * std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 16000));
    ASSERT_TRUE(plat::writeWavFile(input, plat::WavData{16000, 1, tone}));
    ASSERT_TRUE(plat::AudioHardware::sharedInstance().setInputWavFile(input));
    IMultiMediaEngine* made = nullptr;
    ASSERT_EQ(CreateMultiMediaEngine(tag_bi_stru16(u"/data"), &made, 0), 1);
    engine_ = static_cast<CMultiMediaEngine*>(made);
    engine_->SetSink(&owner_);
    logic_ = new CAVGAudioLogic();
    sink_ = std::make_unique<audiologictest::RecordingAudioSink>(logic_->GetWorkTask());
    ASSERT_TRUE(logic_->Init(engine_, nullptr, sink_.get()));
  }
  void TearDown() override {
    if (logic_) audiologictest::DestroyLogic(logic_);
    if (engine_) {
      engine_->SetSink(nullptr);
      engine_->Release();
    }
    EngineFixture::TearDown();
  }
  void Drain() { ASSERT_TRUE(xptasktest::runOn(logic_->GetWorkTask(), [] {})); }

  PacketOwner owner_;
  CMultiMediaEngine* engine_ = nullptr;
  CAVGAudioLogic* logic_ = nullptr;
  std::unique_ptr<audiologictest::RecordingAudioSink> sink_;
};

TEST_F(AudioRoadTest, AfterAPcmRecordRecordingSendsPcmPacketsUntilItStops) {
  tagAudioQosParam record;
  record.uiSampleRate = 8000;
  record.uiCodecType = 4097;
  record.uiChannels = 1;
  record.uiBitRate = 128000;
  record.uiPacketMs = 20;
  record.bNS = 1;
  // No audio engine yet: kept for the start.
  EXPECT_EQ(logic_->OnRecvQosPush(record), 0);
  logic_->StartRecord();
  Drain();
  ASSERT_TRUE(logic_->IsRecording());
  EXPECT_EQ(sink_->Take(), (std::vector<std::string>{std::string("start ") + kAudioMicDeviceId + " 0"}));

  int packets = 0;
  int wrong = 0;
  ASSERT_TRUE(WaitFor([&] {
    owner_.Read(&packets, &wrong);
    return packets >= 25;
  }, 30000));
  EXPECT_EQ(wrong, 0);

  logic_->StopRecord();
  Drain();
  EXPECT_FALSE(logic_->IsRecording());
  // What was in flight has gone out fifty cycles of the unit later; fifty
  // more bring nothing.
  plat::AudioHardware& hw = plat::AudioHardware::sharedInstance();
  ASSERT_TRUE(hw.waitForCycles(hw.cycles() + 50, plat::seconds(30)));
  owner_.Read(&packets, &wrong);
  ASSERT_TRUE(hw.waitForCycles(hw.cycles() + 50, plat::seconds(30)));
  int after = 0;
  owner_.Read(&after, &wrong);
  EXPECT_EQ(after, packets);
  EXPECT_EQ(wrong, 0);
}

}  // namespace audio_road_test
