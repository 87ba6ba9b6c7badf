#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "avkit/comp/libSpeechEngine/KavoChannelConvert.h"
#include "avkit/comp/libSpeechEngine/KavoRateConverter.h"
#include "avkit/comp/libSpeechEngine/PolyphaseResampler.h"

namespace speech_kernel_test {

std::vector<int16_t> Tone(int32_t frames, int32_t channels, int32_t rate, double hz) {
  std::vector<int16_t> s(static_cast<size_t>(frames * channels));
  for (int32_t i = 0; i < frames; ++i) {
    for (int32_t c = 0; c < channels; ++c) {
      // The second channel at another frequency, so channels cannot mix unseen.
      const double f = hz * (c + 1);
      s[static_cast<size_t>(i * channels + c)] =
          static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * f * i / rate)));
    }
  }
  return s;
}

std::vector<int16_t> ConvertWhole(int32_t channels, int32_t inRate, int32_t outRate,
                                  const std::vector<int16_t>& in) {
  CKavoRateConverter c;
  EXPECT_EQ(0, c.Init(channels, inRate, outRate));
  const int32_t frames = static_cast<int32_t>(in.size()) / channels;
  std::vector<int16_t> out(static_cast<size_t>((c.OutputFramesFor(frames)) * channels));
  const int32_t n = c.Process(in.data(), frames, out.data(), static_cast<int32_t>(out.size()) / channels);
  out.resize(static_cast<size_t>(n * channels));
  return out;
}

struct RatePair {
  int32_t channels;
  int32_t inRate;
  int32_t outRate;
};

class RateConverterChunks : public ::testing::TestWithParam<RatePair> {};

// History and phase carry over: odd-sized chunks and small output room give
// exactly the samples of one whole call, and the count follows the ratio.
TEST_P(RateConverterChunks, ChunkedConversionEqualsWholeConversion) {
  const RatePair p = GetParam();
  const int32_t frames = p.inRate / 10;  // 100 ms
  const std::vector<int16_t> in = Tone(frames, p.channels, p.inRate, 440.0);
  const std::vector<int16_t> whole = ConvertWhole(p.channels, p.inRate, p.outRate, in);
  EXPECT_EQ(static_cast<size_t>(static_cast<int64_t>(frames) * p.outRate / p.inRate * p.channels),
            whole.size());

  CKavoRateConverter c;
  ASSERT_EQ(0, c.Init(p.channels, p.inRate, p.outRate));
  std::vector<int16_t> pieces;
  const int32_t chunkSizes[] = {1, 7, 160, 33, 500, 2};
  int32_t at = 0;
  size_t k = 0;
  while (at < frames) {
    const int32_t chunk = std::min(chunkSizes[k++ % 6], frames - at);
    int32_t left = chunk;
    const int16_t* src = in.data() + at * p.channels;
    while (left > 0) {
      int16_t out[13 * 2];  // room for a few frames only
      int32_t consumed = -1;
      const int32_t n = c.Process(src, left, out, 13, &consumed);
      ASSERT_GE(n, 0);
      ASSERT_GE(consumed, 0);
      ASSERT_TRUE(n > 0 || consumed > 0) << "no progress";
      pieces.insert(pieces.end(), out, out + n * p.channels);
      src += consumed * p.channels;
      left -= consumed;
    }
    at += chunk;
  }
  EXPECT_EQ(whole, pieces);
}

INSTANTIATE_TEST_SUITE_P(RatePairs, RateConverterChunks,
                         ::testing::Values(RatePair{1, 16000, 48000}, RatePair{2, 48000, 16000},
                                           RatePair{1, 8000, 48000}, RatePair{2, 44100, 48000},
                                           RatePair{1, 48000, 8000}));

TEST(RateConverterTest, RefusesFiguresOutOfRangeAndConvertsNothingThen) {
  CKavoRateConverter c;
  int16_t in[4] = {1, 2, 3, 4};
  int16_t out[16] = {};
  EXPECT_EQ(-1, c.Process(in, 4, out, 16));
  EXPECT_EQ(-1, c.Init(0, 16000, 48000));
  EXPECT_EQ(-1, c.Init(1, 0, 48000));
  EXPECT_EQ(-1, c.Init(1, 16000, 400000));
  // 47999 / 48000 would need 47999 filter phases.
  EXPECT_EQ(-1, c.Init(1, 48000, 47999));
  EXPECT_FALSE(c.IsReady());
  EXPECT_EQ(-1, c.Process(in, 4, out, 16));
  EXPECT_EQ(0, c.Init(1, 16000, 48000));
  EXPECT_EQ(12, c.Process(in, 4, out, 16));
}

