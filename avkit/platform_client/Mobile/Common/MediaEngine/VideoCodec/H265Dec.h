// H265Dec: the software HEVC decoder of the engine (codec type 6), through
// the HEVC shim over libavcodec. Process splits the access unit at its
// Annex B start codes, decodes unit by unit and hands every picture, as
// one contiguous I420 buffer with QP 0, to the output function before it
// returns. Pictures beyond 2560 x 1600, and pictures that are not 8-bit
// 4:2:0, are not delivered. Owned by the decoder controller; one thread at
// a time.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VDecBase.h"

struct HevcShimContext;

class H265Dec : public CVDecBase {
 public:
  static constexpr int32_t kMaxWidth = 2560;
  static constexpr int32_t kMaxHeight = 1600;
  static constexpr int32_t kDescriptorBytes = 64;
  static constexpr int32_t kOutputBytes = kMaxWidth * kMaxHeight * 3 / 2 + kDescriptorBytes;

  // The model code of the running device.
  H265Dec();
  explicit H265Dec(int32_t modelCode);
  ~H265Dec() override;
  H265Dec(const H265Dec&) = delete;
  H265Dec& operator=(const H265Dec&) = delete;

  int Init(const void* param) override;
  int Uninit() override;
  int GetCapability(tagVCodecCapability* capability) override;
  int Process(const uint8_t* data, int32_t length, uint32_t counter, int32_t frameType) override;

 private:
  // 0 on a decoding error, else 1.
  int DecodeUnit(const uint8_t* unit, int32_t length, uint32_t counter);

  int32_t m_nModelCode;
  HevcShimContext* m_pShim = nullptr;
  std::vector<uint8_t> m_output;
};
