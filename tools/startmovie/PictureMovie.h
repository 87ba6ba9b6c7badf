// writePictureMovie: the movie tools' way of laying drawn pictures down as
// an MP4 movie: H.264 through libx264 (MPEG-4 Part 2 at a bit rate when
// that encoder is missing), the index first (the player reads the header
// before the pictures), each picture one tick of 1/fps. Header only: the
// tools are single sources.
#pragma once

#include <functional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/ui/Image.h"
#include "tools/MediaFileWriter.h"

struct PictureMovie {
  int width = 0;
  int height = 0;
  int fps = 0;
  int frames = 0;
  int gop = 0;             // pictures from one key picture to the next
  const char* crf = "";    // libx264's quality
  int fallbackBitRate = 0;  // the other encoder's bits a second
};

// The picture of frame i, width x height pixels; none stops the writing.
inline bool writePictureMovie(const std::string& path, const PictureMovie& movie,
                              const std::function<plat::ui::Image::Ptr(int)>& frameAt) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return false;
  const auto configure = [&](AVCodecContext& enc) {
    enc.width = movie.width;
    enc.height = movie.height;
    enc.pix_fmt = AV_PIX_FMT_YUV420P;
    enc.time_base = AVRational{1, movie.fps};
    enc.framerate = AVRational{movie.fps, 1};
    enc.gop_size = movie.gop;
    if (std::string(codec->name) == "libx264") {
      av_opt_set(enc.priv_data, "crf", movie.crf, 0);
      av_opt_set(enc.priv_data, "preset", "slow", 0);
      av_opt_set(enc.priv_data, "tune", "animation", 0);
    } else {
      enc.bit_rate = movie.fallbackBitRate;
    }
  };
  MediaFileWriter out;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "+faststart", 0);
  const bool opened = out.open("mp4", path, codec, configure, &options);
  av_dict_free(&options);
  if (!opened) return false;
  struct Scaler {
    SwsContext* sws = nullptr;
    ~Scaler() { sws_freeContext(sws); }
  } scaler;
  scaler.sws = sws_getContext(movie.width, movie.height, AV_PIX_FMT_RGB32, movie.width, movie.height,
                              AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!scaler.sws) return false;
  for (int i = 0; i < movie.frames; ++i) {
    const plat::ui::Image::Ptr picture = frameAt(i);
    AVFrame* frame = out.nextFrame();
    if (!picture || !frame) return false;
    // The scaler reads width x height pixels of it.
    if (picture->pixelWidth() != movie.width || picture->pixelHeight() != movie.height) return false;
    const uint8_t* source[4] = {reinterpret_cast<const uint8_t*>(picture->pixels().data()), nullptr, nullptr,
                                nullptr};
    const int sourceStride[4] = {picture->pixelWidth() * 4, 0, 0, 0};
    sws_scale(scaler.sws, source, sourceStride, 0, movie.height, frame->data, frame->linesize);
    if (!out.write(i, 1)) return false;
  }
  return out.finish(1);
}
