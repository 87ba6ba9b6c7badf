/*
 * Turns arriving packets into loss, jitter, group and bit rate figures. OnRegularPacket marks
 * packets in two received maps; once the stream is far enough into the second, CloseFirstHalf
 * works out the loss of the first, reports it to the sink and shifts the maps by one half. OnGroup
 * gathers the Reed-Solomon figures, which the next loss report carries and of which R3 can stand
 * in for a missing loss rate. OnBitRate keeps its own sliding byte sum but raises its samples by
 * the current loss rate.
 */
#include "avkit/comp/libKAVO/CFECDecStat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"

namespace fec_dec_stat {

constexpr int64_t kJitterLimit = 10010000;  // 100 ns units: just above 1 s
constexpr int32_t kJitterCeilingMs = 1000;

// The signed result survives the 16-bit wrap: from 65535 to 2 is 3, and from 2 to 65535 is -3.
int16_t Distance(uint16_t to, uint16_t from) { return static_cast<int16_t>(static_cast<uint16_t>(to - from)); }

// The share of lost sources of a group, in percent of its packets.
int32_t LostShare(int32_t n, int32_t m, int32_t p) { return p >= n || n + m <= 0 ? 0 : (n - p) * 100 / (n + m); }

}  // namespace fec_dec_stat

// Lays the window out for the default 20 ms interval, whose half is exactly kHalfPackets. Group
// figures and bit rate state survive. Clearing lastSequence_ and setting firstPacket_ keeps the
// next packet from being measured against one before the restart.
void CFECDecStat::RestartAt(uint16_t sequence) {
  start_ = sequence;
  interval_ = kDefaultInterval;
  middle_ = static_cast<uint16_t>(start_ + kHalfPackets);
  end_ = static_cast<uint16_t>(start_ + 2 * kHalfPackets);
  std::memset(firstHalf_, 0, sizeof(firstHalf_));
  std::memset(secondHalf_, 0, sizeof(secondHalf_));
  seen_ = 0;
  firstCount_ = 0;
  secondCount_ = 0;
  jitter_ = 0;
  loss_ = 0;
  burst_ = 100;
  runningSum_ = 0;
  highLossWindows_ = 0;
  firstPacket_ = true;
  lastSequence_ = 0;
  nextReport_ = static_cast<uint16_t>(start_ + kHalfPackets);
}

int32_t CFECDecStat::HalfLength() const {
  // A peer's time stamps choose the interval: the half never leaves the
  // received maps.
  const int32_t ms = std::max(1, interval_ / 10000);
  // 20 ms gives 75 packets, 60 ms gives 25; at 10 ms the 150 is cut to 75, so the window spans
  // less time.
  return std::clamp(kWindowMs / ms, 1, kHalfPackets);
}

void CFECDecStat::MoveWindow() {
  const int32_t half = HalfLength();
  start_ = middle_;
  middle_ = static_cast<uint16_t>(start_ + half);
  end_ = static_cast<uint16_t>(start_ + 2 * half);
}

void CFECDecStat::ResetGroups() {
  solvable_ = 0;
  evaluated_ = 0;
  heavy_ = 0;
  lastHeavyStart_ = -1;
  refresh_ = 0;
  sideSum_ = 0;
  sideCount_ = 0;
  sideUnsolved_ = 0;
  paritiesUsed_ = 0;
  paritySum_ = 0;
  parityCount_ = 0;
  lossSum_ = 0;
  lossCount_ = 0;
  r1_ = 0;
  r2_ = 0;
  r3_ = 0;
  heavyTotal_ = 0;
  evaluatedTotal_ = 0;
}

