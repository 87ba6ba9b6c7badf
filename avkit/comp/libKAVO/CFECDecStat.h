// CFECDecStat: what a receive chain's redundancy decoder measures of the
// stream it receives.
//
// - The loss window: about 1.5 s of packets (75 at 20 ms) split into two
//   halves kept as received maps. When the stream passes the middle of the
//   second half, the first half is closed: its loss rate (hundredths of a
//   percent), mean loss burst (x 100), duration and the arrival jitter go
//   out as a loss report, and the window moves on by one half. Window
//   notices {first sequence, end sequence, packet interval} tell the chain
//   where the halves lie. Three reports in a row at 70 % loss or more
//   restart the window at the current packet.
// - Group figures of the Reed-Solomon groups the parity packets describe:
//   R1 the share of evaluated groups that were solvable, R2 the share of
//   parity packets a rebuild needed, R3 the share of lost sources (all in
//   hundredths of a percent), and two running totals (heavy-loss groups,
//   evaluated groups).
// - The received bit rate over the last 501 ms, averaged over the last 200
//   packets (raised by the loss rate at each sample), as one of six classes
//   10000 to 30000 bit/s.
//
// Sequences are 16-bit and wrap; times are 100 ns units (packet and
// arrival time) and 32-bit milliseconds (the bit rate). Used on the network
// source thread only, except the statistics switch.
#pragma once

#include <atomic>
#include <cstdint>

struct QTPacketInfo;
class CDatBuf;

// {first sequence, end sequence (exclusive), packet interval in 100 ns}.
struct FECWindowNotice {
  int32_t first;
  int32_t end;
  int32_t interval;
};

// The figures of one closed window.
struct FECLossReport {
  uint32_t keyLow;
  uint32_t keyHigh;
  int32_t jitterMs;
  int32_t durationMs;
  int32_t runningSum;  // 8-bit sum of loss / 4
  int32_t lossRate;    // 1/10000
  int32_t burst;       // mean burst length x 100, at least 100
  int32_t r1;
  int32_t r2;
  int32_t r3;
  int32_t heavyTotal;
  int32_t evaluatedTotal;
};

// Where the window's notices and reports go.
class CFECDecStatSink {
 public:
  virtual void OnWindowNotice(const FECWindowNotice& notice) = 0;
  virtual void OnLossReport(const FECLossReport& report) = 0;

 protected:
  ~CFECDecStatSink() = default;
};

class CFECDecStat {
 public:
  static constexpr int32_t kHalfPackets = 75;
  static constexpr int32_t kWindowMs = 1500;
  static constexpr int32_t kDefaultInterval = 200000;
  static constexpr int32_t kHighLoss = 7000;
  static constexpr int32_t kRateBuckets = 501;
  static constexpr int32_t kRateSamples = 200;
  static constexpr int32_t kHeaderBytes = 15;

  explicit CFECDecStat(CFECDecStatSink* sink) : sink_(sink) { RestartAt(0); }

  // The statistics switch (on at creation); a change restarts the window
  // at the next packet.
  void SetSwitch(uint8_t on) { switch_.store(on); }
  uint8_t Switch() const { return switch_.load(); }
  // The window restarts at the next packet (after creation and end of
  // stream).
  void RequestRestart() { restartRequest_ = true; }
  // Forgets the group figures.
  void ResetGroups();

  // One regular packet of the stream with its parsed header.
  void OnRegularPacket(const CDatBuf& block, const QTPacketInfo& header);
  // One parity packet that reached the group judgement: n sources and m
  // parities, p sources and q parities present; `lastParityStored` when
  // the group's last parity is stored; the group's first sequence.
  void OnGroup(int32_t n, int32_t m, int32_t p, int32_t q, bool solvable, bool lastParityStored, uint16_t start);
  // One received media packet of `length` bytes at `nowMs`.
  void OnBitRate(int32_t length, uint32_t nowMs);

  int32_t BitRateClass() const { return rateClass_; }
  int32_t LossRate() const { return loss_; }
  int32_t Jitter() const { return jitter_; }
  uint16_t WindowStart() const { return start_; }
  uint16_t WindowMiddle() const { return middle_; }
  uint16_t WindowEnd() const { return end_; }
  int32_t Interval() const { return interval_; }
  int32_t R1() const { return r1_; }
  int32_t R2() const { return r2_; }
  int32_t R3() const { return r3_; }
  int32_t HeavyTotal() const { return heavyTotal_; }
  int32_t EvaluatedTotal() const { return evaluatedTotal_; }

 private:
  void RestartAt(uint16_t sequence);
  // Packets in half a window at the current interval (1 to 75).
  int32_t HalfLength() const;
  void MoveWindow();
  void CloseFirstHalf(const CDatBuf& block, const QTPacketInfo& header, uint16_t sequence);
  void AdvanceRate(int64_t until);

  CFECDecStatSink* sink_;
  std::atomic<uint8_t> switch_{1};
  uint8_t previousSwitch_ = 1;
  bool restartRequest_ = true;

  uint16_t start_ = 0;
  uint16_t middle_ = 0;
  uint16_t end_ = 0;
  uint8_t firstHalf_[kHalfPackets] = {};
  uint8_t secondHalf_[kHalfPackets] = {};
  int32_t seen_ = 0;
  int32_t firstCount_ = 0;
  int32_t secondCount_ = 0;
  int32_t interval_ = kDefaultInterval;
  uint16_t nextReport_ = 0;
  int32_t lastSequence_ = 0;
  int64_t lastTime_ = 0;
  int64_t lastArrival_ = 0;
  bool firstPacket_ = true;
  int32_t jitter_ = 0;
  int32_t loss_ = 0;
  int32_t burst_ = 100;
  int32_t previousLoss_ = 0;
  int32_t highLossWindows_ = 0;
  bool intervalChanged_ = false;
  uint8_t runningSum_ = 0;

  int32_t solvable_ = 0;
  int32_t evaluated_ = 0;
  int32_t heavy_ = 0;
  int32_t lastHeavyStart_ = -1;
  int32_t refresh_ = 0;
  int32_t sideSum_ = 0;
  int32_t sideCount_ = 0;
  int32_t sideUnsolved_ = 0;
  int32_t paritiesUsed_ = 0;
  int32_t paritySum_ = 0;
  int32_t parityCount_ = 0;
  int32_t lossSum_ = 0;
  int32_t lossCount_ = 0;
  int32_t r1_ = 0;
  int32_t r2_ = 0;
  int32_t r3_ = 0;
  int32_t heavyTotal_ = 0;
  int32_t evaluatedTotal_ = 0;

  int32_t buckets_[kRateBuckets] = {};
  int32_t rateSum_ = 0;
  int64_t rateEnd_ = 0;
  int32_t rateHead_ = 0;
  struct Sample {
    uint32_t rate;
    uint32_t loss;
  };
  Sample samples_[kRateSamples] = {};
  int32_t sampleCount_ = 0;
  uint32_t packets_ = 0;
  int32_t rateClass_ = 0;
};
