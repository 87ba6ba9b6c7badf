// CAutoEnc ("AutoEnc"): the encoder node of the send chain. It takes 20 ms
// blocks of 16-bit PCM, picks a row of AutoEncFormatTable from the input's
// rate and channels and the preferred codec, creates that row's encoder,
// keeps it configured with the graph's current parameters and hands on one
// encoded packet per block, stamped with the capture time of the packet's
// first frame. The graph owns the node, writes its parameters through the
// setters below from its control threads, and drives ProcessInput /
// ProcessOutput from the capture thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CEncBase;

class CAutoEnc : public CXFormParserBase {
 public:
  using CreateFn = CEncBase* (*)(int32_t rate, int32_t channels, int32_t duration, int32_t codecType,
                                 int32_t bitRate, int32_t channels2);
  using MaxSizeFn = int32_t (*)(int32_t rate, int32_t channels, int32_t duration, int32_t codecType,
                                int32_t bitRate, int32_t channels2);
  struct FormatRow {
    int32_t sampleRate;
    int32_t channels;
    int32_t bitsPerSample;
    int32_t duration;  // 100 ns units
    int32_t codecType;
    int32_t defaultBitRate;
    int32_t channels2;
    CreateFn create;
    MaxSizeFn maxSize;
  };
  static constexpr int32_t kRowCount = 8;

  CAutoEnc();
  ~CAutoEnc() override;

  int32_t EnumInputType(int32_t index, CParStrmType** out) override;
  int32_t CheckInputType(const CParStrmType* type) override;
  int32_t EnumOutputType(int32_t index, CParStrmType** out) override;
  int32_t CheckOutputType(const CParStrmType* type) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override { return 0; }
  int32_t Uninit() override { return 0; }
  int32_t Start() override;
  int32_t Stop() override;

  // The graph's parameter writers: each applies with the next input block.
  void SetCodec(int32_t codecType, bool byFormat);
  void SetBitRate(int32_t bitRate, bool useTable);
  void SetInternalSampleRate(int32_t rate);
  void SetComplexity(int32_t complexity);
  void SetFramesPerPacket(int32_t n, bool oneFrameSilk);
  void SetPacketLoss(int32_t percent, bool ignore);
  void SetRsFecParams(int32_t n, int32_t m);

  // The parameters as the graph last wrote them (under the node's lock).
  int32_t CodecType() const;
  bool CodecByFormat() const;
  int32_t FramesPerCall() const;
  bool OneFrameSilk() const;
  int32_t PacketLoss() const;
  bool IgnoresPacketLoss() const;
  void RsFecParams(int32_t* n, int32_t* m) const;

  uint32_t GetErrorFlags() const { return errorFlags_.load(); }
  uint32_t GetEncoderError() const { return encoderError_.load(); }
  int32_t FormatIndex() const { return formatIndex_.load(); }
  CEncBase* Encoder() const { return encoder_; }

 private:
  // Runs `write` on the parameters under the lock and marks them dirty.
  template <class Write>
  void WriteParams(Write write);
  int32_t SelectRow() const;
  int32_t FramesPerPacket(int32_t row) const;
  int32_t TableBitRate(int32_t row) const;
  int32_t InternalRateArgument(int32_t row) const;
  int32_t ComplexityArgument(int32_t row) const;
  int32_t PacketLossArgument() const { return ignorePacketLoss_ ? 0 : packetLoss_; }
  // Re-selects the row, replacing the encoder when it changes.
  void Reconfigure();
  void CreateEncoder(int32_t row);
  void ApplyParameters();

  CEncBase* encoder_ = nullptr;
  int64_t inputTime_ = 0;
  bool inputPending_ = false;
  bool eosPending_ = false;
  std::atomic<int32_t> formatIndex_{-1};
  std::atomic<bool> codecChanged_{false};
  mutable CSysLock lock_{true};
  bool paramDirty_ = false;
  bool codecByFormat_ = true;
  int32_t codecType_ = 0;
  bool useTableBitRate_ = true;
  int32_t bitRate_ = 0;
  int32_t internalSampleRate_ = 0;
  int32_t complexity_ = 1;
  bool oneFrameSilk_ = true;
  int32_t framesPerPacket_ = 0;
  bool paramsApplied_ = false;
  bool announceParams_ = false;
  int32_t lastFramesPerPacket_ = 1;
  int32_t packetLoss_ = 0;
  bool ignorePacketLoss_ = true;
  int32_t rsFecN_ = 0;
  int32_t rsFecM_ = 0;
  std::atomic<uint32_t> errorFlags_{0};
  std::atomic<uint32_t> encoderError_{0};
};

extern const CAutoEnc::FormatRow AutoEncFormatTable[CAutoEnc::kRowCount];
