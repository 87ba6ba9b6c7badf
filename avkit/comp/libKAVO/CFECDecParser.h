// CFECDecParser ("FEC Dec"): the first node of a receive chain after the
// demultiplexer: the redundancy decoder. Every regular packet goes on at
// once and is kept (CFECDecoder's stores); when a group's parity packets
// come, the group's lost packets are rebuilt by Reed-Solomon erasure
// decoding (CRSAlgorithmDecoder) and go on after them. A regular packet
// that carries a parity packet behind it (first byte 0x50) is split: the
// packet goes on with its first byte back to 0, the parity packet is
// decoded. Report packets (version 3) and control packets (version 4) go to
// the graph's statistics as events 3001 and 3003; an end of stream resets
// the stores and the measurements. Every packet handed on carries the
// received bit-rate class and the group shape (M; N, or N + M when the last
// packet carried a parity packet) for the jitter buffer.
//
// Runs on the network source thread; the statistics switch and the
// statistics pair are set from the engine's control thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libKAVO/CFECDecStat.h"
#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libSpeechEngine/FECDecoder.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/CSafeBufQueue.h"

struct QTPacketInfo;

// What the decoding step hands its packets and events to.
class CFECDecSink {
 public:
  virtual int32_t QueuePacket(CDatBuf* block) = 0;
  virtual int32_t TakeBlock(CDatBuf** out) = 0;
  virtual int32_t PostRecord(const uint8_t* record) = 0;
  virtual int32_t RaiseEvent(int32_t code, intptr_t record) = 0;
  virtual int32_t NotifyWindow(const FECWindowNotice& notice) = 0;

 protected:
  ~CFECDecSink() = default;
};

class CFECDecParser : public CParserBase,
                      public CFECDecSink,
                      public KavoStreamStatTarget,
                      private CFECDecStatSink {
 public:
  static constexpr int32_t kEventSenderFigures = 3001;
  static constexpr int32_t kEventReportPacket = 3003;
  static constexpr int32_t kWindowNoticeCode = 2;
  static constexpr int32_t kBlockBytes = 2560;
  static constexpr int32_t kMaxParityData = 2036;
  static constexpr uint32_t kErrorUnparsable = 0x2;
  static constexpr uint32_t kErrorRecovered = 0x4;
  static constexpr uint32_t kFlagControl3 = 0x800;
  static constexpr uint32_t kFlagControl2 = 0x1000;

  CFECDecParser();
  ~CFECDecParser() override;

  int32_t GetInputPinCount(int32_t* count) override;
  int32_t GetOutputPinCount(int32_t* count) override;
  int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetInputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetOutputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  // 5 when a packet is queued for output, else 6.
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  // Pin 0: the oldest queued packet (2 more queued, 3 the last,
  // KAVO_PULL_EMPTY none); pin 1: the pending record, of which the
  // decoding posts none.
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override { return 0; }
  int32_t Uninit() override;
  int32_t Start() override;
  int32_t Stop() override;

  // The decoding step for one packet block.
  void DecodePacket(CDatBuf* block);

  // CFECDecSink.
  int32_t QueuePacket(CDatBuf* block) override;
  int32_t TakeBlock(CDatBuf** out) override;
  int32_t PostRecord(const uint8_t* record) override;
  // Events 3001 and 3003 go to the statistics pair as (owner, code,
  // &record, &zero); -1 for another code or without the pair.
  int32_t RaiseEvent(int32_t code, intptr_t record) override;
  int32_t NotifyWindow(const FECWindowNotice& notice) override;

  void SetStatOwner(void* owner, KavoStatCallback callback);

  void SetStreamStatFlag(uint8_t on) override { stat_.SetSwitch(on); }
  uint8_t StreamStatFlag() const { return stat_.Switch(); }

  uint32_t StateWord() const { return errors_.load(); }
  const CFECDecStat& Statistics() const { return stat_; }
  const CFECDecoder& Decoder() const { return decoder_; }
  int32_t GroupN() const { return groupN_; }
  int32_t GroupM() const { return groupM_; }
  // The last loss report, as sent with event 3001.
  const SenderStatRecord& LastReport() const { return report_; }

 private:
  void OnWindowNotice(const FECWindowNotice& notice) override;
  void OnLossReport(const FECLossReport& report) override;
  void Reset();
  void HandlePiggyback(CDatBuf* block, const QTPacketInfo& info);
  void Recover(CDatBuf* block, const QTPacketInfo& info);
  void HandOut(const CDatBuf& parity, int32_t n, uint16_t start, int32_t length, const int32_t* missing,
               int32_t missingCount, bool* lastParsed);
  void UpdateBitRate(const CDatBuf& block);
  int32_t InputResult();

  CSafeBufQueue queue_;
  uint8_t pendingRecord_[8] = {};
  bool recordPending_ = false;
  std::atomic<void*> owner_{nullptr};
  std::atomic<KavoStatCallback> callback_{nullptr};
  bool piggyback_ = false;
  int32_t groupN_ = 0;
  int32_t groupM_ = 0;
  CFECDecoder decoder_;
  CFECDecStat stat_;
  SenderStatRecord report_{};
  KavoFecStatEvent reportEvent_{};
  std::atomic<uint32_t> errors_{0};
};
