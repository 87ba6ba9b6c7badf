#include "avkit/comp/libSpeechEngine/PcmPlc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace pcm_plc_test {

using Frame = std::vector<int16_t>;

struct RateCase {
  int32_t rate;
  int32_t delay;   // a quarter of the longest pitch
  int32_t period;  // a tone period inside the pitch range whose double is not
};

// Periods of 7/8 of the longest pitch: 105, 210 and 630 samples.
const RateCase kRates[] = {{8000, 30, 105}, {16000, 60, 210}, {48000, 180, 630}};

int32_t FrameLength(int32_t rate) { return rate / 100; }

// Sample n of a tone of exactly `period` samples.
int16_t Tone(int64_t n, int32_t period, double amplitude = 10000.0) {
  return static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * static_cast<double>(n % period) / period)));
}

Frame ToneFrame(int64_t start, int32_t length, int32_t period) {
  Frame f(static_cast<size_t>(length));
  for (int32_t i = 0; i < length; ++i) f[static_cast<size_t>(i)] = Tone(start + i, period);
  return f;
}

// Feeds `frames` good frames of the tone, from stream position `start`.
void FeedTone(PcmPlc* plc, int32_t rate, int32_t period, int32_t frames, int64_t start = 0) {
  const int32_t n = FrameLength(rate);
  for (int32_t k = 0; k < frames; ++k) {
    Frame f = ToneFrame(start + static_cast<int64_t>(k) * n, n, period);
    plc->AddToHistory(f.data(), rate);
  }
}

// |got - want| within `tolerance` for every sample; the first miss is named.
void ExpectNear(const Frame& got, const std::vector<double>& want, double tolerance, const char* what) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_NEAR(want[i], got[i], tolerance) << what << " sample " << i;
  }
}

class PcmPlcRates : public ::testing::TestWithParam<RateCase> {};

// Good frames leave delayed by a quarter of the longest pitch, at every
// rate; a fresh concealer's first samples are the zeros of its history.
TEST_P(PcmPlcRates, GoodFramesLeaveDelayedByAQuarterOfTheLongestPitch) {
  const RateCase c = GetParam();
  const int32_t n = FrameLength(c.rate);
  EXPECT_EQ(c.delay, PcmPlc::DelaySamples(c.rate));
  PcmPlc plc;
  EXPECT_EQ(0, plc.Rate());
  std::vector<int16_t> in;
  std::vector<int16_t> out;
  for (int32_t k = 0; k < 6; ++k) {
    Frame f(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) f[static_cast<size_t>(i)] = static_cast<int16_t>(1 + (k * n + i) % 30000);
    in.insert(in.end(), f.begin(), f.end());
    plc.AddToHistory(f.data(), c.rate);
    out.insert(out.end(), f.begin(), f.end());
  }
  EXPECT_EQ(c.rate, plc.Rate());
  for (size_t i = 0; i < out.size(); ++i) {
    const int16_t want = i < static_cast<size_t>(c.delay) ? 0 : in[i - static_cast<size_t>(c.delay)];
    ASSERT_EQ(want, out[i]) << "sample " << i;
  }
}

// After a steady tone of more than the history's length, a lost frame
// continues the tone's period; the next good frame (silence here) fades
// in from the concealment signal over a quarter of the pitch.
TEST_P(PcmPlcRates, LostFrameContinuesTheToneAndTheNextFrameIsCrossFaded) {
  const RateCase c = GetParam();
  const int32_t n = FrameLength(c.rate);
  const int32_t good = 10;  // 10 frames: more than HISTORYLEN samples at every rate
  PcmPlc plc;
  FeedTone(&plc, c.rate, c.period, good);

  Frame lost(static_cast<size_t>(n), 12345);
  plc.Conceal(lost.data(), c.rate);
  EXPECT_EQ(c.period, plc.Pitch());
  EXPECT_EQ(1, plc.ErasureCount());
  std::vector<double> want(static_cast<size_t>(n));
  const int64_t outStart = static_cast<int64_t>(good) * n - c.delay;  // output is delayed
  for (int32_t i = 0; i < n; ++i) want[static_cast<size_t>(i)] = Tone(outStart + i, c.period);
  ExpectNear(lost, want, 2.0, "concealed");

  Frame next(static_cast<size_t>(n), 0);
  plc.AddToHistory(next.data(), c.rate);
  EXPECT_EQ(0, plc.ErasureCount());
  const int32_t overlap = c.period / 4;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t at = outStart + n + i;  // position in the stream of the tone's continuation
    double expect = 0.0;
    if (i < c.delay) {
      expect = Tone(at, c.period);  // the rest of the concealed frame
    } else if (i - c.delay < overlap) {
      const int32_t j = i - c.delay;
      expect = (1.0 - static_cast<double>(j + 1) / overlap) * Tone(at, c.period);
    }
    want[static_cast<size_t>(i)] = expect;
  }
  ExpectNear(next, want, 2.0, "cross-faded");
}

