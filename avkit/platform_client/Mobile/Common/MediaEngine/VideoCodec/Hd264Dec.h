// Hd264Dec: the hardware H.264 decoder of the engine, behind VCodec, over
// hw264decoder and the platform's decompression session. A key frame
// (type 0) makes or keeps the session for its SPS and PPS; every frame is
// then queued for decoding and its picture arrives later, on the session's
// thread, as one contiguous I420 buffer with the frame's counter (type-5
// pictures one type-5 frame late, as CVDecBase holds them). A predicted
// frame before any key frame fails. Capability 1920 x 1200, rate value
// 270000, 30 frames per second, class 5; Param 30 answers 1.
//
// The decoder controller serialises the calls; pictures, and the output and
// held buffers, are handled on the session's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VDecBase.h"

class hw264decoder;
class Hd264Dec;

// Owns the hw264decoder and routes its pictures into Hd264Dec.
class Hd264DecBridge {
 public:
  explicit Hd264DecBridge(Hd264Dec* owner);
  ~Hd264DecBridge();
  Hd264DecBridge(const Hd264DecBridge&) = delete;
  Hd264DecBridge& operator=(const Hd264DecBridge&) = delete;

  hw264decoder& Decoder() { return *m_pDecoder; }

 private:
  static void Forward(void* owner, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                      int32_t height, int32_t strideY, int32_t strideUV, uint64_t indexAndFormat,
                      int32_t frameType);

  Hd264Dec* m_pOwner;
  std::unique_ptr<hw264decoder> m_pDecoder;
};

class Hd264Dec : public CVDecBase {
 public:
  static constexpr int32_t kMaxSide = 1920;

  Hd264Dec() = default;
  ~Hd264Dec() override;
  Hd264Dec(const Hd264Dec&) = delete;
  Hd264Dec& operator=(const Hd264Dec&) = delete;

  int Init(const void* param) override;
  int Uninit() override;
  int GetCapability(tagVCodecCapability* capability) override;
  int Process(const uint8_t* data, int32_t length, uint32_t counter, int32_t frameType) override;
  // 30 answers 1 (hardware decoder); the others as CVDecBase.
  int Param(int32_t code, int32_t* value) override;

  // A decoded picture from the bridge (the session's thread).
  void OnPicture(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, int32_t height,
                 int32_t strideY, int32_t strideUV, uint32_t frameIndex, int32_t frameType);

  Hd264DecBridge* Bridge() const { return m_pBridge.get(); }

 private:
  std::unique_ptr<Hd264DecBridge> m_pBridge;
  std::vector<uint8_t> m_output;
};
