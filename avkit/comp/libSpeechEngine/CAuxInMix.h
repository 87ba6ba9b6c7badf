// CAuxInMix ("AuxInMix"): the send chain's auxiliary input mix between the
// pre-processing node and the encoder. Each 20 ms frame is silenced while
// the microphone is closed, gets the PCM the application supplies through
// the data observer's mix-to-send source added in (each sum clamped to
// +-32767), and goes on in place (the output shares the input's payload),
// handed as sent to the observer's send source. One PCM type for input and
// output, set by linking or in-band. Runs on the capture thread; the
// microphone switch is a byte the engine writes.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CAuxInMix : public CParserBase {
 public:
  CAuxInMix();
  ~CAuxInMix() override;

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

  // Logged.
  void SetMicOpen(bool open);
  bool IsMicOpen() const { return micOpen_.load(); }
  const CParStrmType* Type() const { return type_; }

 private:
  int32_t FrameBytes() const;

  CKAVODataInterface::audio_param audioParam_{0, 0, 16};
  CParStrmType* type_ = nullptr;
  CDatBuf* held_ = nullptr;
  std::atomic<bool> micOpen_{true};
};
