// CAuxInMix ("AuxInMix"): the send path's auxiliary mixer between the
// pre-processing node and the encoder. Each frame passes through in its
// own format; while the microphone is closed its samples are silenced, so
// only what the application mixes in is sent. The data observer's
// mix-to-send tap is added into the frame and the result goes to its send
// tap. The graph writes the microphone-open switch (open at creation).
// Runs on the capture thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "avkit/comp/libStreamFramework/CParserBase.h"

class CAuxInMix : public CXFormParserBase {
 public:
  CAuxInMix();
  ~CAuxInMix() override;

  int32_t EnumInputType(int32_t index, CParStrmType** out) override;
  int32_t CheckInputType(const CParStrmType* type) override;
  int32_t EnumOutputType(int32_t index, CParStrmType** out) override;
  int32_t CheckOutputType(const CParStrmType* type) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override { return 0; }
  int32_t Uninit() override;

  void SetMicOpen(bool open) { micOpen_.store(open); }
  bool IsMicOpen() const { return micOpen_.load(); }

 private:
  CDatBuf* held_ = nullptr;
  int32_t rate_ = 0;
  int32_t channels_ = 0;
  std::atomic<bool> micOpen_{true};
  std::vector<uint8_t> app_;
};