// A constant stays that constant once the filter is full, at every phase.
TEST(RateConverterTest, ConstantPassesUnchangedAfterTheDelay) {
  for (const RatePair p : {RatePair{1, 16000, 48000}, RatePair{1, 44100, 48000}, RatePair{1, 48000, 8000}}) {
    std::vector<int16_t> in(static_cast<size_t>(p.inRate / 10), 5000);
    const std::vector<int16_t> out = ConvertWhole(1, p.inRate, p.outRate, in);
    ASSERT_GT(out.size(), 100u);
    for (size_t i = out.size() / 2; i < out.size(); ++i) {
      ASSERT_NEAR(5000, out[i], 2) << p.inRate << "->" << p.outRate << " at " << i;
    }
  }
}

// A tone within the pass band comes out as the same tone, late by half the
// filter: each output sample matches the input's sine at its own instant,
// on every channel.
TEST_P(RateConverterChunks, ToneInThePassBandComesOutAtItsInstant) {
  const RatePair p = GetParam();
  const int32_t frames = p.inRate / 10;
  const double hz = 300.0;  // the second channel at 600 Hz
  const std::vector<int16_t> in = Tone(frames, p.channels, p.inRate, hz);
  const std::vector<int16_t> out = ConvertWhole(p.channels, p.inRate, p.outRate, in);
  CKavoRateConverter c;
  ASSERT_EQ(0, c.Init(p.channels, p.inRate, p.outRate));
  // Output j stands for input instant (j * inRate / outRate) less the filter's
  // centre of (Taps() - 1) / 2 input frames at the output rate's phase.
  const double step = static_cast<double>(p.inRate) / p.outRate;
  const double lag = (c.Taps() - 1.0 / (p.outRate / std::gcd(p.inRate, p.outRate))) / 2.0;
  const auto outFrames = static_cast<int32_t>(out.size()) / p.channels;
  double worst = 0.0;
  for (int32_t j = 0; j < outFrames; ++j) {
    const double t = j * step - lag;
    if (t < c.Taps()) continue;  // the filter still fills
    for (int32_t ch = 0; ch < p.channels; ++ch) {
      const double want = 12000.0 * std::sin(2.0 * M_PI * hz * (ch + 1) * t / p.inRate);
      worst = std::max(worst, std::fabs(want - out[static_cast<size_t>(j * p.channels + ch)]));
    }
  }
  EXPECT_LT(worst, 8.0);
}

// A full-scale square wave overshoots at its edges: the overshoot clips at
// the 16-bit limits instead of wrapping to the other sign.
TEST(RateConverterTest, OvershootClipsAtTheLimits) {
  for (const RatePair p : {RatePair{1, 16000, 48000}, RatePair{1, 16000, 8000}, RatePair{1, 8000, 16000}}) {
    std::vector<int16_t> in(static_cast<size_t>(p.inRate / 10));
    const size_t half = static_cast<size_t>(p.inRate / 200);  // 100 Hz
    for (size_t i = 0; i < in.size(); ++i) in[i] = (i / half) % 2 == 0 ? 32767 : -32768;
    const std::vector<int16_t> out = ConvertWhole(1, p.inRate, p.outRate, in);
    CKavoRateConverter c;
    ASSERT_EQ(0, c.Init(1, p.inRate, p.outRate));
    const double step = static_cast<double>(p.inRate) / p.outRate;
    bool clippedHigh = false;
    bool clippedLow = false;
    for (size_t j = 0; j < out.size(); ++j) {
      // The input instant this output stands for, and its place in the
      // square's half period.
      const double t = static_cast<double>(j) * step - c.Taps() / 2.0;
      if (t < c.Taps()) continue;
      const double at = std::fmod(t, static_cast<double>(half));
      const bool high = static_cast<int64_t>(t / static_cast<double>(half)) % 2 == 0;
      if (at > half * 0.25 && at < half * 0.75) {
        if (high) { EXPECT_GT(out[j], 30000) << p.inRate << "->" << p.outRate << " at " << j; }
        if (!high) { EXPECT_LT(out[j], -30000) << p.inRate << "->" << p.outRate << " at " << j; }
      }
      clippedHigh = clippedHigh || out[j] == 32767;
      clippedLow = clippedLow || out[j] == -32768;
    }
    EXPECT_TRUE(clippedHigh) << p.inRate << "->" << p.outRate;
    EXPECT_TRUE(clippedLow) << p.inRate << "->" << p.outRate;
  }
}

