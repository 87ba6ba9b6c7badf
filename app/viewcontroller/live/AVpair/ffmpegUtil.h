// ffmpegUtil: pixel-format conversion and scaling in one step with FFmpeg's
// scaler: planar YUV 4:2:0 and NV12 to and from 32-bit ARGB (bytes A, R, G,
// B). The caller provides buffers of the sizes each operation writes; the
// conversions check nothing. Process-wide; no state of its own.
#pragma once

#include <cstdint>

class ffmpegUtil {
 public:
  static ffmpegUtil& sharedInstance();

  // Writes dstwidth × dstheight × 4 bytes.
  void yuv420p_2_rgb8888(const uint8_t* src, uint8_t* dst, int width, int height, int dstwidth,
                         int dstheight);
  // Writes Y of dstwidth × dstheight, then U and V of a quarter each.
  void rgb8888_2_yuv420P(const uint8_t* src, uint8_t* dst_ptr_, int width, int height,
                         int dstwidth, int dstheight);
  // Writes dstwidth × dstheight × 4 bytes.
  void nv12_2_rgb8888(const uint8_t* src, uint8_t* dst, int width, int height, int dstwidth,
                      int dstheight);
  // Writes dstwidth × dstheight × 3 / 2 bytes.
  void rgb8888_2_nv12(const uint8_t* src, uint8_t* dst_ptr_, int width, int height, int dstwidth,
                      int dstheight);

 private:
  ffmpegUtil() = default;
};