// Seven lost frames: the first continues the tone at full level, the next
// five fall by 20 % per 10 ms, the seventh is silence; the good frame after
// them fades in over a whole frame from nothing.
TEST_P(PcmPlcRates, LongLossFadesTwentyPercentPerFrameThenGoesSilent) {
  const RateCase c = GetParam();
  const int32_t n = FrameLength(c.rate);
  const int32_t good = 10;
  PcmPlc plc;
  FeedTone(&plc, c.rate, c.period, good);
  const double step = 0.2 / n;
  // Level of sample s (0..n-1) of lost frame t (1..7).
  auto gain = [&](int32_t t, int32_t s) {
    if (t == 1) return 1.0;
    if (t >= 7) return 0.0;
    return 1.0 - (t - 2) * 0.2 - s * step;
  };
  const int64_t outStart = static_cast<int64_t>(good) * n - c.delay;
  for (int32_t t = 1; t <= 7; ++t) {
    Frame f(static_cast<size_t>(n), 777);
    plc.Conceal(f.data(), c.rate);
    std::vector<double> want(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      // Output sample i is the stream's sample outStart + (t-1)n + i: the
      // tail of the lost frame before (or the good history) and then the
      // head of this one.
      const int64_t at = outStart + static_cast<int64_t>(t - 1) * n + i;
      const double level = i < c.delay ? (t == 1 ? 1.0 : gain(t - 1, n - c.delay + i)) : gain(t, i - c.delay);
      want[static_cast<size_t>(i)] = level * Tone(at, c.period);
    }
    ExpectNear(f, want, 3.0, t == 7 ? "silent frame" : "attenuated frame");
    EXPECT_EQ(t, plc.ErasureCount());
  }

  Frame back = ToneFrame(static_cast<int64_t>(good + 7) * n, n, c.period);
  const Frame original = back;
  plc.AddToHistory(back.data(), c.rate);
  for (int32_t i = 0; i < c.delay; ++i) ASSERT_EQ(0, back[static_cast<size_t>(i)]) << i;
  for (int32_t j = 0; j + c.delay < n; ++j) {
    const double want = static_cast<double>(j + 1) / n * original[static_cast<size_t>(j)];
    ASSERT_NEAR(want, back[static_cast<size_t>(j + c.delay)], 2.0) << "fade-in sample " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, PcmPlcRates, ::testing::ValuesIn(kRates),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                           return "Hz" + std::to_string(info.param.rate);
                         });

// After a switch from 16000 to 48000 Hz a loss is concealed from the
// 48000 Hz history alone, which only 48000 Hz frames filled.
TEST(PcmPlcRateSwitchTest, LossAfterSwitchUsesOnlyTheNewRatesHistory) {
  PcmPlc plc;
  FeedTone(&plc, 16000, 210, 12);
  Frame h(160, 0);
  plc.Conceal(h.data(), 16000);
  Frame f(480, 999);
  plc.Conceal(f.data(), 48000);
  EXPECT_EQ(48000, plc.Rate());
  for (size_t i = 0; i < f.size(); ++i) ASSERT_EQ(0, f[i]) << "the empty 48000 Hz history, sample " << i;

  // Back at 16000 Hz: that history is where it was, and its loss run ended
  // with the switch, so a good frame (silence) is taken as it is instead
  // of fading in from the old concealment signal.
  Frame g(160, 0);
  plc.AddToHistory(g.data(), 16000);
  EXPECT_EQ(0, plc.ErasureCount());
  for (int32_t i = 0; i < 60; ++i) {
    ASSERT_NEAR(Tone(13 * 160 - 60 + i, 210), g[static_cast<size_t>(i)], 2.0) << "concealed tail " << i;
  }
  for (int32_t i = 60; i < 160; ++i) ASSERT_EQ(0, g[static_cast<size_t>(i)]) << i;
}

TEST(PcmPlcRateSwitchTest, EachRateConcealsFromItsOwnTone) {
  PcmPlc plc;
  FeedTone(&plc, 48000, 630, 10);
  FeedTone(&plc, 16000, 168, 12);
  Frame f(480, 0);
  plc.Conceal(f.data(), 48000);
  EXPECT_EQ(630, plc.Pitch());
  std::vector<double> want(480);
  for (int32_t i = 0; i < 480; ++i) want[static_cast<size_t>(i)] = Tone(10 * 480 - 180 + i, 630);
  ExpectNear(f, want, 2.0, "48000 Hz continuation");

  Frame h(160, 0);
  plc.Conceal(h.data(), 16000);
  EXPECT_EQ(168, plc.Pitch());
  EXPECT_EQ(1, plc.ErasureCount());  // a fresh run at this rate
  std::vector<double> want16(160);
  for (int32_t i = 0; i < 160; ++i) want16[static_cast<size_t>(i)] = Tone(12 * 160 - 60 + i, 168);
  ExpectNear(h, want16, 2.0, "16000 Hz continuation");
}

// Another rate passes through untouched and leaves the state as it was.
TEST(PcmPlcRateSwitchTest, UnsupportedRatePassesThroughUnchanged) {
  PcmPlc plc;
  FeedTone(&plc, 16000, 210, 3);
  Frame odd(441);
  for (size_t i = 0; i < odd.size(); ++i) odd[i] = static_cast<int16_t>(i * 7 - 1000);
  const Frame copy = odd;
  plc.AddToHistory(odd.data(), 44100);
  EXPECT_EQ(copy, odd);
  plc.Conceal(odd.data(), 44100);
  EXPECT_EQ(copy, odd);
  plc.Conceal(odd.data(), 0);
  EXPECT_EQ(copy, odd);
  EXPECT_EQ(16000, plc.Rate());
  Frame g = ToneFrame(3 * 160, 160, 210);
  plc.AddToHistory(g.data(), 16000);
  for (int32_t i = 0; i < 160; ++i) ASSERT_EQ(Tone(3 * 160 - 60 + i, 210), g[static_cast<size_t>(i)]) << i;
}

}  // namespace pcm_plc_test
