/*
 * Feeds 20 ms frames to a TimeScaleState and checks how many samples come back and what they hold.
 * The order is Configure, SetSpeed, then Process once a frame; Process returns the samples
 * written, counted over all channels. Speeds below 100 shorten the signal and speeds above 100
 * lengthen it. The first frame after Configure passes unchanged, so tests that look for cuts skip
 * it or run it as a warm-up. Drift, the frame count and the output history carry over between
 * calls, and several tests read them directly.
 */
#include "avkit/comp/libSpeechEngine/TimeScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace time_scale_test {

std::unique_ptr<TimeScaleState> Make(int32_t rate, int32_t channels) {
  auto s = std::make_unique<TimeScaleState>();
  // A non-fatal check, because gtest's ASSERT macros return without a value and cannot be used in
  // a function that returns one.
  EXPECT_TRUE(s->Configure(rate, channels));
  return s;
}

// The start position counts samples of one channel, also for stereo. Passing frame index x rate /
// 50 keeps the sine continuous from one frame to the next.
std::vector<int16_t> ToneFrame(double hz, int32_t rate, int32_t channels, int64_t start) {
  const int32_t n = rate / 50;
  std::vector<int16_t> f(static_cast<size_t>(n * channels));
  for (int32_t i = 0; i < n; ++i) {
    const auto v = static_cast<int16_t>(9000 * std::sin(2 * M_PI * hz * static_cast<double>(start + i) / rate));
    for (int32_t c = 0; c < channels; ++c) f[static_cast<size_t>(i * channels + c)] = v;
  }
  return f;
}

