// The wide-band gain control pair: its formats and converters, the far end
// consumed, the fixed digital gain on quiet and full-scale voice, the level
// events of the adaptive analog mode, a kernel that cannot be made, and the
// gain feedback listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "avkit/comp/libSpeechEngine/CAgcFeedbackEvent.h"
#include "avkit/comp/libSpeechEngine/CAgcWAnalyze.h"
#include "avkit/comp/libSpeechEngine/CAgcWProcess.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"
#include "tests/avkit/comp/libSpeechEngine/PcmBufferTestSupport.h"

namespace gain_control_test {

using kavo_log_test::KavoLogged;
using kavo_log_test::KavoLoggedCount;
using pcm_buffer_test::BufPtr;
using pcm_buffer_test::MakeBuf;
using pcm_buffer_test::Pcm;
using pcm_buffer_test::Read;
using pcm_buffer_test::Samples;

// Frame `index` of a continuous tone of `amplitude` at `hz`, each channel
// the same.
Samples Tone(int32_t rate, int32_t channels, double amplitude, double hz, int32_t index) {
  const int32_t n = rate / 50;
  Samples s(static_cast<size_t>(n * channels));
  for (int32_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(index * n + i) / rate;
    const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * t)));
    for (int32_t c = 0; c < channels; ++c) s[static_cast<size_t>(i * channels + c)] = v;
  }
  return s;
}

double Rms(const Samples& s) {
  double e = 0;
  for (int16_t v : s) e += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(e / static_cast<double>(s.size()));
}

int32_t Peak(const Samples& s) {
  int32_t p = 0;
  for (int16_t v : s) p = std::max(p, std::abs(static_cast<int32_t>(v)));
  return p;
}

class LevelListener : public CParserEventNotify {
 public:
  void OnEvent(int32_t code, int32_t a, int32_t b) override { events.push_back({code, a, b}); }
  struct Event {
    int32_t code, a, b;
  };
  std::vector<Event> events;
};

class GainControlTest : public ::testing::Test {
 protected:
  void TearDown() override { CAgcW::FailKernelCreationForTesting(false); }

  // Configures the processing node for a near end (and the same far end).
  void Configure(int32_t rate, int32_t channels) {
    ASSERT_EQ(KAVO_OK, process.SetInputType(0, Pcm(rate, channels).get()));
    ASSERT_EQ(KAVO_OK, process.SetInputType(1, Pcm(rate, channels).get()));
    ASSERT_EQ(KAVO_OK, process.SetOutputType(0, Pcm(rate, channels).get()));
  }

  // One near-end frame through the processing node: its output samples.
  Samples Step(const Samples& nearEnd) {
    BufPtr in = MakeBuf(nearEnd);
    EXPECT_EQ(KAVO_OK, process.ProcessInput(0, in.get()));
    BufPtr out = MakeBuf({}, CAgcW::kBufferBytes);
    EXPECT_EQ(KAVO_OK, process.ProcessOutput(0, out.get()));
    return Read(out.get());
  }

  plat::ConsoleLog::Capture log;
  CAgcWAnalyze analyze;
  CAgcWProcess process{&analyze};
};

TEST_F(GainControlTest, FormatsPinsAndBufferInfo) {
  int32_t pins = 0;
  analyze.GetInputPinCount(&pins);
  EXPECT_EQ(1, pins);
  process.GetInputPinCount(&pins);
  EXPECT_EQ(2, pins);

  // Input list of eight, 32000 Hz not among them; output list of six.
  EXPECT_EQ(-1, process.SetInputType(0, Pcm(32000, 1).get()));
  CParStrmType* t = nullptr;
  EXPECT_EQ(KAVO_NO_MORE_ITEM, process.GetInputType(0, 8, &t));
  ASSERT_EQ(KAVO_OK, process.GetInputType(0, 4, &t));
  EXPECT_EQ(44100, t->AudioInfo()->sampleRate);
  t->Release();

  tagPinAllocInfo info{};
  EXPECT_EQ(-1, process.GetInputAllocInfo(0, &info));  // no near-end type yet
  EXPECT_EQ(KAVO_NO_MORE_ITEM, process.GetOutputType(0, 0, &t));
  ASSERT_EQ(KAVO_OK, process.SetInputType(0, Pcm(44100, 2).get()));
  EXPECT_EQ(KAVO_INVALID_ARG, process.GetOutputType(1, 0, &t));
  EXPECT_EQ(KAVO_NO_MORE_ITEM, process.GetOutputType(0, 1, &t));
  ASSERT_EQ(KAVO_OK, process.GetOutputType(0, 0, &t));
  EXPECT_EQ(2, t->AudioInfo()->channels);
  EXPECT_NE(44100, t->AudioInfo()->sampleRate);  // the closest entry of the output list
  t->Release();

  EXPECT_EQ(KAVO_INVALID_ARG, process.SetOutputType(3, Pcm(16000, 1).get()));
  EXPECT_EQ(KAVO_OK, process.SetOutputType(0, nullptr));
  EXPECT_EQ(-1, process.SetOutputType(0, Pcm(44100, 1).get()));

  ASSERT_EQ(KAVO_OK, process.GetInputAllocInfo(1, &info));
  EXPECT_EQ(5, info.count);
  EXPECT_EQ(3840, info.size);
  ASSERT_EQ(KAVO_OK, process.GetInputAllocInfo(0, &info));
  EXPECT_EQ(1, info.count);
  ASSERT_EQ(KAVO_OK, process.GetOutputAllocInfo(0, &info));
  EXPECT_EQ(1, info.count);
  EXPECT_EQ(3840, info.size);
}

