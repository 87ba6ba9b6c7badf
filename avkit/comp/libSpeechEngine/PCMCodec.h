// The pass-through pair (codec type 4097): the packet is the 16-bit PCM
// frame itself. Owned by their node.
#pragma once

#include <cstdint>

#include "avkit/comp/libSpeechEngine/CodecBase.h"

class CPCMEnc : public CEncBase {
 public:
  static CEncBase* Create(int32_t rate, int32_t channels, int32_t duration, int32_t codecType,
                          int32_t bitRate, int32_t channels2);
  // One frame's bytes: rate / 25.
  static int32_t MaxEncodedSize(int32_t rate, int32_t channels, int32_t duration, int32_t codecType,
                                int32_t bitRate, int32_t channels2);

  int32_t GetEncoded(uint8_t* out, int32_t capacity) override;
  int32_t Reset() override;
  int32_t SetBitRate(int32_t) override { return 0; }

 private:
  CPCMEnc() = default;
};

class CPCMDec : public CDecBase {
 public:
  static CDecBase* Create(int32_t rate, int32_t channels, int32_t duration, int32_t codecType);

  // Copies min(capacity, packet length) bytes.
  int32_t GetFrame(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status) override;
  int32_t Reset() override;
};
