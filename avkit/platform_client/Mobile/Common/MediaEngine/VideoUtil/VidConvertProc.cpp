#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/VidConvertProc.h"

#include <libyuv/scale.h>

#include <vector>

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace vidconvert_detail {
constexpr const char* kModule = "MediaEngine";
constexpr const char* kSource = "platform_client/Mobile/Common/MediaEngine/VideoUtil/VidConvertProc";
constexpr int kNotableLevel = 4;

// Bytes of width x height x numerator / denominator, 0 for a size that is
// not positive or does not fit a pool's 32-bit block size.
uint32_t frameBytes(int width, int height, int numerator, int denominator) {
  if (width <= 0 || height <= 0) return 0;
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) *
                         static_cast<uint64_t>(numerator) / static_cast<uint64_t>(denominator);
  return bytes > UINT32_MAX ? 0 : static_cast<uint32_t>(bytes);
}

void ensurePool(xp_shared_ptr<MediaBufferPool>* pool, uint32_t blockSize) {
  if (*pool && (*pool)->GetBlockSize() == blockSize) return;
  // Buffers still out keep the old pool alive.
  *pool = xp_shared_ptr<MediaBufferPool>(new MediaBufferPool(VidConvertProc::kPoolBlocks, blockSize));
}

VidConvertFn captureConversion(int format) {
  switch (format) {
    case COLOR_FORMAT_YV12: return &SwapChromaPlanes;
    case COLOR_FORMAT_UYVY: return &ConvertUYVYToI420;
    case COLOR_FORMAT_YUY2_ALT:
    case COLOR_FORMAT_YUY2: return &ConvertYUY2ToI420;
    case COLOR_FORMAT_RGB565: return &ConvertRGB565ToI420;
    case COLOR_FORMAT_RGB24: return &ConvertRGB24ToI420;
    case COLOR_FORMAT_RGB32: return &ConvertRGB32ToI420;
    default: return nullptr;
  }
}

VidConvertFn displayConversion(int format) {
  switch (format) {
    case COLOR_FORMAT_YV12: return &SwapChromaPlanes;
    case COLOR_FORMAT_RGB565: return &ConvertI420ToRGB565;
    case COLOR_FORMAT_RGB24: return &ConvertI420ToRGB24;
    case COLOR_FORMAT_RGB32: return &ConvertI420ToRGB32;
    default: return nullptr;
  }
}

}  // namespace vidconvert_detail

VidConvertProc::VidConvertProc() { m_resizer.Init(); }

VidConvertProc::~VidConvertProc() {
  m_resizer.Free();
  m_renderPool.release();
  m_capturePool.release();
}

uint8_t* VidConvertProc::DoColorConvert(int format, uint8_t* frame, int width, int height,
                                        int frameRate, int /*reserved*/) {
  if (!frame) return nullptr;
  vidconvert_detail::ensurePool(&m_capturePool, vidconvert_detail::frameBytes(width, height, 3, 2));
  if (format == COLOR_FORMAT_I420) {
    m_pfnConvert = nullptr;
    return frame;
  }
  // A code without a conversion of its own passes the frame on as it is:
  // converting it by an earlier code's rule would read a frame of another
  // layout (an RGB32 rule reads 4 bytes a pixel) past its end. The encoder
  // takes such frames as they come.
  VidConvertFn convert = vidconvert_detail::captureConversion(format);
  if (!convert) return frame;
  m_pfnConvert = convert;
  xp_shared_ptr<CMediaBuffer> block;
  if (!MediaBufferPool::GetBuffer(m_capturePool, &block)) {
    LogWriter::Print(LogWriter::Instance(), vidconvert_detail::kNotableLevel,
                     vidconvert_detail::kModule, vidconvert_detail::kSource, __LINE__,
                     "DoColorConvert",
                     "ERROR. SendFrameToEnc: pcOut == NULL. pFrameData = %p, video format = %d, "
                     "width = %d, height = %d, enc fps = %d.\n",
                     static_cast<void*>(frame), format, width, height, frameRate);
    return nullptr;
  }
  m_pfnConvert(frame, block->GetData(), width, height);
  // The block goes back to the pool here; the pool hands out the other
  // three before it again.
  return block->GetData();
}

bool VidConvertProc::scaleI420(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst,
                               int dstWidth, int dstHeight) {
  if (m_resizer.ScaleI420(src, srcWidth, srcHeight, dst, dstWidth, dstHeight)) return true;
  // The resizer takes even sizes up to 640 x 480; the library scales the
  // rest, over the even part of each frame as the conversions see it.
  const int sw = srcWidth & ~1;
  const int sh = srcHeight & ~1;
  const int dw = dstWidth & ~1;
  const int dh = dstHeight & ~1;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return false;
  const tagI420Planes in = LocateI420Planes(const_cast<uint8_t*>(src), srcWidth, srcHeight);
  const tagI420Planes out = LocateI420Planes(dst, dstWidth, dstHeight);
  return libyuv::I420Scale(in.y, sw, in.u, sw / 2, in.v, sw / 2, sw, sh, out.y, dw, out.u, dw / 2,
                           out.v, dw / 2, dw, dh, libyuv::kFilterBilinear) == 0;
}

uint8_t* VidConvertProc::ConvertForRender(int format, uint8_t* frame, int srcWidth, int srcHeight,
                                          int dstWidth, int dstHeight) {
  if (!frame) return nullptr;
  const bool sameSize = srcWidth == dstWidth && srcHeight == dstHeight;
  bool rescaleOnly = false;
  if (format == COLOR_FORMAT_I420) {
    if (sameSize) return frame;
    rescaleOnly = true;
  } else {
    if (VidConvertFn convert = vidconvert_detail::displayConversion(format)) m_pfnConvert = convert;
    if (!m_pfnConvert) return frame;
  }
  const uint32_t blockSize = vidconvert_detail::frameBytes(dstWidth, dstHeight, 4, 1);
  if (blockSize == 0 || srcWidth <= 0 || srcHeight <= 0) return nullptr;
  vidconvert_detail::ensurePool(&m_renderPool, blockSize);
  xp_shared_ptr<CMediaBuffer> block;
  if (!MediaBufferPool::GetBuffer(m_renderPool, &block) || !block->GetData()) return nullptr;
  uint8_t* out = block->GetData();
  if (rescaleOnly) {
    if (!scaleI420(frame, srcWidth, srcHeight, out, dstWidth, dstHeight)) return nullptr;
  } else if (!sameSize) {
    std::vector<uint8_t> scaled(vidconvert_detail::frameBytes(dstWidth, dstHeight, 3, 2));
    if (!scaleI420(frame, srcWidth, srcHeight, scaled.data(), dstWidth, dstHeight)) return nullptr;
    m_pfnConvert(scaled.data(), out, dstWidth, dstHeight);
  } else {
    m_pfnConvert(frame, out, dstWidth, dstHeight);
  }
  return out;
}