TEST_F(GainControlTest, ResampleGoesTo16kMonoAndBack) {
  ASSERT_EQ(KAVO_OK, process.SetInputType(0, Pcm(48000, 2).get()));
  std::vector<uint8_t> mono(CAgcW::kBufferBytes, 0xAA);
  std::vector<uint8_t> back(CAgcW::kBufferBytes, 0xAA);
  double monoRms = 0;
  double backRms = 0;
  for (int32_t i = 0; i < 6; ++i) {
    const Samples in = Tone(48000, 2, 8000, 500, i);
    ASSERT_EQ(CAgcW::kResampleDone,
              process.Resample(reinterpret_cast<const uint8_t*>(in.data()), mono.data(), CAgcW::kNearEnd));
    // 640 bytes of 16 kHz mono, the rest of the buffer cleared.
    EXPECT_TRUE(std::all_of(mono.begin() + 640, mono.end(), [](uint8_t b) { return b == 0; }));
    ASSERT_EQ(CAgcW::kResampleDone, process.Resample(mono.data(), back.data(), CAgcW::kBack));
    const auto* m = reinterpret_cast<const int16_t*>(mono.data());
    const auto* b = reinterpret_cast<const int16_t*>(back.data());
    monoRms = Rms(Samples(m, m + 320));
    const Samples stereo(b, b + 1920);  // 3840 bytes
    backRms = Rms(stereo);
    for (size_t k = 0; k < stereo.size(); k += 2) ASSERT_EQ(stereo[k], stereo[k + 1]);
  }
  // A 500 Hz tone keeps its level through both conversions.
  EXPECT_NEAR(8000 / std::sqrt(2.0), monoRms, 300);
  EXPECT_NEAR(8000 / std::sqrt(2.0), backRms, 300);

  const uint8_t byte = 0;
  EXPECT_EQ(CAgcW::kResampleBadKind, process.Resample(&byte, mono.data(), 3));
  EXPECT_EQ(CAgcW::kResampleMissing, process.Resample(&byte, mono.data(), CAgcW::kFarEnd));  // no far-end type
  EXPECT_EQ(CAgcW::kResampleMissing, process.Resample(nullptr, mono.data(), CAgcW::kNearEnd));
}

TEST_F(GainControlTest, StereoNearEndComesOutWholeWhenEnabled) {
  Configure(48000, 2);
  process.SetEnable(true);
  const Samples out = Step(Tone(48000, 2, 3000, 400, 0));
  ASSERT_EQ(1920u, out.size());  // 3840 bytes of stereo
  EXPECT_EQ(0u, process.GetErrorFlags());
  // Processed as one mono voice and converted back: both channels carry it.
  int32_t loudest = 0;
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    ASSERT_EQ(out[i], out[i + 1]) << i;
    loudest = std::max(loudest, std::abs(int32_t{out[i]}));
  }
  EXPECT_GT(loudest, 1000);
}