// Frequency of the first channel from its upward zero crossings.
double Frequency(const std::vector<int16_t>& s, int32_t rate, int32_t channels) {
  int crossings = 0;
  size_t first = 0;
  size_t last = 0;
  for (size_t i = static_cast<size_t>(channels); i < s.size(); i += static_cast<size_t>(channels)) {
    if (s[i - static_cast<size_t>(channels)] < 0 && s[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  // Fewer than two crossings enclose no full period, and the division below would be by zero.
  if (crossings < 2) return 0.0;
  // Crossings enclose one period fewer than their number: 201 of them spread over one second give
  // 200 Hz. Indices are interleaved, hence the division by channels.
  return (crossings - 1) / (static_cast<double>(last - first) / channels / rate);
}

TEST(TimeScaleTest, ConfigureSetsTheFigures) {
  struct Case {
    int32_t rate, channels;
    int n, L, lagMin, lagSpan, d0, d1;
    float base;
    int limit;
  };
  // Frame, block and lags count interleaved samples, so 48 kHz stereo has 960 x 2 = 1920 in a
  // frame. The smallest lag is 2.5 ms in every row: 40 at 16 kHz mono, 240 at 48 kHz stereo.
  const Case cases[] = {
      {16000, 1, 320, 160, 40, 200, 2, 1, 1.0f, 4},
      {48000, 2, 1920, 960, 240, 1200, 6, 3, 0.0f, 0},
      {32000, 1, 640, 320, 80, 400, 4, 2, 1.0f, 4},
      {8000, 1, 160, 80, 20, 100, 1, 1, 1.0f, 4},
  };
  for (const Case& c : cases) {
    auto s = Make(c.rate, c.channels);
    EXPECT_EQ(s->frame, c.n);
    EXPECT_EQ(s->block, c.L);
    EXPECT_EQ(s->lagMinimum, c.lagMin);
    EXPECT_EQ(s->lagSpan, c.lagSpan);
    EXPECT_EQ(s->decimation[0], c.d0);
    EXPECT_EQ(s->decimation[1], c.d1);
    EXPECT_EQ(s->acceptanceBase, c.base);
    EXPECT_EQ(s->rejectLimit, c.limit);
    EXPECT_EQ(s->speed, 100);
    // 10 ms of one channel. The window climbs from 0 to 1 across it, and index N itself is read,
    // so it needs N + 1 entries.
    const int N = c.rate / 100;
    EXPECT_FLOAT_EQ(s->window[0], 0.0f);
    EXPECT_NEAR(s->window[N / 2], 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(s->window[N], 1.0f);
  }
  TimeScaleState s;
  EXPECT_FALSE(s.Configure(999, 1));
  EXPECT_FALSE(s.Configure(48001, 1));
}

TEST(TimeScaleTest, TheFirstFrameAfterConfigurationPassesUnchanged) {
  for (int32_t speed : {50, 150}) {
    auto s = Make(16000, 1);
    s->SetSpeed(speed);
    const auto x = ToneFrame(200, 16000, 1, 0);
    // Twice the frame, because a lengthened frame returns more samples than went in.
    std::vector<int16_t> y(x.size() * 2);
    ASSERT_EQ(s->Process(x.data(), y.data()), 320);
    EXPECT_EQ(std::vector<int16_t>(y.begin(), y.begin() + 320), x);
  }
}

TEST(TimeScaleTest, ASilentFrameAtHalfSpeedLosesTheLongestLagLessOneSample) {
  auto s = Make(16000, 1);
  s->SetSpeed(50);
  const std::vector<int16_t> silent(320, 0);
  std::vector<int16_t> y(640);
  ASSERT_EQ(s->Process(silent.data(), y.data()), 320);  // warm-up
  // 159 is the 10 ms lag of 160 samples less one, which leaves 161.
  EXPECT_EQ(s->Process(silent.data(), y.data()), 320 - 159);
  // Expanding silence repeats 15 ms less one sample.
  s->SetSpeed(150);
  // 15 ms is 240 samples, so 239 are added and 559 come back, still within the 640 of the buffer.
  EXPECT_EQ(s->Process(silent.data(), y.data()), 320 + 239);
}

TEST(TimeScaleTest, StereoIsCutAtOneEvenLagForBothChannels) {
  auto s = Make(48000, 2);
  s->SetSpeed(50);
  std::vector<int16_t> y(3840);
  int64_t at = 0;
  for (int f = 0; f < 6; ++f, at += 960) {
    const auto x = ToneFrame(230, 48000, 2, at);
    const int32_t m = s->Process(x.data(), y.data());
    // An odd count would split a left and right pair and swap the channels from there on.
    EXPECT_EQ(m % 2, 0);
    if (f > 0) {
      EXPECT_LT(m, 1920);
    }
    // Both channels get the same tone, so cutting them at different lags would show up as unequal
    // samples within a pair.
    for (int32_t i = 0; i < m; i += 2) ASSERT_EQ(y[static_cast<size_t>(i)], y[static_cast<size_t>(i) + 1]) << i;
  }
}

// Loud noise correlates poorly with itself: at 16 kHz the acceptance rule
// refuses those cuts, at 48 kHz (threshold 0, no memory) every one is made.
TEST(TimeScaleTest, AtFortyEightKilohertzEverySearchedCutIsAccepted) {
  // A fixed seed, so that each run judges the same noise.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> noise(-12000, 12000);
  for (int32_t rate : {48000, 16000}) {
    auto s = Make(rate, 1);
    s->SetSpeed(50);
    const int32_t n = rate / 50;
    std::vector<int16_t> x(static_cast<size_t>(n));
    std::vector<int16_t> y(static_cast<size_t>(2 * n));
    int cut = 0;
    constexpr int kFrames = 20;
    for (int f = 0; f < kFrames + 1; ++f) {
      for (auto& v : x) v = static_cast<int16_t>(noise(rng));
      const int32_t m = s->Process(x.data(), y.data());
      // Frame 0 is the warm-up and cannot be cut; the loop runs one frame more than kFrames to
      // make up for it.
      if (f > 0 && m < n) ++cut;
    }
    if (rate == 48000) {
      EXPECT_EQ(cut, kFrames);
    } else {
      EXPECT_LT(cut, kFrames / 2);
    }
  }
}

TEST(TimeScaleTest, AToneKeepsItsFrequencyWhileItsLengthChanges) {
  struct Case {
    int32_t rate, channels, speed;
  };
  for (const Case& c : {Case{16000, 1, 50}, Case{16000, 1, 150}, Case{48000, 2, 50}, Case{48000, 2, 150},
                        Case{8000, 1, 50}}) {
    auto s = Make(c.rate, c.channels);
    s->SetSpeed(c.speed);
    const int32_t n = c.rate / 50;
    std::vector<int16_t> out;
    std::vector<int16_t> y(static_cast<size_t>(4 * n * c.channels));
    constexpr int kFrames = 50;
    for (int f = 0; f < kFrames; ++f) {
      const auto x = ToneFrame(200, c.rate, c.channels, static_cast<int64_t>(f) * n);
      const int32_t m = s->Process(x.data(), y.data());
      out.insert(out.end(), y.begin(), y.begin() + m);
    }
    const double in = static_cast<double>(kFrames) * n * c.channels;
    const double ratio = static_cast<double>(out.size()) / in;
    // The length bounds are loose on purpose: speed 50 has to remove over 8 percent here, not
    // half, since the lags taken depend on the signal.
    if (c.speed < 100) {
      EXPECT_LT(ratio, 0.92) << c.rate << " " << c.speed;
    } else {
      EXPECT_GT(ratio, 1.08) << c.rate << " " << c.speed;
    }
    // A 200 Hz period is 80 samples at 16 kHz. Joins that did not keep the wave in step would move
    // the crossings and push the result outside the 4 Hz allowed.
    EXPECT_NEAR(Frequency(out, c.rate, c.channels), 200.0, 4.0) << c.rate << " " << c.speed;
  }
}

TEST(TimeScaleTest, ASpeedChangeClearsTheDriftAndOutOfRangeSpeedsAreIgnored) {
  auto s = Make(16000, 1);
  s->SetSpeed(50);
  std::vector<int16_t> y(640);
  const std::vector<int16_t> silent(320, 0);
  for (int i = 0; i < 4; ++i) s->Process(silent.data(), y.data());
  // Drift is negative after shortening and, as checked further down, positive after lengthening.
  EXPECT_LT(s->drift, 0);
  // The warm-up frame counts too, although it passed unchanged.
  EXPECT_EQ(s->framesAtSpeed, 4u);
  // 151 and 49 lie just outside the 50 to 150 used here. A refused speed must leave the speed and
  // the drift as they were.
  s->SetSpeed(151);
  s->SetSpeed(49);
  EXPECT_EQ(s->speed, 50);
  EXPECT_LT(s->drift, 0);
  s->SetSpeed(150);
  EXPECT_EQ(s->drift, 0);
  EXPECT_EQ(s->framesAtSpeed, 0u);
  s->Process(silent.data(), y.data());
  EXPECT_GT(s->drift, 0);
  s->SetSpeed(50);
  EXPECT_EQ(s->drift, 0);
  // At speed 100 frames pass through and the history still fills.
  s->SetSpeed(100);
  const auto x = ToneFrame(300, 16000, 1, 0);
  EXPECT_EQ(s->Process(x.data(), y.data()), 320);
  EXPECT_EQ(std::vector<int16_t>(y.begin(), y.begin() + 320), x);
}

// The history is read as the newest output; a full one moves down while
// frames keep coming. Through many moves, at frame sizes that divide its
// room and ones that do not, and with frames lengthened and shortened, it
// must end with exactly the samples last written, and never overflow.
TEST(TimeScaleTest, TheHistoryEndsWithTheNewestOutputThroughManyMoves) {
  struct Case {
    int32_t rate, channels, speed;
  };
  for (const Case& c : {Case{8000, 1, 150}, Case{48000, 2, 150}, Case{44100, 1, 50}, Case{16000, 1, 100}}) {
    auto s = Make(c.rate, c.channels);
    s->SetSpeed(c.speed);
    // Interleaved samples this time, unlike in the tests above, so the tone's start position below
    // divides by the channels again.
    const int32_t n = c.rate / 50 * c.channels;
    std::vector<int16_t> y(static_cast<size_t>(2 * n));
    std::vector<int16_t> written;
    constexpr int kFrames = 400;
    for (int f = 0; f < kFrames; ++f) {
      // The tone steps through 170, 210 and 250 Hz, so a history left one frame behind would not
      // match the newest output.
      const auto x = ToneFrame(170 + 40 * (f % 3), c.rate, c.channels, static_cast<int64_t>(f) * (n / c.channels));
      const int32_t m = s->Process(x.data(), y.data());
      written.insert(written.end(), y.begin(), y.begin() + m);
      // Checked before the history is read, since a longer length would take the comparison below
      // past the array.
      ASSERT_LE(s->historyLength, TimeScaleState::kHistorySamples) << c.rate << " frame " << f;
      // The history must keep at least one frame, or everything written so far if that is less.
      ASSERT_GE(static_cast<size_t>(s->historyLength), std::min<size_t>(written.size(), static_cast<size_t>(n)))
          << c.rate << " frame " << f;
      const size_t len = s->historyLength;
      ASSERT_TRUE(std::equal(s->history, s->history + len, written.end() - static_cast<std::ptrdiff_t>(len)))
          << c.rate << " speed " << c.speed << " frame " << f;
    }
    // Over four times the history's room has been written, so the loop cannot have passed without
    // the history being moved.
    EXPECT_GT(written.size(), 4u * TimeScaleState::kHistorySamples) << c.rate;
  }
}

}  // namespace time_scale_test
