// A tone through encoder, packets, packet node, jitter node and decoder
// node, on the manual clock, without jitter and under a trace of spikes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "tests/avkit/comp/libSpeechEngine/JitterTraceSupport.h"

namespace jitter_tone_test {

namespace jt = jitter_trace;

// Sends a generated tone through the whole receive chain and judges the PCM that comes out by
// frame loudness and by the delay of each loud burst. Both tests encode, assign arrival times and
// run the chain, then decode the same packets directly, so that the codec's own delay drops out of
// the comparison. SetUp() installs the manual clock first, and RunChain() then advances that same
// clock by 20 ms per pull.
class JitterToneTest : public ::testing::TestWithParam<jt::Codec> {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<plat::ManualClock>();
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
  }
  // Covers one 20 ms frame over all interleaved channels: 320 samples for 16 kHz mono, 1920 for 48
  // kHz stereo. The divisor stays n, so samples past the end count as silence.
  static double FrameRms(const std::vector<int16_t>& s, const jt::Codec& c, size_t frame) {
    const size_t n = static_cast<size_t>(c.rate / 50 * c.channels);
    double e = 0;
    for (size_t i = frame * n; i < (frame + 1) * n && i < s.size(); ++i) e += static_cast<double>(s[i]) * s[i];
    return std::sqrt(e / static_cast<double>(n));
  }
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
};

TEST_P(JitterToneTest, WithoutJitterTheToneFillsEveryFrameAtTheMinimumDelay) {
  const jt::Codec c = GetParam();
  const auto packets = jt::EncodeAndPack(c, 400);
  ASSERT_GE(packets.size(), 370u);
  const auto arrivals = jt::Arrivals(packets, false, 0);
  const jt::Run run = jt::RunChain(c, packets, arrivals, packets.back().sendMs + 40, *clock_);
  EXPECT_EQ(run.framesLost, 0) << c.name;
  EXPECT_EQ(run.underrunPulls, 0) << c.name;
  // The loudness limit of 1000 sits below the tone's quiet part, whose amplitude of 2500 gives an
  // RMS of about 1768; a pull that got nothing adds zeros.
  const size_t frames = run.output.size() / static_cast<size_t>(c.rate / 50 * c.channels);
  // The prefill (and the codec's start) first, then the tone in every frame.
  for (size_t f = 10; f < frames; ++f) ASSERT_GT(FrameRms(run.output, c, f), 1000.0) << c.name << " frame " << f;
  const auto reference = jt::Onsets(jt::DecodeDirectly(c, packets), c);
  const auto delays = jt::AddedDelays(jt::Onsets(run.output, c), reference);
  // The chain plays later than the direct decoding, so the last burst may fall past its end.
  ASSERT_GE(delays.size(), reference.size() - 1) << c.name;
  ASSERT_GE(delays.size(), 10u);
  for (size_t i = 3; i < delays.size(); ++i) EXPECT_NEAR(delays[i], 160.0, 40.0) << c.name << " burst " << i;
}

TEST_P(JitterToneTest, UnderSpikesTheToneKeepsComingWithLessConcealmentThanAFixedBuffer) {
  const jt::Codec c = GetParam();
  const auto packets = jt::EncodeAndPack(c, 1500);
  ASSERT_GE(packets.size(), 1400u);
  const auto arrivals = jt::Arrivals(packets, true, 11);
  int64_t last = 0;
  // Jitter can make an earlier packet arrive last, so the end is taken from the largest arrival
  // time.
  for (int64_t a : arrivals) last = std::max(last, a);
  const jt::Run run = jt::RunChain(c, packets, arrivals, last + 40, *clock_);
  // With a first transit of 50 ms, this playout misses a packet sent at 1000 if it arrives after
  // 1210.
  const int64_t fixed = jt::FixedBufferConcealed(packets, arrivals, 160);
  ASSERT_GT(fixed, 20) << "the trace must hurt a fixed buffer";
  EXPECT_LT(run.concealedFrames, fixed) << c.name;
  const size_t frames = run.output.size() / static_cast<size_t>(c.rate / 50 * c.channels);
  size_t toned = 0;
  for (size_t f = 10; f < frames; ++f) toned += FrameRms(run.output, c, f) > 1000.0;
  EXPECT_GT(static_cast<double>(toned), 0.9 * static_cast<double>(frames - 10)) << c.name;
  const auto reference = jt::Onsets(jt::DecodeDirectly(c, packets), c);
  const auto delays = jt::AddedDelays(jt::Onsets(run.output, c), reference);
  EXPECT_GE(delays.size(), reference.size() * 3 / 4) << c.name;
  for (size_t i = 0; i < delays.size(); ++i) EXPECT_LE(delays[i], 1000.0) << c.name << " burst " << i;
}

INSTANTIATE_TEST_SUITE_P(Codecs, JitterToneTest, ::testing::Values(jt::kSilk16, jt::kEcelt48, jt::kAac48));

}  // namespace jitter_tone_test
