// JbmPcmAdaptiveBuffer: the playout half of the audio jitter buffer. The
// jitter node decodes due packets into its ring of 250 slots (one PCM frame
// each) and takes exactly one frame out per render pull. On the way out each
// frame passes through the time-scale modifier, which accelerates it when
// the smoothed buffer level lies above the delay manager's band, expands it
// when below, or plays it unchanged; only a frame that follows the one
// before by 20 ms and does not follow a concealed one is ever scaled, and
// during the start phase expansion waits and acceleration needs four times
// the band's top. When the ring runs dry the missing audio is concealed
// from the played history 10 ms at a time for five pulls in a row, then
// silence plays. Every two seconds of the platform clock the buffer logs
// its state and reports it to the owner (event 3004).
//
// Made by the node's Start, configured by the first packet of a stream
// type, released by Stop; every call runs under the node's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/comp/libKAVO/KavoRecvStat.h"

class PcmPlc;
struct TimeScaleState;
namespace jbm {
class BufferLevelFilter;
class DelayManager;
class DelayPeakDetector;
}  // namespace jbm

// What the buffer reads of its node.
class JbmBufferOwner {
 public:
  virtual uint64_t JbmStreamId() const = 0;
  virtual int32_t JbmMinimumDelayBase() const = 0;
  // Lower bound, upper bound and percent of the maximum delay.
  virtual void JbmMaximumDelay(int32_t out[3]) const = 0;
  virtual int32_t JbmFecDepth() const = 0;
  // Sends the statistics event when the owner has a sink.
  virtual void JbmReport(const JitterStatRecord& record) = 0;

 protected:
  ~JbmBufferOwner() = default;
};

class JbmPcmAdaptiveBuffer {
 public:
  static constexpr int32_t kSlotCount = 250;
  static constexpr int32_t kMaxPacketsInBuffer = 200;
  static constexpr int32_t kReportPeriodMs = 2000;
  static constexpr int32_t kEventJitterFigures = 3004;
  static constexpr int32_t kConcealedPullsAtMost = 5;

  // Per-period counters, in samples per channel.
  struct Counters {
    uint32_t expand = 0;
    uint32_t accelerate = 0;
    uint32_t decoderConcealed = 0;
    uint32_t pcmConcealed = 0;
    uint32_t lost = 0;
    uint32_t played = 0;
  };
  // Read and cleared by the engine statistics.
  struct Scores {
    float accelerate = 0;
    float expand = 0;
    float accelerateRun = 0;
    float expandRun = 0;
    int32_t consecutivePcmConcealments = 0;
    int32_t pcmConcealmentPieces = 0;
    int32_t runsReachingFive = 0;
  };

  JbmPcmAdaptiveBuffer();
  ~JbmPcmAdaptiveBuffer();
  JbmPcmAdaptiveBuffer(const JbmPcmAdaptiveBuffer&) = delete;
  JbmPcmAdaptiveBuffer& operator=(const JbmPcmAdaptiveBuffer&) = delete;

  // Releases, then sets the buffer up for a format, prefilled with silence.
  void Configure(int32_t rate, int32_t channels, int32_t frameMs, int32_t slotSize, int32_t minimumDelayBase,
                 int32_t packetMs, JbmBufferOwner* owner);
  void Release();
  // One decoded frame with its timestamp (ms) and the decoder's concealed flag.
  void AppendFrame(const uint8_t* pcm, int32_t bytes, uint64_t timestampMs, uint8_t concealed);
  // The start of each pull, given the duration of the node's listed packets.
  void DelayControl(int64_t listedMs);
  // Writes exactly `frameBytes` bytes to dest (zeros when it cannot play).
  void ReadFrame(uint8_t* dest, int32_t frameBytes);
  // The node's reset: period counters, delay estimation and report timer.
  void ResetStatistics();
  void AddLostSamples(int64_t samples);

  bool Ready() const { return ready_; }
  int32_t Filled() const { return filled_; }
  int32_t StagedBytes() const { return stagedBytes_; }
  int32_t SlotSize() const { return slotSize_; }
  int32_t SampleRate() const { return rate_; }
  int32_t Channels() const { return channels_; }
  int32_t FrameMs() const { return frameMs_; }
  int32_t StartCountdown() const { return startCountdown_; }
  // Samples per channel removed (positive) or added by the last read.
  int32_t TimeStretched() const { return timeStretched_; }
  // The rate (percent) the last read's last slot was played at.
  int32_t LastRate() const { return lastRate_; }
  const Counters& PeriodCounters() const { return counters_; }
  Scores TakeScores();
  const Scores& PeekScores() const { return scores_; }
  jbm::DelayManager* DelayManager() const { return delayManager_.get(); }
  jbm::BufferLevelFilter* LevelFilter() const { return levelFilter_.get(); }
  // The packet length the delay manager works with (ms).
  int32_t PacketMs() const;

 private:
  struct Slot {
    uint8_t* data = nullptr;
    int16_t length = 0;
    int32_t full = 0;
    uint64_t timestamp = 0;
    uint8_t concealed = 0;
  };
  void ClearSlot(Slot& slot);
  int32_t ChooseRate(const Slot& slot) const;
  void FeedHistory(uint8_t* pcm, int32_t samplesPerChannel);
  void Conceal10ms(int16_t* piece);
  void ConcealPiece(int16_t* piece);
  void Report(int64_t nowMs, int32_t bufferedSamples);

  bool ready_ = false;
  Slot slots_[kSlotCount];
  int32_t read_ = 0;
  int32_t write_ = 0;
  int32_t slotSize_ = 0;
  int32_t ringBytes_ = 0;
  int32_t filled_ = 0;
  int32_t channels_ = 1;
  int32_t rate_ = 8000;
  int32_t frameMs_ = 20;
  int32_t frameSamples_ = 160;
  std::vector<uint8_t> slotMemory_;
  std::vector<uint8_t> staging_;
  int32_t stagedBytes_ = 0;
  int32_t stagingOffset_ = 0;
  int32_t stagingWrite_ = 0;
  std::unique_ptr<TimeScaleState> timeScale_;
  std::unique_ptr<PcmPlc> plc_;
  std::vector<int16_t> scratch_;
  int32_t consecutiveConcealments_ = 0;
  int32_t timeStretched_ = 0;
  uint64_t expectedTimestamp_ = 0;
  int32_t previousConcealed_ = 0;
  int32_t startCountdown_ = 0;
  int64_t reportTime_ = 0;
  int32_t lastRate_ = 100;
  JbmBufferOwner* owner_ = nullptr;
  Counters counters_;
  Scores scores_;
  std::unique_ptr<jbm::DelayPeakDetector> peakDetector_;
  std::unique_ptr<jbm::DelayManager> delayManager_;
  std::unique_ptr<jbm::BufferLevelFilter> levelFilter_;
};
