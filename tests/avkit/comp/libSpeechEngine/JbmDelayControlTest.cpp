#include "avkit/comp/libSpeechEngine/JbmDelayControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace jbm_delay_control_test {

constexpr int32_t kRate = 16000;
constexpr int32_t kPacketMs = 20;
constexpr uint32_t kPacketSamples = kRate / 1000 * kPacketMs;

// Drives a delay manager the way the buffer does: one UpdateCounters per
// 20 ms pull, and the packets that arrived before it.
class Feed {
 public:
  Feed() : dm(jbm::DelayManager(200, &peaks)) {
    dm.SetMinimumDelay(160);
  }
  // `arrivals` packets, then one pull.
  void Pull(int arrivals) {
    for (int i = 0; i < arrivals; ++i) {
      dm.Update(sequence_, timestamp_, kRate);
      ++sequence_;
      timestamp_ += kPacketSamples;
    }
    dm.UpdateCounters(kPacketMs);
  }
  void Skip(int packets) {
    sequence_ = static_cast<uint16_t>(sequence_ + packets);
    timestamp_ += kPacketSamples * static_cast<uint32_t>(packets);
  }
  // A spike: nothing for `frames` pulls, then all of it at once.
  void Spike(int frames) {
    for (int i = 0; i < frames; ++i) Pull(0);
    Pull(frames + 1);
  }
  int32_t Target() const { return dm.TargetLevel() >> 8; }

  jbm::DelayPeakDetector peaks;
  jbm::DelayManager dm;

 private:
  uint16_t sequence_ = 100;
  uint32_t timestamp_ = 5000;
};

TEST(DelayManagerTest, SteadyArrivalsKeepTheTargetAtTheMinimumDelay) {
  Feed f;
  for (int i = 0; i < 500; ++i) {
    f.Pull(1);
    ASSERT_EQ(f.Target(), 160 / kPacketMs) << i;
  }
  EXPECT_EQ(f.dm.base_target_level(), 1);
  EXPECT_EQ(f.dm.least_required_delay_ms(), 20);
  EXPECT_FALSE(f.dm.PeakFound());
  int32_t lower = 0;
  int32_t higher = 0;
  f.dm.BufferLimits(&lower, &higher);
  EXPECT_EQ(lower, 8 * 256 * 3 / 4);
  EXPECT_EQ(higher, 8 * 256);
  // Missing packets are not late ones: every fifth lost changes nothing.
  for (int i = 0; i < 300; ++i) {
    if (i % 5 == 0) {
      f.Skip(1);
      f.Pull(0);
    } else {
      f.Pull(1);
    }
  }
  EXPECT_EQ(f.dm.base_target_level(), 1);
  EXPECT_EQ(f.Target(), 8);
}

TEST(DelayManagerTest, ASingleSpikeDoesNotRaiseTheTargetRepeatedSpikesDo) {
  Feed f;
  for (int i = 0; i < 300; ++i) f.Pull(1);
  f.Spike(15);
  for (int i = 0; i < 100; ++i) {
    f.Pull(1);
    ASSERT_EQ(f.Target(), 8) << i;
    ASSERT_FALSE(f.dm.PeakFound());
  }
  // The same spike every two seconds is a recurring peak.
  for (int k = 0; k < 3; ++k) {
    f.Spike(15);
    for (int i = 0; i < 100; ++i) f.Pull(1);
  }
  EXPECT_TRUE(f.dm.PeakFound());
  EXPECT_GE(f.Target(), 15);
  EXPECT_GE(f.dm.least_required_delay_ms(), 300);
  // The histogram itself still says one packet: the peak raised the target.
  EXPECT_EQ(f.dm.base_target_level(), 1);
  // A cap wins over the peak, and over the minimum.
  f.dm.SetMaximumDelay(200);
  EXPECT_EQ(f.Target(), 10);
  f.dm.SetMinimumDelay(400);
  EXPECT_EQ(f.Target(), 10);
  f.dm.SetMaximumDelay(0);
  EXPECT_EQ(f.Target(), 20);
  // Spikes that stop: after twice the longest spacing the peak is gone.
  f.dm.SetMinimumDelay(0);
  for (int i = 0; i < 1000; ++i) f.Pull(1);
  EXPECT_FALSE(f.dm.PeakFound());
  EXPECT_EQ(f.Target(), 1);
}

