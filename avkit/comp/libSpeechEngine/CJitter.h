// CJitter ("jitter"): the receive-side jitter buffer of one remote audio
// stream, between the packet decoder ("QT Dec") and the decoder node. The
// network thread pushes codec packets in; they are kept ordered by
// timestamp (duplicates and packets that end before the playout point are
// dropped). The render thread pulls one PCM frame at a time: the packets
// that are due go through the decoder of the stream's row of
// AutoDecFormatTable into the adaptive PCM buffer (JbmPcmAdaptiveBuffer),
// which time-scales or conceals as its delay control asks, and the frame
// comes out of that buffer, labelled with the stream's type and id.
//
// A missing packet is rebuilt from the in-band redundancy of the next one
// when the buffer has run dry and the next one is listed, else concealed by
// the decoder, at most two frames per pull; after more than nine concealed
// frames in a row the gap is skipped. End of stream, or more than nine
// packets over 2 s late (the sender restarted its clock), resets the
// stream's delay statistics but keeps the decoder and what is buffered.
// The statistics thread reads and clears the underflow count, the peak and
// the buffer's quality scores (KavoJitterStatSource). Upstream events stop
// here.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libSpeechEngine/JbmPcmAdaptiveBuffer.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CDatBuf;

class CJitter : public CXFormParserBase, public KavoJitterStatSource, public JbmBufferOwner {
 public:
  static constexpr int32_t kDefaultMinDelayMs = 160;
  static constexpr int32_t kDefaultLowerMs = 400;
  static constexpr int32_t kDefaultUpperMs = 1000;
  static constexpr int32_t kDefaultPercent = 40;
  static constexpr int32_t kMaxListedPackets = 400;
  static constexpr int32_t kMaxInputBytes = 512;
  static constexpr int32_t kVeryLateMs = 2000;
  static constexpr int32_t kVeryLateResetAbove = 9;
  static constexpr int32_t kSkipGapAbove = 9;
  static constexpr int32_t kLostFramesPerPull = 2;
  static constexpr int32_t kDecodePasses = 5;
  static constexpr uint32_t kFlagLost = 0x20;
  static constexpr uint32_t kFlagIgnore = 0x40;
  // A pull that found nothing to play.
  static constexpr int32_t kNoData = static_cast<int32_t>(0x80001001u);

  CJitter();
  ~CJitter() override;

  int32_t EnumInputType(int32_t index, CParStrmType** out) override;
  int32_t CheckInputType(const CParStrmType* type) override;
  int32_t EnumOutputType(int32_t index, CParStrmType** out) override;
  int32_t CheckOutputType(const CParStrmType* type) override;
  int32_t GetInputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetInputMode(int32_t pin, int32_t mode) override;
  int32_t GetOutputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetOutputMode(int32_t pin, int32_t mode) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t UpstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) override;
  int32_t Init() override { return 0; }
  int32_t Uninit() override { return 0; }
  int32_t Start() override;
  int32_t Stop() override;

  void SetStatNotify(CRRStatNotify* notify) { statNotify_ = notify; }
  CRRStatNotify* StatNotify() const { return statNotify_; }
  // The jitter control's settings: the minimum-delay base (0 means 160 ms)
  // and the maximum delay's bounds and percent.
  void SetMinDelay(int32_t ms);
  void SetDelayLimits(int32_t lowerMs, int32_t upperMs, int32_t percent);
  int32_t MinDelay() const;
  void DelayLimits(int32_t out[3]) const;

  void TakeStat(KavoJitterSample* out) override;
  CDecBase* StatDecoder() override { return decoder_.load(); }

  uint64_t JbmStreamId() const override { return streamId_; }
  int32_t JbmMinimumDelayBase() const override { return minDelay_; }
  void JbmMaximumDelay(int32_t out[3]) const override;
  int32_t JbmFecDepth() const override { return fecDepth_; }
  void JbmReport(const JitterStatRecord& record) override;

  // What the node holds now (under its lock).
  int32_t ListedPackets() const;
  int64_t ListedDuration() const;
  int32_t UnderflowCount() const;
  uint64_t NextPlayout() const;
  int32_t ConsecutiveLost() const;
  int32_t VeryLatePackets() const;
  int32_t TableRow() const;
  int32_t FrameBytes() const;
  // Packets taken into the list, frames decoded and frames the decoder
  // concealed for missing packets, since construction.
  int64_t PacketsAccepted() const { return accepted_.load(); }
  int64_t FramesDecoded() const { return decoded_.load(); }
  int64_t FramesLost() const { return lostFrames_.load(); }
  // The PCM buffer record, or null; read it under the node's lock only.
  const JbmPcmAdaptiveBuffer* PcmBuffer() const { return pcm_.get(); }
  CSysLock& Lock() const { return lock_; }

 private:
  struct Entry {
    uint32_t timestamp;
    uint32_t sequence;
    CDatBuf* block;
  };
  void ResetStream();
  void ClearList();
  void DestroyDecoder();
  int32_t ChangeFormat(CDatBuf* buffer, int32_t packetMs);
  bool Matches(const CParStrmType* type, int32_t row) const;
  void MoveDuePackets();
  void Take();
  void LoseFrame(uint32_t at);
  void Decode(CDatBuf* block, uint64_t from);
  int32_t BufferedFrames() const;

  mutable CSysLock lock_{true};
  CSysLock formatLock_{true};
  CRRStatNotify* statNotify_ = nullptr;
  std::list<Entry> packets_;
  bool firstSeen_ = false;
  bool playoutStarted_ = false;
  uint64_t lastPlayed_ = 0;
  int64_t listedMs_ = 0;
  int32_t consecutiveLost_ = 0;
  int32_t veryLate_ = 0;
  bool running_ = false;
  CDatBuf* template_ = nullptr;
  CDatBuf* lostBlock_ = nullptr;
  CDatBuf* scratch_ = nullptr;
  bool received_ = false;
  uint64_t nextPlayout_ = 0;
  int32_t underflow_ = 0;
  int32_t frameMs_ = 20;
  // One decoder per row of the table, made on first use and kept for the
  // node's life (a new stream of a row resets it): the statistics thread
  // may still be reading the one that was current.
  CDecBase* decoders_[8] = {};
  std::atomic<CDecBase*> decoder_{nullptr};
  std::unique_ptr<JbmPcmAdaptiveBuffer> pcm_;
  std::vector<uint8_t> decodeBuffer_;
  int32_t row_ = -1;
  int32_t frameBytes_ = 0;
  DecodeStatus status_;
  uint64_t streamId_ = 0;
  int32_t minDelay_ = kDefaultMinDelayMs;
  int32_t limits_[3] = {kDefaultLowerMs, kDefaultUpperMs, kDefaultPercent};
  int16_t fecDepth_ = 1;
  int32_t peak_ = 0;
  int32_t fecRate_ = 0;
  int32_t lostThisPull_ = 0;
  std::atomic<int64_t> accepted_{0};
  std::atomic<int64_t> decoded_{0};
  std::atomic<int64_t> lostFrames_{0};
};
