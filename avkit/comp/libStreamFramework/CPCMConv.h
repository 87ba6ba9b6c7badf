// The PCM conversion node ("PCMConv"): converts 16-bit PCM between the
// engine's rates (48000, 16000, 8000 Hz) and channel counts (mono, stereo)
// and re-frames the result into frames of the output type's duration, with
// timestamps that run on without gaps. Stereo to mono is done before
// resampling, mono to stereo after it, so the resampler always works on
// the smaller channel count. An end-of-stream buffer drains what is left:
// a last frame padded with silence when at least half a frame remains,
// then an end-of-stream buffer. Both calls run on the graph's data thread.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/comp/libSpeechEngine/PolyphaseResampler.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CPCMStrmType;
struct tagChannelRoutines;

class CPCMConv : public CXFormParserBase {
 public:
  // The size of each pin's one buffer: 100 ms of 48000 Hz stereo.
  static constexpr int32_t kPinBufferBytes = 19200;

  CPCMConv();
  ~CPCMConv() override;

  int32_t EnumInputType(int32_t index, CParStrmType** out) override;
  int32_t CheckInputType(const CParStrmType* type) override;
  int32_t EnumOutputType(int32_t index, CParStrmType** out) override;
  int32_t CheckOutputType(const CParStrmType* type) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t Init() override;
  int32_t Uninit() override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;

  bool DownmixFirst() const { return downmixFirst_; }
  bool UpmixLast() const { return upmixLast_; }
  bool IsResampling() const { return resampling_; }
  int32_t ResamplerChannels() const { return resamplerChannels_; }
  uint32_t ResamplerGuard() const { return resampler_.Guard(); }
  uint32_t ChannelGuard() const { return channelGuard_; }
  int32_t PendingOutputBytes() const { return fifoFill_; }

 private:
  void SetupChannels(int32_t inChannels, int32_t outChannels);
  void SetupResampler(int32_t inRate, int32_t outRate);
  void AppendToAccumulation(const uint8_t* data, int32_t bytes);
  // Appends the resampler's block of silence, as far as there is room; the
  // bytes appended.
  int32_t AppendResamplerSilence();
  void ConvertIntoFifo();

  std::vector<uint8_t> work_;
  std::vector<uint8_t> accum_;
  int32_t accumFill_ = 0;
  std::vector<uint8_t> fifo_;
  int32_t fifoFill_ = 0;
  bool restart_ = true;
  bool draining_ = false;

  CPolyphaseResampler resampler_;
  uint32_t channelGuard_ = kPolyphaseGuardReleased;
  int32_t inChannels_ = 0;
  int32_t outChannels_ = 0;
  const tagChannelRoutines* routines_ = nullptr;
  bool downmixFirst_ = false;
  bool upmixLast_ = false;
  int32_t resamplerChannels_ = 0;
  bool resampling_ = false;
  int32_t inRate_ = 0;
  int32_t outRate_ = 0;

  int64_t lastInputTimestamp_ = 0;
  int64_t runningTimestamp_ = 0;
  // The priming silence not yet accounted in the running timestamp.
  int64_t primeDuration_ = 0;
  CPCMStrmType* ownType_ = nullptr;
};