void CFECDecStat::OnRegularPacket(const CDatBuf& block, const QTPacketInfo& header) {
  const uint16_t sequence = header.sequence;
  const uint8_t on = switch_.load();
  if (on != previousSwitch_) {
    previousSwitch_ = on;
    RestartAt(sequence);
  }
  if (on == 0) return;

  const auto packetTime = static_cast<int64_t>(CQTPacket::TicksToTime(header.timestamp, header.rateIndex));
  // The interval is measured only between direct neighbours, because a gap would span several
  // intervals. A lastSequence_ of 0 means no predecessor.
  if (lastSequence_ != 0 && static_cast<uint16_t>(lastSequence_ + 1) == sequence) {
    int64_t interval = packetTime - lastTime_;
    if (interval < 1 || interval > INT32_MAX) interval = kDefaultInterval;
    if (interval != interval_) {
      interval_ = static_cast<int32_t>(interval);
      intervalChanged_ = true;
      // The halves' maps were laid out for the old interval.
      firstCount_ = 0;
      secondCount_ = 0;
      std::memset(firstHalf_, 0, sizeof(firstHalf_));
      std::memset(secondHalf_, 0, sizeof(secondHalf_));
      MoveWindow();
    }
  }
  lastTime_ = packetTime;
  if (restartRequest_) {
    restartRequest_ = false;
    RestartAt(sequence);
  }

  if (fec_dec_stat::Distance(sequence, nextReport_) >= 0) {
    const int32_t half = HalfLength();
    if (sink_ != nullptr) sink_->OnWindowNotice(FECWindowNotice{nextReport_, (nextReport_ + half) & 0xFFFF, interval_});
    nextReport_ = static_cast<uint16_t>(nextReport_ + half);
  }

  // With halves starting at 0 and 75 the limit is 75 + 37 = 112, so packet 113 closes the first
  // half. Until then late packets can still fill its gaps.
  const auto halfway = static_cast<uint16_t>(middle_ + static_cast<uint16_t>(end_ - middle_) / 2);
  if (fec_dec_stat::Distance(sequence, halfway) > 0 || secondCount_ >= HalfLength()) {
    CloseFirstHalf(block, header, sequence);
  }

  ++seen_;
  // Computed after the close, which may have moved the window. A sequence before start_ wraps to a
  // large distance and lands in neither half.
  const auto inFirst = static_cast<uint16_t>(sequence - start_);
  const auto inSecond = static_cast<uint16_t>(sequence - middle_);
  if (inFirst < static_cast<uint16_t>(middle_ - start_) && inFirst < kHalfPackets) {
    if (firstHalf_[inFirst] == 0) ++firstCount_;
    firstHalf_[inFirst] = 1;
  } else if (inSecond < static_cast<uint16_t>(end_ - middle_) && inSecond < kHalfPackets) {
    if (secondHalf_[inSecond] == 0) ++secondCount_;
    secondHalf_[inSecond] = 1;
  }

  int64_t deviation = 0;
  if (firstPacket_) {
    firstPacket_ = false;
  } else {
    // Compares the real arrival gap with the expected one. Two sequences on at 20 ms expects
    // 400000; a gap of 450000 deviates by 5 ms and moves a jitter of 0 to 5 / 4 = 1.
    deviation = block.arrivalTime - lastArrival_ -
                static_cast<int64_t>(fec_dec_stat::Distance(sequence, static_cast<uint16_t>(lastSequence_))) * interval_;
  }
  const int64_t magnitude = std::llabs(deviation);
  if (magnitude < fec_dec_stat::kJitterLimit) {
    jitter_ += (static_cast<int32_t>(magnitude / 10000) - jitter_) / 4;
  } else {
    jitter_ -= jitter_ / 4;
  }
  if (jitter_ > fec_dec_stat::kJitterCeilingMs) jitter_ = 0;
  lastArrival_ = block.arrivalTime;
  lastSequence_ = sequence;
}

