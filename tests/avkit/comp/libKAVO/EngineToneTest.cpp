// Two engines in one process, as two ends of a call: A captures a tone from
// the stand-in hardware's microphone, its network sink hands each packet to
// B as from A, and B plays it out through the same stand-in unit. On the
// manual clock every 20 ms cycle is let through the whole chain before the
// next, so the played tone must be whole; on the real clock the threads run
// freely and the tone must still dominate what is played.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libKAVO/QTTopo.h"
#include "avkit/comp/libKAVO/engine.h"
#include "avkit/comp/libSpeechEngine/CAudCapBase.h"
#include "avkit/comp/libSpeechEngine/CJitter.h"
#include "avkit/comp/libSpeechEngine/CNetSink.h"
#include "avkit/comp/libSpeechEngine/CNetSrc.h"
#include "avkit/comp/libSpeechEngine/CQTEnc.h"
#include "platform/AppPaths.h"
#include "platform/AudioUnit.h"
#include "platform/WavFile.h"
#include "tests/avkit/comp/libKAVO/EngineTestSupport.h"
#include "tests/avkit/comp/libKAVO/ToneTestSupport.h"

namespace engine_tone_test {

using engine_test::WaitFor;
using engine_test_devices::NextDevices;
using tone_test::Rms;

constexpr int32_t kRate = 16000;
constexpr int32_t kBlock = 320;  // one 20 ms cycle at the unit's rate
constexpr double kTone = 1000.0;
constexpr uint32_t kIdLow = 0x0A0B0C0D;
constexpr uint32_t kIdHigh = 7;

std::vector<int16_t> Tone(int32_t samples) {
  std::vector<int16_t> out(static_cast<size_t>(samples));
  for (int32_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(8000.0 * std::sin(2 * std::numbers::pi * kTone * i / kRate));
  return out;
}

double ToneDominance(const std::vector<int16_t>& s, size_t from, size_t count) {
  return tone_test::ToneDominance(s, from, count, kTone, kRate);
}

int FirstLoudBlock(const std::vector<int16_t>& s) { return tone_test::FirstLoudBlock(s, kBlock); }

// A's network sink: reads each packet's header and hands the packet to B
// as a packet from A. Every packet is a PCM packet of A's, but for the
// end of stream A's hang-up sends last.
class Relay : public CNetworkSink {
 public:
  explicit Relay(CEngine* to) : to_(to) {}
  int32_t SendAudioPacket(const uint8_t* data, int32_t length, uint32_t) override {
    QTPacketInfo info;
    const int32_t parsed = CQTPacket::Parse(data, length, &info);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const bool end = parsed == 0 && info.layout == 3 && info.version == 1 && info.controlCode == 1;
      if (end) ++ends_;
      packets_ += end ? 0 : 1;
      if (parsed != 0 || info.layout != 3 || (info.version != 0 && !end) || info.codecIndex != 4 ||
          info.rateIndex != 0 || info.senderId != kIdLow || ends_ > 1 || (ends_ == 1 && !end)) {
        ++unexpected_;
      }
    }
    return to_->ReceiveNetPacket(data, length, kIdLow, kIdHigh);
  }
  int Packets() {
    std::lock_guard<std::mutex> lock(mutex_);
    return packets_;
  }
  int Unexpected() {
    std::lock_guard<std::mutex> lock(mutex_);
    return unexpected_;
  }

 private:
  CEngine* to_;
  std::mutex mutex_;
  int packets_ = 0;
  int ends_ = 0;
  int unexpected_ = 0;
};

// A with the unit's microphone and a silent render device, B with a silent
// microphone and the unit's speaker; both in voice-chat mode sending PCM
// in 20 ms packets.
template <class Fixture>
class CallFixture : public Fixture {
 protected:
  void Call(int32_t toneSamples) {
    input_ = plat::AppPaths::documents() + "/tone.wav";
    output_ = plat::AppPaths::documents() + "/played.wav";
    ASSERT_TRUE(plat::writeWavFile(input_, plat::WavData{kRate, 1, Tone(toneSamples)}));
    ASSERT_TRUE(plat::AudioHardware::sharedInstance().setInputWavFile(input_));
    plat::AudioHardware::sharedInstance().setOutputWavFile(output_);

    NextDevices().testCapture = false;
    a_ = this->MakeRealisedEngine(0);
    NextDevices().testCapture = true;
    NextDevices().testRender = false;
    b_ = this->MakeRealisedEngine(0);
    ASSERT_NE(a_, nullptr);
    ASSERT_NE(b_, nullptr);
    relay_ = std::make_unique<Relay>(b_);
    for (CEngine* e : {a_, b_}) {
      ASSERT_EQ(e->InitEngine(), 0);
      ASSERT_EQ(e->SetAudioFormat(8000, 1), 0);
      ASSERT_EQ(e->SetCodecType(4097, 0), 0);
      ASSERT_EQ(e->SetPacketSpan(20), 0);
    }
    ASSERT_EQ(a_->SetUserID(kIdLow, kIdHigh), 0);
    ASSERT_EQ(b_->SetUserID(99, 0), 0);
    ASSERT_EQ(a_->SetNetworkSink(relay_.get()), 0);
    ASSERT_EQ(a_->StartEngine(), 0);
    ASSERT_EQ(b_->StartEngine(), 0);
    ASSERT_TRUE(WaitFor([&] { return a_->IsEngineReady() && b_->IsEngineReady(); }));
  }
  void HangUp() {
    a_->StopEngine();
    b_->StopEngine();
    a_->SetNetworkSink(nullptr);
  }
  int64_t PacketsAcceptedByB() {
    int64_t n = 0;
    for (int32_t i = 0; i < b_->Topo()->StreamCount(); ++i) n += b_->Topo()->Chain(i).jitter->PacketsAccepted();
    return n;
  }
  std::vector<int16_t> Played() {
    auto wav = plat::readWavFile(output_);
    return wav ? wav->samples : std::vector<int16_t>();
  }

