// CJitter ("jitter"): the jitter buffer of one receive chain, between the
// packet decoder and the decoder node. The network source's thread hands
// it codec frames; it decodes each at once with the decoder of the
// stream's type (the CDecBase family of AutoDecFormatTable) and keeps the
// 20 ms PCM frames in a queue of at most its upper delay limit (the oldest
// go first). The render thread pulls one frame per request: the oldest
// queued one, still labelled with the codec's stream type (flag 0x80 and
// the type on the first frame of a format), or, when the queue is empty,
// a silent frame of the current format (none before the first stream)
// counted as an empty read. It keeps no adaptive buffer, so it sends no
// jitter figures; the statistics thread reads and resets its empty reads,
// sender, output peak and arrival figure, and its decoder's counters.
// Upstream events stop here.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CDecBase;
class CRRStatNotify;

class CJitter : public CXFormParserBase, public KavoJitterStatSource {
 public:
  static constexpr int32_t kDefaultMinDelayMs = 160;
  static constexpr int32_t kDefaultLowerMs = 400;
  static constexpr int32_t kDefaultUpperMs = 1000;
  static constexpr int32_t kDefaultPercent = 40;
  static constexpr int32_t kMaxDecodeFrames = 10;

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
  int32_t Init() override;
  int32_t Uninit() override;

  void SetStatNotify(CRRStatNotify* notify) { statNotify_ = notify; }
  CRRStatNotify* StatNotify() const { return statNotify_; }
  void SetMinDelay(int32_t ms);
  void SetDelayLimits(int32_t lowerMs, int32_t upperMs, int32_t percent);
  int32_t MinDelay() const;
  void DelayLimits(int32_t out[3]) const;

  void TakeStat(KavoJitterSample* out) override;
  CDecBase* StatDecoder() override { return decoder_.load(); }

  // PCM frames decoded and frames queued now.
  int64_t FramesDecoded() const { return decoded_.load(); }
  int32_t QueuedFrames() const;
  int32_t EmptyReads() const;

 private:
  void ResetStream();
  void SetFormat(const CParStrmType* type);
  bool SameFormat(const CParStrmType* type) const;
  int32_t MaxQueuedFrames() const;

  mutable CSysLock lock_;
  CRRStatNotify* statNotify_ = nullptr;
  // One decoder per row of the decoder table, made on first use and kept
  // for the node's life: the statistics thread may still be reading the
  // current one while the stream changes.
  static constexpr int32_t kDecoderRows = 8;
  CDecBase* decoders_[kDecoderRows] = {};
  std::atomic<CDecBase*> decoder_{nullptr};
  CParStrmType* format_ = nullptr;
  bool announce_ = false;
  int32_t frameBytes_ = 0;
  std::deque<std::vector<uint8_t>> queue_;
  std::vector<uint8_t> scratch_;
  int64_t outTime_ = 0;
  int32_t emptyReads_ = 0;
  uint64_t sender_ = 0;
  int32_t peak_ = 0;
  int32_t arrival_ = 0;
  int32_t minDelay_ = 0;
  int32_t limits_[3] = {kDefaultLowerMs, kDefaultUpperMs, kDefaultPercent};
  std::atomic<int64_t> decoded_{0};
};
