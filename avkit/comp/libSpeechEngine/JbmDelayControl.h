// The delay estimation of the adaptive PCM buffer: how deep the buffer
// should be (DelayManager, helped by DelayPeakDetector) and how deep it is,
// smoothed (BufferLevelFilter). Levels are in packets; the Q8 values carry
// eight fraction bits.
//
// The estimator. Each arriving packet's inter-arrival time is measured on
// the playout clock (the buffer calls UpdateCounters once per pull with the
// time that passed), expressed in packets and corrected for packets missing
// in between (a timestamp jump of k packets expects k packet times). The
// times go into a histogram of 129 bins (0 to 128 packets) that forgets
// slowly (the first packets weigh as a plain mean, later ones with factor
// 0.9993), so the histogram follows the spread of recent arrivals; the base
// target is the smallest level that holds 95 % of them. A single late
// packet moves that quantile little. Spikes (a time at least twice the
// base target and at least three packets) are handed to the peak detector:
// two or more spikes, each within 10 s of the one before and the last no
// more than twice the longest spacing ago, count as a recurring peak, and
// the target is then raised to the median height of the recent spikes: the
// buffer rides out a typical spike, stretches its playout through a higher
// one and conceals only the rest, instead of holding every frame at the
// worst spike's delay. The target is kept between the minimum and maximum
// delays set (the maximum wins) and below three quarters of the buffer's
// packet capacity.
//
// The level filter smooths the buffer level against the jitter of
// arrivals, but a level that moves further from the smoothed one than the
// arrivals' spread (the base target) is a real change, a spike draining the
// buffer or its burst refilling it, and is taken at once, so that the
// buffer stretches while it drains and accelerates as soon as it refills.
#pragma once

#include <cstdint>

namespace jbm {

class DelayPeakDetector {
 public:
  static constexpr int32_t kMaxPeaks = 8;
  static constexpr int32_t kMaxPeakPeriodMs = 10000;

  void Reset();
  // Whether this inter-arrival time (packets) is a spike against the base
  // target (packets); a spike is recorded. Answers PeakFound().
  bool Update(int32_t interArrivalPackets, int32_t baseTargetPackets);
  void IncrementCounter(int32_t ms);
  bool PeakFound() const { return peakFound_; }
  // The median height of the recorded spikes in packets (0 without peak).
  int32_t TypicalPeakHeight() const;

 private:
  struct Peak {
    int32_t periodMs;
    int32_t height;
  };
  void Evaluate();

  Peak peaks_[kMaxPeaks] = {};
  int32_t count_ = 0;
  int32_t sinceLastMs_ = -1;  // -1: no spike seen yet
  bool peakFound_ = false;
};

class DelayManager {
 public:
  static constexpr int32_t kHistogramBins = 129;

  DelayManager(int32_t maxPacketsInBuffer, DelayPeakDetector* peakDetector);

  void SetPacketAudioLength(int32_t ms);
  int32_t PacketAudioLength() const { return packetLenMs_; }
  // One arriving packet (timestamp in samples of `rate`): 0, or -1 for a
  // bad rate.
  int32_t Update(uint16_t sequence, uint32_t timestamp, int32_t rate);
  // Time passed on the playout clock.
  void UpdateCounters(int32_t elapsedMs);
  // The quantile of the arrival histogram (packets), before limits.
  int32_t base_target_level() const { return baseTarget_; }
  // The target in packets, Q8, within the limits.
  int32_t TargetLevel() const { return targetQ8_; }
  // The least delay that covers the arrivals seen: base target (or peak) in ms.
  int32_t least_required_delay_ms() const { return leastRequiredMs_; }
  // The band around the target (Q8 packets) inside which the buffer level
  // calls for no time scaling.
  void BufferLimits(int32_t* lower, int32_t* higher) const;
  bool PeakFound() const { return peaks_ != nullptr && peaks_->PeakFound(); }
  bool SetMinimumDelay(int32_t ms);
  bool SetMaximumDelay(int32_t ms);
  int32_t MinimumDelay() const { return minimumDelayMs_; }
  int32_t MaximumDelay() const { return maximumDelayMs_; }
  void Reset();

 private:
  void UpdateHistogram(int32_t packets);
  int32_t Quantile() const;
  void Retarget();

  int32_t maxPackets_;
  DelayPeakDetector* peaks_;
  int32_t packetLenMs_ = 20;
  double histogram_[kHistogramBins] = {};
  double forget_ = 0.0;
  int32_t arrivals_ = 0;
  int32_t sinceLastMs_ = 0;
  bool first_ = true;
  uint16_t lastSequence_ = 0;
  uint32_t lastTimestamp_ = 0;
  int32_t baseTarget_ = 1;
  int32_t targetQ8_ = 256;
  int32_t leastRequiredMs_ = 20;
  int32_t minimumDelayMs_ = 0;
  int32_t maximumDelayMs_ = 0;
};

class BufferLevelFilter {
 public:
  // The base target (packets): the spread that the smoothing absorbs.
  void SetTargetBufferLevel(int32_t packets);
  // The buffer now holds `packets`; `stretchedSamples` were taken out
  // (positive) or added (negative) by time scaling since the last update,
  // at `packetSamples` samples per packet.
  void Update(int32_t packets, int32_t stretchedSamples, int32_t packetSamples);
  // Q8 packets.
  int32_t filtered_current_level() const { return levelQ8_; }
  void Reset();

 private:
  int32_t coefficient_ = 253;  // of 256
  int32_t spreadPackets_ = 1;  // the target's base level: the arrivals' spread
  int32_t levelQ8_ = 0;
  bool primed_ = false;
};

}  // namespace jbm