TEST(DelayManagerTest, RecurringSpikesOfDifferentHeightsRaiseTheTargetToTheirMedian) {
  Feed f;
  f.dm.SetMinimumDelay(0);
  for (int i = 0; i < 300; ++i) f.Pull(1);
  // Spikes of 10, 20 and 12 packets, two seconds apart: the target covers
  // the typical one, not the highest.
  struct Step {
    int silentPulls;
    int32_t target;  // after the spike and the quiet stretch behind it
  } steps[] = {{9, 1}, {19, 10}, {11, 12}, {23, 12}, {25, 20}};
  for (const Step& s : steps) {
    f.Spike(s.silentPulls);
    for (int i = 0; i < 100; ++i) f.Pull(1);
    EXPECT_EQ(f.Target(), s.target) << "after a spike of " << s.silentPulls + 1;
    EXPECT_EQ(f.dm.least_required_delay_ms(), s.target * kPacketMs);
  }
  EXPECT_TRUE(f.dm.PeakFound());
}

TEST(DelayManagerTest, TheTargetFollowsTheSpreadOfArrivals) {
  Feed f;
  f.dm.SetMinimumDelay(0);
  std::mt19937 rng(3);
  // Arrivals in irregular clumps of 0 to 3 per pull, one per pull on average.
  std::uniform_int_distribution<int> pick(0, 3);
  int owed = 0;
  for (int i = 0; i < 3000; ++i) {
    owed += 1;
    const int now = std::min(pick(rng), owed);
    f.Pull(now);
    owed -= now;
  }
  EXPECT_GE(f.dm.base_target_level(), 2);
  EXPECT_GE(f.Target(), 2);
  // Regular again: the spread is forgotten.
  for (int i = 0; i < 8000; ++i) f.Pull(1);
  EXPECT_EQ(f.dm.base_target_level(), 1);
  // The target never passes three quarters of the capacity.
  jbm::DelayPeakDetector peaks;
  jbm::DelayManager small(8, &peaks);
  small.SetMinimumDelay(1000);
  EXPECT_EQ(small.TargetLevel(), 6 * 256);
}

TEST(DelayManagerTest, ResetForgetsArrivalsAndPeaksAndAPacketLengthRescalesTheTarget) {
  Feed f;
  for (int i = 0; i < 50; ++i) f.Pull(1);
  for (int k = 0; k < 3; ++k) {
    f.Spike(15);
    for (int i = 0; i < 50; ++i) f.Pull(1);
  }
  ASSERT_TRUE(f.dm.PeakFound());
  f.dm.Reset();
  EXPECT_FALSE(f.dm.PeakFound());
  EXPECT_EQ(f.dm.base_target_level(), 1);
  EXPECT_EQ(f.Target(), 8);
  f.dm.SetPacketAudioLength(40);
  EXPECT_EQ(f.dm.PacketAudioLength(), 40);
  EXPECT_EQ(f.Target(), 4);
  EXPECT_EQ(f.dm.Update(1, 2, 0), -1);
}

TEST(BufferLevelFilterTest, StartsAtTheFirstLevelSmoothsAndShowsTimeScalingAtOnce) {
  jbm::BufferLevelFilter filter;
  filter.SetTargetBufferLevel(8);
  filter.Update(6, 0, 320);
  EXPECT_EQ(filter.filtered_current_level(), 6 * 256);
  filter.Update(10, 0, 320);
  // (254 x 1536 + 2 x 2560) / 256
  EXPECT_EQ(filter.filtered_current_level(), (254 * 1536 + 2 * 2560) >> 8);
  const int32_t before = filter.filtered_current_level();
  filter.SetTargetBufferLevel(1);
  filter.Update(before >> 8, 160, 320);
  // Half a packet taken out by time scaling.
  EXPECT_EQ(filter.filtered_current_level(), ((251 * before + 5 * ((before >> 8) << 8)) >> 8) - 128);
  filter.Reset();
  EXPECT_EQ(filter.filtered_current_level(), 0);
  filter.Update(3, 0, 320);
  EXPECT_EQ(filter.filtered_current_level(), 3 * 256);
}

TEST(BufferLevelFilterTest, AMoveBeyondTheArrivalsSpreadIsTakenAtOnce) {
  jbm::BufferLevelFilter filter;
  filter.SetTargetBufferLevel(3);
  filter.Update(12, 0, 320);
  // Within three packets of the smoothed level: jitter, smoothed (252/256).
  filter.Update(9, 0, 320);
  const int32_t smoothed = (252 * 12 * 256 + 4 * 9 * 256) >> 8;
  EXPECT_EQ(filter.filtered_current_level(), smoothed);
  // A spike drains the buffer, then its burst refills it.
  filter.Update(5, 0, 320);
  EXPECT_EQ(filter.filtered_current_level(), 5 * 256);
  filter.Update(2, 0, 320);
  EXPECT_EQ(filter.filtered_current_level(), (252 * 5 * 256 + 4 * 2 * 256) >> 8);
  filter.Update(20, 0, 320);
  EXPECT_EQ(filter.filtered_current_level(), 20 * 256);
}

}  // namespace jbm_delay_control_test
