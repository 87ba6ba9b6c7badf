/*
 * Turns packet arrival times into a target depth for the buffer, and smooths the measured depth so
 * the two can be compared. UpdateCounters accumulates playout time; Update closes that interval at
 * an arrival, adds it to the histogram and offers it to the peak detector. Both end in Retarget,
 * where base target, spike height and limits become one Q8 value. The manager borrows the detector
 * by pointer, resets and ticks it along with itself, and also works without one. BufferLevelFilter
 * stands apart: its caller passes the base target first, then the level.
 */
#include "avkit/comp/libSpeechEngine/JbmDelayControl.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace jbm {

namespace delay_detail {
constexpr double kForgetFactor = 0.9993;
constexpr double kQuantile = 0.95;
constexpr int32_t kSpikeFloorPackets = 3;
}  // namespace delay_detail

// ---- DelayPeakDetector ----

void DelayPeakDetector::Reset() {
  count_ = 0;
  sinceLastMs_ = -1;
  peakFound_ = false;
}

bool DelayPeakDetector::Update(int32_t interArrivalPackets, int32_t baseTargetPackets) {
  // With a base target of 4 a spike needs 8 packets; with 1 the floor of 3 decides.
  const bool spike = interArrivalPackets >= delay_detail::kSpikeFloorPackets &&
                     interArrivalPackets >= 2 * std::max(baseTargetPackets, 1);
  if (spike) {
    if (sinceLastMs_ < 0 || sinceLastMs_ > kMaxPeakPeriodMs) {
      // The first spike, or one too long after the last: a new series.
      count_ = 1;
      peaks_[0] = Peak{0, interArrivalPackets};
    } else {
      if (count_ == kMaxPeaks) {
        std::copy(peaks_ + 1, peaks_ + kMaxPeaks, peaks_);
        --count_;
      }
      peaks_[count_++] = Peak{sinceLastMs_, interArrivalPackets};
    }
    sinceLastMs_ = 0;
  }
  Evaluate();
  return peakFound_;
}

void DelayPeakDetector::IncrementCounter(int32_t ms) {
  if (sinceLastMs_ < 0 || ms <= 0) return;
  // A spacing is at most 10 s, so no peak can outlive 20 s; past that the series is dropped and
  // the next spike starts a new one.
  sinceLastMs_ = std::min(sinceLastMs_ + ms, 4 * kMaxPeakPeriodMs);
  if (sinceLastMs_ > 2 * kMaxPeakPeriodMs) {
    Reset();
    return;
  }
  Evaluate();
}

void DelayPeakDetector::Evaluate() {
  if (count_ < 2) {
    peakFound_ = false;
    return;
  }
  int32_t longest = 0;
  // The first entry of a series has no spacing.
  for (int32_t i = 1; i < count_; ++i) longest = std::max(longest, peaks_[i].periodMs);
  // Spacings of 3000 and 5000 ms keep the peak alive until 10000 ms after the last spike.
  peakFound_ = sinceLastMs_ <= 2 * longest;
}

int32_t DelayPeakDetector::TypicalPeakHeight() const {
  if (!peakFound_) return 0;
  int32_t heights[kMaxPeaks];
  for (int32_t i = 0; i < count_; ++i) heights[i] = peaks_[i].height;
  // The median; of an even count the lower of the middle two.
  int32_t* middle = heights + (count_ - 1) / 2;
  // Sorting works on the copy because peaks_ must stay in arrival order. Heights 5, 9, 7, 12 give
  // index 1, hence 7.
  std::nth_element(heights, middle, heights + count_);
  return *middle;
}

// ---- DelayManager ----

DelayManager::DelayManager(int32_t maxPacketsInBuffer, DelayPeakDetector* peakDetector)
    : maxPackets_(std::max(maxPacketsInBuffer, 1)), peaks_(peakDetector) {
  Reset();
}

void DelayManager::SetPacketAudioLength(int32_t ms) {
  // The length is a divisor in Update, Retarget and BufferLimits, so it must stay positive.
  if (ms <= 0) return;
  packetLenMs_ = ms;
  Retarget();
}

// Packet length and the delay limits survive a reset; Retarget applies them to the fresh base
// target.
void DelayManager::Reset() {
  std::fill(std::begin(histogram_), std::end(histogram_), 0.0);
  arrivals_ = 0;
  sinceLastMs_ = 0;
  first_ = true;
  baseTarget_ = 1;
  if (peaks_ != nullptr) peaks_->Reset();
  Retarget();
}

int32_t DelayManager::Update(uint16_t sequence, uint32_t timestamp, int32_t rate) {
  if (rate <= 0) return -1;
  const int32_t packetSamples = std::max(packetLenMs_ * rate / 1000, 1);
  if (first_) {
    first_ = false;
    lastSequence_ = sequence;
    lastTimestamp_ = timestamp;
    sinceLastMs_ = 0;
    return 0;
  }
  // The unsigned difference survives timestamp wrap: from 0xFFFFFF00 to 0x40 is 320. A late packet
  // comes out negative and leaves sinceLastMs_ running, so the next packet in order is still timed
  // from the last accepted one.
  const auto stepSamples = static_cast<int32_t>(timestamp - lastTimestamp_);
  // Reordered or repeated: it says nothing about the spread of arrivals.
  if (stepSamples <= 0) return 0;
  const int32_t expected = std::max(stepSamples / packetSamples, 1);
  // At 320 samples per 20 ms packet, a step of 960 expects 3 packets; after 60 ms the result is 3
  // - 2 = 1, as if nothing were late.
  int32_t packets = sinceLastMs_ / packetLenMs_ - (expected - 1);
  packets = std::clamp(packets, 0, kHistogramBins - 1);
  // The spike test needs the target from before this arrival, or the spike would raise its own
  // threshold.
  const int32_t before = baseTarget_;
  UpdateHistogram(packets);
  if (peaks_ != nullptr) peaks_->Update(packets, before);
  lastSequence_ = sequence;
  lastTimestamp_ = timestamp;
  sinceLastMs_ = 0;
  Retarget();
  return 0;
}

