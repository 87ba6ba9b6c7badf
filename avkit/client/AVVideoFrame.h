// corvane::av::VideoFrame: the frame record that crosses the kit's video
// paths (camera, previews, external capture, the public layer): the
// owner's identifier (empty for the local camera), the description, and
// the pixels, which the record does not own.
#pragma once

#include <cstdint>
#include <string>

namespace corvane::av {

struct VideoFrameDesc {
  // 0 (I420) for remote and external frames, 3 for camera frames (NV12:
  // the luma plane, then one interleaved half-height chroma plane).
  int32_t color_format = 8;
  uint32_t width = 0;
  uint32_t height = 0;
  // 0 to 3.
  int32_t rotate = 0;
  // 1 main video (camera or external capture), 2 screen video.
  int32_t src_type = 1;
};

struct VideoFrame {
  std::string identifier;
  VideoFrameDesc desc;
  uint32_t data_size = 0;
  uint8_t* data = nullptr;
};

}  // namespace corvane::av
