// CAecmAec ("CAecmAec"): the send path's echo control between the capture
// device and the pre-processing node, with input 0 the microphone and
// input 1 the far-end reference (the tee's second output). It cancels no
// echo yet: the far end is taken and dropped, and the microphone's frames
// go on converted to the output format the graph sets (applied at the next
// frame and announced with flag 0x80), or in their own format before one
// is set. It keeps the noise-suppression and echo-control switches and
// takes the process-wide route-change flag, on which it would reset its
// far-end estimate. Its formats come from a table of eight (rate,
// channels) pairs (8000, 16000, 44100, 48000 Hz, mono and stereo). When it
// starts it becomes the status board's echo node and writes its formats
// there. The microphone side runs on the capture thread, the far end on
// the render thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class PcmFrameConverter;
struct tagPCMTypeItem;

class CAecmAec : public CParserBase, public KavoEchoStatSwitches {
 public:
  static constexpr uint32_t kGuardValid = 0x12345678u;
  static constexpr uint32_t kGuardDead = 0xdeadbeefu;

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
  int32_t Init() override;
  int32_t Uninit() override { return 0; }
  int32_t Start() override;

  // The output format change, applied at the next microphone frame.
  void SetOutputFormat(int32_t rate, int32_t channels);
  CSysLock& Lock() { return lock_; }
  void EnableNS(bool on) { ns_.store(on); }
  bool IsNSEnabled() const override { return ns_.load(); }
  void EnableAECMAEC(bool on) { aec_.store(on); }
  bool IsAECMAECEnabled() const { return aec_.load(); }
  // Bit 0 noise suppression, bit 1 echo control.
  uint32_t Flags() const { return (ns_.load() ? 1u : 0u) | (aec_.load() ? 2u : 0u); }
  uint32_t Guard() const { return guard_; }
  int32_t OutputRate() const { return outRate_; }
  int32_t OutputChannels() const { return outChannels_; }
  int64_t FarEndFrames() const { return farEnd_.load(); }
  int64_t FarEndResets() const { return farEndResets_.load(); }

  // The process-wide route-change flag (raised by a change to route 1).
  static void RaiseRouteChange();

 private:
  static const tagPCMTypeItem kFormats[8];

  CSysLock lock_;
  uint32_t guard_ = kGuardValid;
  CParStrmType* inType_ = nullptr;
  CParStrmType* farType_ = nullptr;
  CParStrmType* outType_ = nullptr;
  bool changePending_ = false;
  int32_t pendingRate_ = 0;
  int32_t pendingChannels_ = 0;
  int32_t inRate_ = 0;
  int32_t inChannels_ = 0;
  int32_t outRate_ = 0;
  int32_t outChannels_ = 0;
  bool announce_ = false;
  bool endOfStream_ = false;
  int64_t time_ = 0;
  std::unique_ptr<PcmFrameConverter> converter_;
  std::atomic<bool> ns_{false};
  std::atomic<bool> aec_{false};
  std::atomic<int64_t> farEnd_{0};
  std::atomic<int64_t> farEndResets_{0};
};