TEST(PolyphaseResamplerTest, GuardWordMarksTheStateAndProcessAnswersByIt) {
  CPolyphaseResampler r;
  int16_t in[320] = {};
  int16_t out[960] = {};
  EXPECT_EQ(kPolyphaseGuardReleased, r.Guard());
  EXPECT_EQ(-1, r.Process(in, 640, out, 1920));
  EXPECT_EQ(-1, r.Setup(1, 16000, 0));
  EXPECT_EQ(kPolyphaseGuardReleased, r.Guard());
  ASSERT_EQ(0, r.Setup(1, 16000, 48000));
  EXPECT_EQ(0x12345678u, r.Guard());
  EXPECT_EQ(0, r.Process(nullptr, 640, out, 1920));
  EXPECT_EQ(0, r.Process(in, 640, nullptr, 1920));
  int32_t consumed = 0;
  EXPECT_EQ(1920, r.Process(in, 640, out, 1920, &consumed));
  EXPECT_EQ(640, consumed);
  // Room for 300 output bytes takes only the input those need.
  EXPECT_EQ(300, r.Process(in, 640, out, 300, &consumed));
  EXPECT_EQ(r.InputBytesFor(0) + 100, consumed);
  EXPECT_GT(r.SilenceBytes(), 0);
  EXPECT_EQ(0, r.SilenceBytes() % 2);
  r.Release();
  EXPECT_EQ(0xDEADBEEFu, r.Guard());
  EXPECT_EQ(-1, r.Process(in, 640, out, 1920));
}

TEST(ChannelConvertTest, MonoToStereoWritesEachSampleTwice) {
  const int16_t in[3] = {1, -2, 32767};
  int16_t out[6] = {};
  EXPECT_EQ(12, KavoMonoToStereo(in, 6, out));
  const int16_t want[6] = {1, 1, -2, -2, 32767, 32767};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(want[i], out[i]) << i;
  // An odd byte count converts only whole samples.
  EXPECT_EQ(8, KavoMonoToStereo(in, 5, out));
}

TEST(ChannelConvertTest, StereoToMonoAveragesTruncatingTowardZero) {
  const int16_t in[10] = {1000, 1001, -1000, -1001, 32767, 32767, -32768, -32768, 3, -4};
  int16_t out[5] = {};
  EXPECT_EQ(10, KavoStereoToMono(in, 20, out));
  const int16_t want[5] = {1000, -1000, 32767, -32768, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(want[i], out[i]) << i;
}

TEST(ChannelConvertTest, SizeRoutinesAndOnlyTheTwoPairs) {
  const tagChannelRoutines* up = KavoChannelRoutines(1, 2);
  const tagChannelRoutines* down = KavoChannelRoutines(2, 1);
  ASSERT_NE(nullptr, up);
  ASSERT_NE(nullptr, down);
  EXPECT_EQ(3840, up->outBytesFor(1920));
  EXPECT_EQ(4, up->outBytesFor(3));
  EXPECT_EQ(1920, up->inBytesFor(3840));
  EXPECT_EQ(960, down->outBytesFor(1920));
  EXPECT_EQ(0, down->outBytesFor(3));
  EXPECT_EQ(3840, down->inBytesFor(1920));
  EXPECT_EQ(nullptr, KavoChannelRoutines(1, 6));
  EXPECT_EQ(nullptr, KavoChannelRoutines(1, 1));
  EXPECT_EQ(nullptr, KavoChannelRoutines(6, 2));
}

}  // namespace speech_kernel_test