// The order matters: the report is filled before jitter_ is cleared and before RestartAt can wipe
// loss_ and burst_.
void CFECDecStat::CloseFirstHalf(const CDatBuf& block, const QTPacketInfo& header, uint16_t sequence) {
  const int32_t length = static_cast<uint16_t>(middle_ - start_);
  const int32_t received = firstCount_;
  const int32_t lost = std::max(0, length - received);
  if (seen_ == 0) {
    loss_ = 0;
  } else if (length > 0 && length >= received) {
    // An interval change emptied the maps in mid-window, so counting would show losses that never
    // happened. The last measured rate is used instead, or R3 when that is 0.
    if (intervalChanged_) {
      loss_ = previousLoss_;
      KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][CFECDec] Use old loss Rate %d.\n", loss_);
      if (loss_ == 0 && r3_ > 0) {
        loss_ = r3_;
        KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][CFECDec] Use RS calculated loss Rate %d.\n", loss_);
      }
    } else {
      loss_ = lost * 10000 / length;
      previousLoss_ = loss_;
    }
    intervalChanged_ = false;
  }
  runningSum_ = static_cast<uint8_t>(runningSum_ + loss_ / 4);

  int32_t bursts = 0;
  for (int32_t i = 1; i < length && i < kHalfPackets; ++i) {
    // A burst counts where a received packet follows a lost one, so losses running to the end of
    // the half raise `lost` but not `bursts`. 6 lost in 2 bursts gives 300.
    if (firstHalf_[i] != 0 && firstHalf_[i - 1] == 0) ++bursts;
  }
  burst_ = length > 0 && bursts > 0 && lost > 0 && bursts < lost ? std::max(100, lost * 100 / bursts) : 100;

  FECLossReport report{};
  if ((block.flags & KAVO_BUF_SOURCE_ID_VALID) != 0) {
    report.keyLow = block.sourceIdLow;
    report.keyHigh = block.sourceIdHigh;
  } else {
    report.keyLow = header.senderId;
    report.keyHigh = 0;
  }
  report.jitterMs = jitter_;
  report.durationMs = length * (interval_ / 10000);
  report.runningSum = runningSum_;
  report.lossRate = loss_;
  report.burst = burst_;
  report.r1 = r1_;
  report.r2 = r2_;
  report.r3 = r3_;
  report.heavyTotal = heavyTotal_;
  report.evaluatedTotal = evaluatedTotal_;

  std::memcpy(firstHalf_, secondHalf_, sizeof(firstHalf_));
  firstCount_ = secondCount_;
  seen_ = secondCount_;
  std::memset(secondHalf_, 0, sizeof(secondHalf_));
  secondCount_ = 0;
  jitter_ = 0;

  bool restarted = false;
  if (loss_ >= kHighLoss) {
    if (++highLossWindows_ > 2) {
      RestartAt(sequence);
      restarted = true;
    }
  } else {
    highLossWindows_ = 0;
  }

  // The report carries the closed window's figures; after a restart the
  // window stays where it restarted.
  if (sink_ != nullptr) sink_->OnLossReport(report);
  if (!restarted) MoveWindow();
  if (sink_ != nullptr) sink_->OnWindowNotice(FECWindowNotice{start_, middle_, interval_});
}

