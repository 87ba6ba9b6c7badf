// CAecmAec ("CAecmAec"): the send chain's echo control, first node after
// the capture device. Input 0 is the microphone (near end), input 1 what
// is being played (far end, the tee's second output); output 0 feeds the
// pre-processing node, output 1 re-emits far-end blocks (unlinked in the
// engine's graph). Each near-end frame is either converted to the output
// format, or, with echo control or noise suppression on, processed with
// the oldest queued far-end block by the echo and noise processor
// (AecmaecInst), which also converts it. Formats: eight input and six
// output (rate, channels) pairs, 16-bit 20 ms. The output format the engine
// asks for is taken at the next near-end frame. Far-end blocks arrive on
// the playback thread; the queue between the two sides has its own lock,
// everything else runs on the capture thread, and the two switches are
// single atomic bytes written by the engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libSpeechEngine/SumLimiter.h"
#include "avkit/comp/libStreamFramework/CPCMFormatConvert.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/CSafeBufQueue.h"

class AecmaecInst;
struct tagPCMTypeItem;

class CAecmAec : public CParserBase, public KavoEchoStatSwitches {
 public:
  // m_nErrorFlags bits.
  static constexpr uint32_t kErrCreate = 0x001;
  static constexpr uint32_t kErrCreatePostFilter = 0x002;
  static constexpr uint32_t kErrNoState = 0x004;
  static constexpr uint32_t kErrBadRates = 0x008;
  static constexpr uint32_t kErrNoFarPayload = 0x010;
  static constexpr uint32_t kErrChunking = 0x020;
  static constexpr uint32_t kErrFarRate = 0x040;
  static constexpr uint32_t kErrNearData = 0x080;
  static constexpr uint32_t kErrOutResample = 0x100;
  // The far-end blocks kept at most.
  static constexpr int32_t kFarQueueBound = 100;
  // Per-frame log lines are written when the frame count is a multiple.
  static constexpr uint32_t kLogEvery = 333511;

  CAecmAec();
  ~CAecmAec() override;

  int32_t GetInputPinCount(int32_t* count) override;
  int32_t GetOutputPinCount(int32_t* count) override;
  int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetInputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetOutputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override { return 0; }
  int32_t Uninit() override { return 0; }
  int32_t Start() override;
  int32_t Stop() override;

  // The switches; a change is logged.
  void EnableAECMAEC(bool on);
  void EnableANS(bool on);
  void EnableNS(bool on) { EnableANS(on); }
  bool IsAECMAECEnabled() const { return aecOn_.load(); }
  bool IsNSEnabled() const override { return nsOn_.load(); }
  // Bit 0 noise suppression, bit 1 echo control.
  uint32_t Flags() const { return (nsOn_.load() ? 1u : 0u) | (aecOn_.load() ? 2u : 0u); }
  uint32_t GetErrorFlags() const { return errorFlags_.load(); }

  // The output format change, taken at the next near-end frame.
  void SetOutputFormat(int32_t rate, int32_t channels);
  CSysLock& Lock() { return formatLock_; }

  // 0 without an output type.
  int32_t OutputRate() const;
  int32_t OutputChannels() const;
  // Route resets taken by frames.
  int64_t FarEndResets() const { return routeResets_.load(); }
  int32_t FarQueueCount() { return farQueue_.Count(); }
  uint32_t FrameCount() const { return frameCount_; }
  void SetFrameCountForTesting(uint32_t count) { frameCount_ = count; }
  const AecmaecInst* Processor() const { return processor_.get(); }

  // The process-wide reset request, raised when the audio route becomes 1
  // and taken by the next processed near-end frame of any node.
  static void RaiseRouteChange();
  static bool RouteChangePending();
  // Clears the request; whether it was raised.
  static bool TakeRouteChange();

 private:
  friend int32_t Aecmaec_Process(CAecmAec& node, CDatBuf* out);
  static const tagPCMTypeItem kInputFormats[8];
  static const tagPCMTypeItem kOutputFormats[6];

  // Re-initialises the processor with the three rates when all is there.
  void ReinitProcessor();
  void ConfigureConverter();
  // Converts the held frame to the output format with the plain converter.
  void PassThrough(CDatBuf* out);
  bool LogDue() const { return frameCount_ % kLogEvery == 0; }
  void SetError(uint32_t bits) { errorFlags_.fetch_or(bits); }
  int32_t ProcessNearEnd(CDatBuf* out);

  CParStrmType* refType_ = nullptr;  // far end
  CParStrmType* inType_ = nullptr;   // near end
  CParStrmType* outType_ = nullptr;
  CDatBuf* held_ = nullptr;
  std::unique_ptr<AecmaecInst> processor_;
  CPCMFormatConvert fmtConv_;
  bool attachOutType_ = false;
  CSysLock formatLock_;
  bool changeOutFormat_ = false;
  int32_t newOutRate_ = 8000;
  int32_t newOutChannels_ = 1;
  CSafeBufQueue farQueue_;
  bool clearFarQueue_ = true;
  uint32_t frameCount_ = 0;
  CDatBuf* curFar_ = nullptr;
  std::atomic<bool> aecOn_{false};
  std::atomic<bool> nsOn_{false};
  CSumLimiter nearDownmix_;
  CSumLimiter farDownmix_;
  std::atomic<uint32_t> errorFlags_{0};
  std::atomic<int64_t> routeResets_{0};
};
