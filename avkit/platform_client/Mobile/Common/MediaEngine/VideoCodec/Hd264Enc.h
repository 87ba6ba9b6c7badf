// Hd264Enc: the hardware H.264 encoder behind VCodec. This terminal has no
// hardware encoder to drive: the encoder cannot be opened (Init answers 0,
// which makes the controller set its hardware error flag), encodes nothing
// and handles no parameter code.
#pragma once

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VCodec.h"

class Hd264Enc final : public VCodec {
 public:
  int Init(const void*) override { return 0; }
  int Uninit() override { return 1; }
  void SetCallback(void*, VCodecOutputFn, uintptr_t) override {}
  int GetCapability(tagVCodecCapability*) override { return 0; }
  int Process(const uint8_t*, int32_t, uint32_t, int32_t) override { return 0; }
  int Param(int32_t, int32_t*) override { return 0; }
};