void CFECDecStat::OnGroup(int32_t n, int32_t m, int32_t p, int32_t q, bool solvable, bool lastParityStored,
                          uint16_t start) {
  if (p == n) ++evaluated_;
  if (p == n || q < m) {
    if (lastParityStored || (solvable && p < n)) ++evaluated_;
    // Several parity packets can describe one group, so lastHeavyStart_ keeps it from counting as
    // heavy again. With n = 10, p = 4 is heavy and p = 5 is not.
    if (start != lastHeavyStart_ && p > 0 && n / 2 < n - p) {
      lastHeavyStart_ = start;
      ++evaluated_;
      ++heavy_;
    }
  } else {
    ++evaluated_;
    sideSum_ += fec_dec_stat::LostShare(n, m, p);
    ++sideCount_;
    if (!solvable && ++sideUnsolved_ % 10 == 0) {
      sideSum_ = 0;
      sideCount_ = 0;
    }
  }
  if (!solvable) return;

  ++solvable_;
  ++refresh_;
  // R1 and the running totals change only on every tenth solvable call. 10 solvable of 12
  // evaluated gives 8333.
  if (solvable_ % 10 == 0 && evaluated_ > 0) {
    r1_ = refresh_ * 10000 / evaluated_;
    heavyTotal_ += heavy_;
    evaluatedTotal_ += evaluated_;
    heavy_ = 0;
    evaluated_ = 0;
    refresh_ = 0;
  }
  if (p < n) paritiesUsed_ += q;
  paritySum_ += m;
  if (++parityCount_ % 10 == 0) {
    if (paritySum_ > 0) r2_ = paritiesUsed_ * 10000 / paritySum_;
    paritiesUsed_ = 0;
    paritySum_ = 0;
  }
  lossSum_ += fec_dec_stat::LostShare(n, m, p);
  ++lossCount_;
  if (lossCount_ % 10 == 0 && n > 0) {
    const int32_t mean = lossSum_ * 100 / lossCount_;
    // LostShare is relative to n + m, so the mean is scaled back to the sources: with n = 10 and m
    // = 3, 300 becomes 390.
    r3_ = static_cast<int32_t>(mean * (static_cast<double>(n + m) / n));
    lossSum_ = 0;
    lossCount_ = 0;
  }
}

// Drops buckets up to and including `until`. It stops early once the sum is 0, since the rest are
// then empty; the caller sets rateEnd_ itself.
void CFECDecStat::AdvanceRate(int64_t until) {
  while (rateEnd_ <= until && rateSum_ > 0) {
    rateSum_ -= buckets_[rateHead_];
    buckets_[rateHead_] = 0;
    rateHead_ = (rateHead_ + 1) % kRateBuckets;
    ++rateEnd_;
  }
}

void CFECDecStat::OnBitRate(int32_t length, uint32_t nowMs) {
  const int32_t bytes = std::max(0, length - kHeaderBytes);
  const auto now = static_cast<int64_t>(nowMs);
  if (now >= rateEnd_) {
    if (now - kRateBuckets >= rateEnd_) {
      AdvanceRate(now - kRateBuckets);
      rateEnd_ = now - kRateBuckets + 1;
    }
    // rateHead_ is the bucket of millisecond rateEnd_, the oldest one kept. For now = 1000 that is
    // at least 500, so the offset stays within the 501 buckets.
    buckets_[(now - rateEnd_ + rateHead_) % kRateBuckets] += bytes;
    rateSum_ += bytes;
  }
  if (now - kRateBuckets >= rateEnd_) {
    AdvanceRate(now - kRateBuckets);
    rateEnd_ = now - kRateBuckets + 1;
  }
  // The buckets cover about half a second, so the rate is bytes x 8 x 2: 1250 bytes give 20000
  // bit/s.
  const auto rate = static_cast<uint32_t>(rateSum_ * 16.0 + 0.5);

  ++packets_;
  samples_[packets_ % kRateSamples] = Sample{rate, static_cast<uint32_t>(std::max(0, loss_))};
  sampleCount_ = std::min<int32_t>(sampleCount_ + 1, kRateSamples);
  double value = rate;
  // Until 200 samples exist the newest rate stands alone. Then each is raised by its loss: 20000
  // at loss 500 counts as 21000.
  if (sampleCount_ == kRateSamples) {
    uint64_t sum = 0;
    for (const Sample& s : samples_) sum += static_cast<uint64_t>(s.rate) * (s.loss + 10000) / 10000;
    value = static_cast<double>(sum / kRateSamples);
  }
  // The added 500 leaves headroom: 9500 still falls in class 10000, 9501 in 12000.
  const auto h = static_cast<int64_t>(value + 500);
  if (h <= 10000) rateClass_ = 10000;
  else if (h <= 12000) rateClass_ = 12000;
  else if (h <= 15000) rateClass_ = 15000;
  else if (h <= 20000) rateClass_ = 20000;
  else if (h <= 25000) rateClass_ = 25000;
  else rateClass_ = 30000;
}
