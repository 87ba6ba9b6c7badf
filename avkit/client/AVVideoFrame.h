// The frame record that crosses the kit's video paths (camera, external
// capture, remote and screen previews), its description, the external
// capture ability record and the video control's callback shapes.
//
// A record never owns its pixels: `data` points into a buffer of whoever
// hands the record on, valid only during the call that receives it.
#pragma once

#include <cstdint>
#include <string>

namespace corvane::av {

// Pixel layouts: planar 4:2:0 (luma, then the two quarter-size chroma
// planes) and the camera's packed NV12 (luma, then one interleaved
// half-height chroma plane).
inline constexpr int32_t COLOR_FORMAT_I420 = 0;
inline constexpr int32_t COLOR_FORMAT_NV12 = 3;
// Source types: main (camera or external capture) and screen video.
inline constexpr int32_t VIDEO_SRC_TYPE_CAMERA = 1;
inline constexpr int32_t VIDEO_SRC_TYPE_SCREEN = 2;

struct VideoFrameDesc {
  int32_t color_format = 8;
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t rotate = 0;
  int32_t src_type = VIDEO_SRC_TYPE_CAMERA;
};

struct VideoFrame {
  std::string identifier;
  VideoFrameDesc desc;
  uint32_t data_size = 0;
  uint8_t* data = nullptr;
};

struct ExternalCaptureAbility {
  std::string device_id;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t fps = 0;
};

}  // namespace corvane::av
