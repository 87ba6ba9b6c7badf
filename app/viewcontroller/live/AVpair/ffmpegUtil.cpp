/*
 * Converts a picture from one pixel format and size to another by laying FFmpeg frames over the
 * caller's memory and running the scaler over them. The four public operations differ just in the
 * pair of formats they hand to one shared helper. That helper builds a new scaler context for each
 * call, so nothing carries over from one picture to the next.
 */
#include "app/viewcontroller/live/AVpair/ffmpegUtil.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// One conversion: both pictures laid over the caller's buffers, scaled
// with the fast bilinear filter, everything freed again.
void ffmpegUtilConvert(const uint8_t* src, AVPixelFormat srcFormat, int width, int height,
                       uint8_t* dst, AVPixelFormat dstFormat, int dstwidth, int dstheight) {
  // av_frame_alloc makes the frame struct without pixel memory, so freeing the frames leaves the
  // caller's buffers alone.
  AVFrame* in = av_frame_alloc();
  AVFrame* out = av_frame_alloc();
  if (in != nullptr && out != nullptr) {
    // Alignment 1 means rows without padding: an ARGB row 640 pixels wide takes 640 × 4 = 2560
    // bytes. Both buffers must be packed this way.
    av_image_fill_arrays(out->data, out->linesize, dst, dstFormat, dstwidth, dstheight, 1);
    av_image_fill_arrays(in->data, in->linesize, src, srcFormat, width, height, 1);
    SwsContext* sws = sws_getContext(width, height, srcFormat, dstwidth, dstheight, dstFormat,
                                     SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    // Without a context nothing is scaled and `dst` keeps its old bytes.
    if (sws != nullptr) {
      sws_scale(sws, in->data, in->linesize, 0, height, out->data, out->linesize);
      sws_freeContext(sws);
    }
  }
  // av_frame_free accepts a null frame, so this also holds when just one allocation succeeded.
  av_frame_free(&in);
  av_frame_free(&out);
}

}  // namespace

ffmpegUtil& ffmpegUtil::sharedInstance() {
  static ffmpegUtil instance;
  return instance;
}

void ffmpegUtil::yuv420p_2_rgb8888(const uint8_t* src, uint8_t* dst, int width, int height,
                                   int dstwidth, int dstheight) {
  ffmpegUtilConvert(src, AV_PIX_FMT_YUV420P, width, height, dst, AV_PIX_FMT_ARGB, dstwidth,
                    dstheight);
}

void ffmpegUtil::rgb8888_2_yuv420P(const uint8_t* src, uint8_t* dst_ptr_, int width, int height,
                                   int dstwidth, int dstheight) {
  ffmpegUtilConvert(src, AV_PIX_FMT_ARGB, width, height, dst_ptr_, AV_PIX_FMT_YUV420P, dstwidth,
                    dstheight);
}

void ffmpegUtil::nv12_2_rgb8888(const uint8_t* src, uint8_t* dst, int width, int height,
                                int dstwidth, int dstheight) {
  ffmpegUtilConvert(src, AV_PIX_FMT_NV12, width, height, dst, AV_PIX_FMT_ARGB, dstwidth,
                    dstheight);
}

void ffmpegUtil::rgb8888_2_nv12(const uint8_t* src, uint8_t* dst_ptr_, int width, int height,
                                int dstwidth, int dstheight) {
  ffmpegUtilConvert(src, AV_PIX_FMT_ARGB, width, height, dst_ptr_, AV_PIX_FMT_NV12, dstwidth,
                    dstheight);
}