  std::string input_;
  std::string output_;
  CEngine* a_ = nullptr;
  CEngine* b_ = nullptr;
  std::unique_ptr<Relay> relay_;
};

class ToneOnManualClockTest : public CallFixture<engine_test::ManualClockEngineFixture> {
 protected:
  // One cycle of the unit, then everything it started: A's frame captured,
  // framed and sent, and whatever B received taken through its chain.
  void Cycle() {
    manual_->advance(plat::millis(20));
    ++cycles_;
    plat::AudioHardware& hw = plat::AudioHardware::sharedInstance();
    ASSERT_TRUE(hw.waitForCycles(cycles_, plat::seconds(10)));
    CAudCapBase* capture = a_->Topo()->CaptureDevice();
    ASSERT_TRUE(WaitFor([&] { return capture->FramesDelivered() >= cycles_; }));
    CQTEnc* framer = a_->Topo()->Framer();
    CNetSink* sink = a_->Topo()->NetSink();
    CNetSrc* source = b_->Topo()->NetSrc();
    ASSERT_TRUE(WaitFor([&] {
      return sink->Sent() == framer->Packets() && source->Queued() == sink->Sent() &&
             source->Delivered() == source->Queued();
    }));
  }
  int64_t cycles_ = 0;
};

TEST_F(ToneOnManualClockTest, TheToneArrivesWholeAndFollowsTheSpeakerSwitch) {
  ASSERT_NO_FATAL_FAILURE(Call(3 * kRate));
  constexpr int kTalk = 60;
  constexpr int kMuted = 30;
  constexpr int kAgain = 40;
  for (int i = 0; i < kTalk; ++i) ASSERT_NO_FATAL_FAILURE(Cycle());
  ASSERT_EQ(b_->EnableSpeakerByUid(false, kIdLow, kIdHigh), 0);
  const int64_t acceptedAtMute = PacketsAcceptedByB();
  for (int i = 0; i < kMuted; ++i) ASSERT_NO_FATAL_FAILURE(Cycle());
  // B dropped what A kept sending: nothing more reached its jitter buffer.
  EXPECT_EQ(PacketsAcceptedByB(), acceptedAtMute);
  ASSERT_EQ(b_->EnableSpeakerByUid(true, kIdLow, kIdHigh), 0);
  for (int i = 0; i < kAgain; ++i) ASSERT_NO_FATAL_FAILURE(Cycle());
  HangUp();

  EXPECT_GE(relay_->Packets(), kTalk + kMuted + kAgain - 3);
  EXPECT_EQ(relay_->Unexpected(), 0);
  const std::vector<int16_t> played = Played();
  ASSERT_GE(played.size(), static_cast<size_t>((kTalk + kMuted + kAgain) * kBlock));
  const int onset = FirstLoudBlock(played);
  ASSERT_GE(onset, 0);
  // The jitter buffer's 160 ms minimum delay: seven frames of prefill.
  EXPECT_LE(onset, 9);
  // Whole while talking: no quiet cycle once it began.
  for (int b = onset + 1; b < kTalk; ++b) EXPECT_GT(Rms(played, b * kBlock, kBlock), 3000) << "block " << b;
  EXPECT_GT(ToneDominance(played, (onset + 2) * kBlock, 40 * kBlock), 1000);
  // Silent while A is muted on B, once what was buffered has played and
  // the concealment after it has faded.
  for (int b = kTalk + 14; b < kTalk + kMuted; ++b) EXPECT_LT(Rms(played, b * kBlock, kBlock), 50) << "block " << b;
  // And back.
  const int back = kTalk + kMuted;
  // After the pause the jitter buffer conceals up to ten frames before it
  // skips the gap and plays again.
  for (int b = back + 14; b < back + kAgain; ++b) EXPECT_GT(Rms(played, b * kBlock, kBlock), 3000) << "block " << b;
  EXPECT_GT(ToneDominance(played, (back + 14) * kBlock, 20 * kBlock), 1000);
}

class ToneOnRealClockTest : public CallFixture<engine_test::EngineFixture> {};

TEST_F(ToneOnRealClockTest, TheToneDominatesWhatIsPlayedForSeconds) {
  ASSERT_NO_FATAL_FAILURE(Call(5 * kRate));
  constexpr int64_t kCycles = 150;  // three seconds
  ASSERT_TRUE(plat::AudioHardware::sharedInstance().waitForCycles(kCycles, plat::seconds(60)));
  HangUp();
  EXPECT_GT(relay_->Packets(), 50);
  EXPECT_EQ(relay_->Unexpected(), 0);
  const std::vector<int16_t> played = Played();
  const int onset = FirstLoudBlock(played);
  ASSERT_GE(onset, 0);
  const size_t from = static_cast<size_t>(onset + 5) * kBlock;
  ASSERT_GT(played.size(), from + 50 * kBlock);
  const size_t count = std::min<size_t>(played.size() - from, 100 * kBlock);
  EXPECT_GT(ToneDominance(played, from, count), 100);
  int loud = 0;
  const int blocks = static_cast<int>(count / kBlock);
  for (int b = 0; b < blocks; ++b) loud += Rms(played, from + b * kBlock, kBlock) > 1000;
  // Under load the free-running threads may lose some cycles, not most.
  EXPECT_GT(loud, blocks / 4);
}

}  // namespace engine_tone_test