void DelayManager::UpdateCounters(int32_t elapsedMs) {
  if (elapsedMs <= 0) return;
  sinceLastMs_ = std::min(sinceLastMs_ + elapsedMs, 1 << 24);
  if (peaks_ != nullptr) peaks_->IncrementCounter(elapsedMs);
  Retarget();
}

void DelayManager::UpdateHistogram(int32_t packets) {
  ++arrivals_;
  // A plain mean over the first packets, then a slow forgetting.
  const double f = std::min(delay_detail::kForgetFactor, 1.0 - 1.0 / arrivals_);
  for (double& h : histogram_) h *= f;
  histogram_[packets] += 1.0 - f;
  baseTarget_ = std::max(Quantile(), 1);
}

int32_t DelayManager::Quantile() const {
  double sum = 0.0;
  for (int32_t i = 0; i < kHistogramBins; ++i) {
    sum += histogram_[i];
    if (sum >= delay_detail::kQuantile) return i;
  }
  return arrivals_ > 0 ? kHistogramBins - 1 : 1;
}

void DelayManager::Retarget() {
  int32_t target = baseTarget_;
  if (peaks_ != nullptr && peaks_->PeakFound()) target = std::max(target, peaks_->TypicalPeakHeight());
  // Taken before the limits, so it reports what arrivals need even when the target is capped.
  leastRequiredMs_ = target * packetLenMs_;
  int32_t q8 = target << 8;
  if (minimumDelayMs_ > 0) q8 = std::max(q8, (minimumDelayMs_ << 8) / packetLenMs_);
  if (maximumDelayMs_ > 0) q8 = std::min(q8, (maximumDelayMs_ << 8) / packetLenMs_);
  q8 = std::min(q8, (3 * maxPackets_ << 8) / 4);
  // The one-packet floor comes last and beats even the maximum delay. At 20 ms packets, target 5
  // is 1280; a 60 ms maximum lowers it to 768.
  targetQ8_ = std::max(q8, 256);
}

void DelayManager::BufferLimits(int32_t* lower, int32_t* higher) const {
  // A target of 1280 gives the band 960 to 1280; a target of 256 gives 192 to 448, since the
  // window then decides.
  const int32_t low = targetQ8_ * 3 / 4;
  // At least 20 ms between the two.
  const int32_t window = (20 << 8) / packetLenMs_;
  if (lower != nullptr) *lower = low;
  if (higher != nullptr) *higher = std::max(targetQ8_, low + window);
}

bool DelayManager::SetMinimumDelay(int32_t ms) {
  if (ms < 0) return false;
  minimumDelayMs_ = ms;
  Retarget();
  return true;
}

bool DelayManager::SetMaximumDelay(int32_t ms) {
  if (ms < 0) return false;
  maximumDelayMs_ = ms;
  Retarget();
  return true;
}

// ---- BufferLevelFilter ----

void BufferLevelFilter::SetTargetBufferLevel(int32_t packets) {
  spreadPackets_ = std::max(packets, 1);
  // Deeper buffers are smoothed more.
  coefficient_ = packets <= 1 ? 251 : packets <= 3 ? 252 : packets <= 7 ? 253 : 254;
}

void BufferLevelFilter::Update(int32_t packets, int32_t stretchedSamples, int32_t packetSamples) {
  const int32_t sample = std::max(packets, 0) << 8;
  // With spread 1 and coefficient 251, a level of 1024 and a sample of 1280 differ by exactly 256,
  // so they are averaged to 1029; a sample of 1536 would be taken whole.
  if (!primed_ || std::abs(sample - levelQ8_) > (spreadPackets_ << 8)) {
    // First, or a move beyond the arrivals' spread: a delay spike draining
    // the buffer or its burst refilling it, taken at once.
    levelQ8_ = sample;
    primed_ = true;
  } else {
    levelQ8_ = static_cast<int32_t>((static_cast<int64_t>(coefficient_) * levelQ8_ +
                                     static_cast<int64_t>(256 - coefficient_) * sample) >> 8);
  }
  // Time scaling shows at once, not through the slow average.
  if (packetSamples > 0 && stretchedSamples != 0) {
    // Taking out 160 samples at 320 per packet lowers the level by 128, half a packet.
    levelQ8_ = std::max(0, levelQ8_ - static_cast<int32_t>((static_cast<int64_t>(stretchedSamples) << 8) / packetSamples));
  }
}

void BufferLevelFilter::Reset() {
  levelQ8_ = 0;
  primed_ = false;
  coefficient_ = 253;
  spreadPackets_ = 1;
}

}  // namespace jbm