TEST_F(GainControlTest, FarEndIsConsumedAndConvertedOnlyWhenEnabled) {
  EXPECT_EQ(KAVO_NO_MORE_ITEM, process.ProcessInput(1, nullptr));
  // Without a far-end type a conversion would fail: disabled, none is tried.
  BufPtr far = MakeBuf(Tone(16000, 1, 1000, 300, 0));
  EXPECT_EQ(KAVO_TAKEN_NO_OUTPUT, process.ProcessInput(1, far.get()));
  EXPECT_EQ(0u, process.GetErrorFlags());
  process.SetEnable(true);
  EXPECT_EQ(KAVO_TAKEN_NO_OUTPUT, process.ProcessInput(1, far.get()));
  EXPECT_EQ(CAgcW::kErrResample, process.GetErrorFlags());
  EXPECT_TRUE(KavoLogged(log, "[Error][CAgcWProcess]::AgcW Resample Far end Error occurs. "));

  // A block announcing its type is adopted, logged, and then converted.
  far->SetMediaType(Pcm(48000, 2).get());
  far = MakeBuf(Tone(48000, 2, 1000, 300, 0));
  far->SetMediaType(Pcm(48000, 2).get());
  far->flags |= KAVO_BUF_NEW_FORMAT;
  EXPECT_EQ(KAVO_TAKEN_NO_OUTPUT, process.ProcessInput(1, far.get()));
  EXPECT_TRUE(KavoLogged(log, "[Info][CAgcWProcess]: AgcW index 1 far end, ProcessInput, New Format: 48000 -- 2"));
  EXPECT_TRUE(KavoLogged(log, "[Info][CAgcW]: Far end signal, AGCWCheckInputType: 48000 -- 2"));
  ASSERT_NE(nullptr, process.FarEndType());
  EXPECT_EQ(48000, process.FarEndType()->AudioInfo()->sampleRate);
  EXPECT_EQ(CAgcW::kErrResample, process.GetErrorFlags());  // nothing new failed
}

TEST_F(GainControlTest, DisabledNodesPassTheNearEndThrough) {
  Configure(16000, 1);
  const Samples in = Tone(16000, 1, 500, 300, 0);
  EXPECT_EQ(in, Step(in));

  ASSERT_EQ(KAVO_OK, analyze.SetInputType(0, Pcm(16000, 1).get()));
  analyze.SetEnable(true);  // mode 3: the analysis node only passes on
  BufPtr held = MakeBuf(in);
  EXPECT_EQ(KAVO_OK, analyze.ProcessInput(0, held.get()));
  BufPtr out = MakeBuf({}, CAgcW::kBufferBytes);
  EXPECT_EQ(KAVO_OK, analyze.ProcessOutput(0, out.get()));
  EXPECT_EQ(in, Read(out.get()));
  EXPECT_EQ(held->Block(), out->Block());  // shared, not copied
  EXPECT_EQ(KAVO_NO_MORE_ITEM, analyze.ProcessOutput(0, out.get()));
  EXPECT_EQ(0u, analyze.GetErrorFlags());
}

TEST_F(GainControlTest, FixedDigitalGainRaisesQuietVoiceAndLimitsFullScale) {
  Configure(16000, 1);
  process.SetEnable(true);
  ASSERT_EQ(3, process.Mode());
  double quietIn = 0;
  double quietOut = 0;
  for (int32_t i = 0; i < 100; ++i) {
    const Samples in = Tone(16000, 1, 300, 300, i);
    const Samples out = Step(in);
    ASSERT_EQ(in.size(), out.size());
    if (i >= 50) {
      quietIn += Rms(in);
      quietOut += Rms(out);
    }
  }
  EXPECT_GT(quietOut, quietIn * 2);  // 10 dB of compression gain

  int32_t loudPeak = 0;
  double correlation = 0;
  for (int32_t i = 100; i < 200; ++i) {
    const Samples in = Tone(16000, 1, 32767, 300, i);
    const Samples out = Step(in);
    if (i >= 150) {
      loudPeak = std::max(loudPeak, Peak(out));
      for (size_t k = 0; k < in.size(); ++k) correlation += static_cast<double>(in[k]) * out[k];
    }
  }
  // Limited, not wrapped around: the output follows the input's sign.
  EXPECT_GT(correlation, 0);
  EXPECT_GT(loudPeak, 16000);
  EXPECT_EQ(0u, process.GetErrorFlags() & (CAgcW::kErrProcess | CAgcW::kErrResample));
}

TEST_F(GainControlTest, AdaptiveAnalogModeAnnouncesNewLevels) {
  CParserRegistry registry;
  LevelListener listener;
  registry.AddEventNotify(CAgcW::kLevelEvent, &listener);
  process.Register(&registry);
  Configure(16000, 1);
  process.SetEnable(true);
  process.SetMode(1);
  std::vector<int32_t> levels;
  for (int32_t i = 0; i < 300; ++i) {
    const int32_t before = process.MicLevelOut();
    Step(Tone(16000, 1, 150, 300, i));
    const int32_t after = process.MicLevelOut();
    ASSERT_GE(after, 0);
    ASSERT_LE(after, 255);
    if (after != before) levels.push_back(after);
  }
  ASSERT_FALSE(levels.empty()) << "the analog gain never moved the level";
  ASSERT_EQ(levels.size(), listener.events.size());
  for (size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(CAgcW::kLevelEvent, listener.events[i].code);
    EXPECT_EQ(1, listener.events[i].a);
    EXPECT_EQ(levels[i] * 256, listener.events[i].b);
  }
  EXPECT_GT(levels.back(), 127);  // a quiet voice asks for more microphone
  registry.ClearEventNotify();
}

