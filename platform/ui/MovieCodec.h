// The FFmpeg side of the movie classes (MovieAsset, MovieExportSession,
// MovieReader): owners of FFmpeg's objects, the one way a movie file is
// opened, decoders and the conversion of decoded pictures into images.
// Included by their sources only: it brings FFmpeg's headers.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/ui/Image.h"

namespace plat::ui::moviecodec {

// Owners of the FFmpeg objects, so every early return frees them.
struct InputFile {
  AVFormatContext* fmt = nullptr;
  ~InputFile() {
    if (fmt) avformat_close_input(&fmt);
  }
  // Only plain files through the MP4/QuickTime reader: a movie may come
  // from a peer, and FFmpeg's other readers (playlists, concatenations)
  // would open further files or addresses that the movie names.
  bool open(const std::string& path) {
    // FFmpeg's own log would print every complaint about a damaged movie;
    // failures are told through the answers.
    static const bool quiet = [] {
      av_log_set_level(AV_LOG_FATAL);
      return true;
    }();
    (void)quiet;
    const AVInputFormat* mp4 = av_find_input_format("mp4");
    if (!mp4) return false;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&fmt, ("file:" + path).c_str(), mp4, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    return avformat_find_stream_info(fmt, nullptr) >= 0;
  }
};
struct Codec {
  AVCodecContext* ctx = nullptr;
  ~Codec() { avcodec_free_context(&ctx); }
};
struct Frame {
  AVFrame* f = av_frame_alloc();
  ~Frame() { av_frame_free(&f); }
};
struct Packet {
  AVPacket* p = av_packet_alloc();
  ~Packet() { av_packet_free(&p); }
};
struct Scaler {
  SwsContext* sws = nullptr;
  ~Scaler() { sws_freeContext(sws); }
};

inline bool openDecoder(AVStream* stream, Codec& codec) {
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) return false;
  codec.ctx = avcodec_alloc_context3(decoder);
  if (!codec.ctx || avcodec_parameters_to_context(codec.ctx, stream->codecpar) < 0) return false;
  codec.ctx->pkt_timebase = stream->time_base;
  return avcodec_open2(codec.ctx, decoder, nullptr) >= 0;
}

// Clockwise degrees the stream asks its pictures to be turned by.
inline int rotationOf(AVStream* stream) {
  const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
  if (!matrix) return 0;
  const double degrees = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
  int turn = static_cast<int>(std::lround(degrees / 90.0)) * 90 % 360;
  return turn < 0 ? turn + 360 : turn;
}

// The decoded picture as an image, upright. `scaler` keeps the converter
// between the pictures of one stream (none: one for this picture).
inline Image::Ptr imageFromFrame(const AVFrame* frame, int rotation, Scaler* scaler = nullptr) {
  Scaler own;
  Scaler& use = scaler ? *scaler : own;
  use.sws = sws_getCachedContext(use.sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 frame->width, frame->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr,
                                 nullptr);
  if (!use.sws) return nullptr;
  // The converter writes whole aligned blocks, past the end of a row of
  // an odd width: it writes into padded rows, which are then copied.
  uint8_t* padded[4] = {nullptr, nullptr, nullptr, nullptr};
  int paddedStride[4] = {0, 0, 0, 0};
  if (av_image_alloc(padded, paddedStride, frame->width, frame->height, AV_PIX_FMT_RGB32, 64) < 0) return nullptr;
  sws_scale(use.sws, frame->data, frame->linesize, 0, frame->height, padded, paddedStride);
  auto image = std::make_shared<Image>(frame->width, frame->height);
  auto* rows = reinterpret_cast<uint8_t*>(image->mutablePixels().data());
  const size_t rowBytes = static_cast<size_t>(frame->width) * 4;
  for (int y = 0; y < frame->height; ++y) {
    std::memcpy(rows + rowBytes * y, padded[0] + static_cast<ptrdiff_t>(paddedStride[0]) * y, rowBytes);
  }
  av_freep(&padded[0]);
  Image::Ptr upright = image;
  switch (rotation) {
    case 90: upright = Image::imageWithImage(image, 1, ImageOrientation::Right); break;
    case 180: upright = Image::imageWithImage(image, 1, ImageOrientation::Down); break;
    case 270: upright = Image::imageWithImage(image, 1, ImageOrientation::Left); break;
    default: return upright;
  }
  return upright ? upright->uprightImage() : nullptr;
}

}  // namespace plat::ui::moviecodec
