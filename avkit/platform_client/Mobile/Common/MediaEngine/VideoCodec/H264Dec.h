// H264Dec: the software H.264 decoder of the engine (codec types 3 to 5),
// over libavcodec. Process decodes one access unit and hands its picture,
// as one contiguous I420 buffer with the picture's QP, to the output
// function before it returns; type-5 pictures are shown one type-5 frame
// late (CVDecBase). Pictures beyond 1920 x 1200, and pictures that are not
// 8-bit 4:2:0, deliver nothing.
//
// Its capability depends on the device model code (10 frames per second on
// model code 4 and on models the device table does not know, 15 on model
// code 5, else 30). Owned by the decoder controller; one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VDecBase.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class H264Dec : public CVDecBase {
 public:
  static constexpr int32_t kMaxWidth = 1920;
  static constexpr int32_t kMaxHeight = 1200;
  static constexpr int32_t kOutputBytes = kMaxWidth * kMaxHeight * 3 / 2;

  // The model code of the running device.
  H264Dec();
  explicit H264Dec(int32_t modelCode);
  ~H264Dec() override;
  H264Dec(const H264Dec&) = delete;
  H264Dec& operator=(const H264Dec&) = delete;

  int Init(const void* param) override;
  int Uninit() override;
  int GetCapability(tagVCodecCapability* capability) override;
  int Process(const uint8_t* data, int32_t length, uint32_t counter, int32_t frameType) override;

 private:
  int32_t m_nModelCode;
  AVCodecContext* m_pContext = nullptr;
  AVFrame* m_pFrame = nullptr;
  AVPacket* m_pPacket = nullptr;
  std::vector<uint8_t> m_output;
  // The access unit with the zero padding libavcodec reads past its end.
  std::vector<uint8_t> m_input;
};
