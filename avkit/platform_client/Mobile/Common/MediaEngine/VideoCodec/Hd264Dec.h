// Hd264Dec: the hardware H.264 decoder of the engine, behind VCodec. The
// platform's hardware decoding session is not part of this build yet: the
// decoder initialises, states its capability (1920 x 1200, rate value
// 270000, 30 frames per second, class 5) and its hardware state (Param 30
// answers 1), and every Process fails, so the decoder controller marks the
// hardware decoder as failed and switches to H264Dec at the next key frame.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VDecBase.h"

class Hd264Dec : public CVDecBase {
 public:
  Hd264Dec() = default;
  ~Hd264Dec() override;

  int Init(const void* param) override;
  int Uninit() override;
  int GetCapability(tagVCodecCapability* capability) override;
  int Process(const uint8_t* data, int32_t length, uint32_t counter, int32_t frameType) override;
  // 30 answers 1 (hardware decoder); the others as CVDecBase.
  int Param(int32_t code, int32_t* value) override;
};