TEST_F(GainControlTest, WithoutARegistryNewLevelsGoNowhere) {
  CParserRegistry registry;
  LevelListener listener;
  registry.AddEventNotify(CAgcW::kLevelEvent, &listener);  // the node is not registered there
  Configure(16000, 1);
  process.SetEnable(true);
  process.SetMode(1);
  for (int32_t i = 0; i < 300; ++i) Step(Tone(16000, 1, 150, 300, i));
  EXPECT_NE(127, process.MicLevelOut());
  EXPECT_TRUE(listener.events.empty());
  registry.ClearEventNotify();
}

TEST_F(GainControlTest, AKernelThatCannotBeMadeLeavesTheNearEndUnprocessed) {
  CAgcW::FailKernelCreationForTesting(true);
  CAgcWAnalyze lonely;
  CAgcWProcess lonelyProcess(&lonely);
  EXPECT_EQ(nullptr, lonely.Kernel());
  EXPECT_EQ(CAgcW::kErrNoInstance, lonely.GetErrorFlags());
  EXPECT_EQ(CAgcW::kErrNoInstance, lonelyProcess.GetErrorFlags());
  EXPECT_TRUE(KavoLogged(log, "[Error][AGCW] Create AgcW instance failed. "));

  ASSERT_EQ(KAVO_OK, lonelyProcess.SetInputType(0, Pcm(16000, 1).get()));
  ASSERT_EQ(KAVO_OK, lonelyProcess.SetInputType(1, Pcm(16000, 1).get()));
  lonelyProcess.SetEnable(true);
  BufPtr far = MakeBuf(Tone(16000, 1, 300, 300, 0));
  EXPECT_EQ(KAVO_TAKEN_NO_OUTPUT, lonelyProcess.ProcessInput(1, far.get()));
  EXPECT_NE(0u, lonelyProcess.GetErrorFlags() & CAgcW::kErrFarEnd);
  const Samples in = Tone(16000, 1, 300, 300, 1);
  BufPtr held = MakeBuf(in);
  lonelyProcess.ProcessInput(0, held.get());
  BufPtr out = MakeBuf({}, CAgcW::kBufferBytes);
  EXPECT_EQ(KAVO_OK, lonelyProcess.ProcessOutput(0, out.get()));
  EXPECT_EQ(in, Read(out.get()));
  EXPECT_NE(0u, lonelyProcess.GetErrorFlags() & CAgcW::kErrNoProcessInstance);
}

TEST_F(GainControlTest, StopDisablesAndAnnouncedNearTypeIsAdopted) {
  Configure(16000, 1);
  process.SetEnable(true);
  BufPtr in = MakeBuf(Tone(8000, 2, 300, 300, 0));
  in->SetMediaType(Pcm(8000, 2).get());
  in->flags |= KAVO_BUF_NEW_FORMAT;
  EXPECT_EQ(KAVO_OK, process.ProcessInput(0, in.get()));
  EXPECT_TRUE(KavoLogged(log, "[Info][CAgcW]: Cap, AGCWCheckInputType: 8000 -- 2"));
  BufPtr out = MakeBuf({}, CAgcW::kBufferBytes);
  EXPECT_EQ(KAVO_OK, process.ProcessOutput(0, out.get()));
  EXPECT_EQ(640, out->length);  // 8000 Hz stereo frame
  EXPECT_EQ(0u, process.GetErrorFlags());
  process.Stop();
  EXPECT_FALSE(process.IsEnabled());
}

TEST(GainFeedbackTest, OnlyUsableGainWordsReachTheCapture) {
  struct Case {
    int32_t a, b;
    bool applied;
    uint32_t gain;
  };
  const Case cases[] = {{0, 1, false, 0},   {0, 0, false, 0},    {0, -2, true, 65535},
                        {5, 1000, true, 1000}, {-1, 1000, false, 0}, {-1, -2, false, 0}};
  for (const Case& c : cases) {
    std::pair<bool, uint32_t> seen{false, 0};
    CAgcFeedbackEvent event(&seen, [](void* owner, uint32_t level) {
      *static_cast<std::pair<bool, uint32_t>*>(owner) = {true, level};
    });
    EXPECT_EQ(65535, event.gain);
    event.OnEvent(CAgcFeedbackEvent::kEventCode, c.a, c.b);
    EXPECT_EQ(c.applied, seen.first) << c.a << "," << c.b;
    if (c.applied) {
      EXPECT_EQ(c.gain, seen.second) << c.a << "," << c.b;
    }
  }
}

}  // namespace gain_control_test
