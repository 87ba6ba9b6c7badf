// VidConvertProc: converts video frames between the pixel formats of the
// application and the platform and the planar I420 of the codecs. The
// capture side (DoColorConvert) answers an I420 copy in a pooled block, or
// the frame itself when it already is I420 or its format has no conversion
// of its own; the display side (ConvertForRender) scales a decoded I420
// frame to the view's size and converts it to the renderer's format.
//
// A returned block goes back to its four-block pool when the call ends; the
// pool hands blocks out first in, first out, so the data stays intact until
// the caller's next calls have used the other three (a call of another
// size replaces the pool, and the old blocks go with it). Each user owns its own
// object, used on one thread; the pools lock themselves.
//
// Format codes (the frames' color_format): 0 I420; 2 YV12 (V plane before
// U); 4 UYVY and 5, 6 YUY2 (packed 4:2:2, stride 2 x width); 7 RGB565,
// 8 RGB24 (bytes B, G, R), rows of both padded to a multiple of 4 bytes;
// 9 RGB32 (bytes B, G, R, A). 1, 3 and codes above 9 have no conversion.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/MediaBuffer.h"
#include "avkit/platform_client/Mobile/Common/VideoFilter/VideoResizer.h"

inline constexpr int COLOR_FORMAT_I420 = 0;
inline constexpr int COLOR_FORMAT_YV12 = 2;
inline constexpr int COLOR_FORMAT_UYVY = 4;
inline constexpr int COLOR_FORMAT_YUY2_ALT = 5;
inline constexpr int COLOR_FORMAT_YUY2 = 6;
inline constexpr int COLOR_FORMAT_RGB565 = 7;
inline constexpr int COLOR_FORMAT_RGB24 = 8;
inline constexpr int COLOR_FORMAT_RGB32 = 9;

// A fixed-point colour matrix: three rows of three coefficients, three
// offsets and a shift; rounding adds 1 << (shift - 1) before the shift.
struct ColorCoeffs {
  int16_t coeffs[3][3];
  int16_t offsets[3];
  int16_t shift;
};

// Full-range BT.601 at scale 1024. YUV to RGB: the offsets are subtracted
// from (Y, U, V) before the rows apply. RGB to YUV: the offsets are added
// to the rows' results after the shift.
extern const ColorCoeffs kYuvToRgbCoeffs;
extern const ColorCoeffs kRgbToYuvCoeffs;

// The planes of an I420 frame of width x height: Y at the start, U after
// W x H and V after W x H x 5/4, W and H the size rounded down to even.
struct tagI420Planes {
  uint8_t* y = nullptr;
  uint8_t* u = nullptr;
  uint8_t* v = nullptr;
};
tagI420Planes LocateI420Planes(uint8_t* buffer, int width, int height);

// Conversions (source, destination, width, height). The I420 side holds
// the even part of the picture (an odd last column or row is left out).
using VidConvertFn = void (*)(const uint8_t* src, uint8_t* dst, int width, int height);
void ConvertI420ToRGB32(const uint8_t* src, uint8_t* dst, int width, int height);
void ConvertI420ToRGB24(const uint8_t* src, uint8_t* dst, int width, int height);
void ConvertI420ToRGB565(const uint8_t* src, uint8_t* dst, int width, int height);
void ConvertRGB32ToI420(const uint8_t* src, uint8_t* dst, int width, int height);
void ConvertRGB24ToI420(const uint8_t* src, uint8_t* dst, int width, int height);
void ConvertRGB565ToI420(const uint8_t* src, uint8_t* dst, int width, int height);
void ConvertYUY2ToI420(const uint8_t* src, uint8_t* dst, int width, int height);
void ConvertUYVYToI420(const uint8_t* src, uint8_t* dst, int width, int height);
// YV12 to I420 and back.
void SwapChromaPlanes(const uint8_t* src, uint8_t* dst, int width, int height);

// Bytes of one row of a packed RGB frame of `bitsPerPixel`, padded to a
// multiple of 4 bytes.
int PaddedRowBytes(int width, int bitsPerPixel);

class VidConvertProc {
 public:
  static constexpr uint32_t kPoolBlocks = 4;

  VidConvertProc();
  ~VidConvertProc();
  VidConvertProc(const VidConvertProc&) = delete;
  VidConvertProc& operator=(const VidConvertProc&) = delete;

  // The I420 form of a captured frame: the frame itself for I420 and for
  // codes without a conversion of their own, else a pooled block; null
  // (logged) when no block is free.
  uint8_t* DoColorConvert(int format, uint8_t* frame, int width, int height, int frameRate,
                          int reserved);
  // A decoded I420 frame in the renderer's format and size: the frame
  // itself for I420 at equal sizes (and while no conversion was selected),
  // else a pooled block; null when no block is free.
  uint8_t* ConvertForRender(int format, uint8_t* frame, int srcWidth, int srcHeight,
                            int dstWidth, int dstHeight);

  // The pools in use (empty handles before the first call of each side).
  xp_shared_ptr<MediaBufferPool> CapturePool() const { return m_capturePool; }
  xp_shared_ptr<MediaBufferPool> RenderPool() const { return m_renderPool; }

 private:
  // Scales an I420 frame with the resizer, or with the library scaler
  // where the resizer refuses (above 640 x 480, odd sizes); false when the
  // even part of a size is empty.
  bool scaleI420(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst, int dstWidth,
                 int dstHeight);

  VidConvertFn m_pfnConvert = nullptr;
  xp_shared_ptr<MediaBufferPool> m_capturePool;
  xp_shared_ptr<MediaBufferPool> m_renderPool;
  CVideoResizer m_resizer;
};
