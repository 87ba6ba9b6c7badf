// Movie files for the tests of the pickers, the conversion and the player:
// an MP4 with one MPEG-4 picture stream of `frames` frames at `fps`, each
// frame one colour (the first `first`, the others `rest`), or painted
// frame by frame (writePaintedMovie), written with FFmpeg. Its container
// lasts frames / fps seconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

namespace movietest {

struct Rgb {
  uint8_t r, g, b;
};

// Paints columns [fromX, toX) of the frame in one colour.
inline void fillColumns(AVFrame* frame, Rgb c, int fromX, int toX) {
  // BT.601 limited range.
  const int y = ((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8) + 16;
  const int u = ((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8) + 128;
  const int v = ((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8) + 128;
  for (int row = 0; row < frame->height; ++row) {
    for (int col = fromX; col < toX; ++col) frame->data[0][row * frame->linesize[0] + col] = static_cast<uint8_t>(y);
  }
  for (int row = 0; row < frame->height / 2; ++row) {
    for (int col = fromX / 2; col < toX / 2; ++col) {
      frame->data[1][row * frame->linesize[1] + col] = static_cast<uint8_t>(u);
      frame->data[2][row * frame->linesize[2] + col] = static_cast<uint8_t>(v);
    }
  }
}

inline void fillFrame(AVFrame* frame, Rgb c) { fillColumns(frame, c, 0, frame->width); }

// Paints frame `index` (YUV 4:2:0 of the movie's size).
using FramePainter = std::function<void(AVFrame* frame, int index)>;

inline bool writePaintedMovie(const std::string& path, int frames, int fps, int width, int height,
                              const FramePainter& paint) {
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()) < 0 || !out) return false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVStream* stream = avformat_new_stream(out, nullptr);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool ok = enc && stream && frame && packet;
  if (ok) {
    enc->width = width;
    enc->height = height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, fps};
    enc->framerate = AVRational{fps, 1};
    enc->gop_size = 10;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, enc) >= 0;
  }
  if (ok) {
    stream->time_base = enc->time_base;
    ok = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
  }
  if (ok) {
    frame->format = enc->pix_fmt;
    frame->width = width;
    frame->height = height;
    ok = av_frame_get_buffer(frame, 0) >= 0;
  }
  auto drain = [&](const AVFrame* f) {
    if (avcodec_send_frame(enc, f) < 0) return false;
    while (avcodec_receive_packet(enc, packet) == 0) {
      // Each frame lasts one tick: the last one counts in the duration.
      packet->duration = 1;
      av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(out, packet) < 0) return false;
    }
    return true;
  };
  for (int i = 0; ok && i < frames; ++i) {
    ok = av_frame_make_writable(frame) >= 0;
    paint(frame, i);
    frame->pts = i;
    ok = ok && drain(frame);
  }
  ok = ok && drain(nullptr) && av_write_trailer(out) >= 0;
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

inline bool writeMovie(const std::string& path, int frames, int fps, int width = 64, int height = 48,
                       Rgb first = {255, 0, 0}, Rgb rest = {0, 0, 255}) {
  return writePaintedMovie(path, frames, fps, width, height,
                           [&](AVFrame* frame, int index) { fillFrame(frame, index == 0 ? first : rest); });
}

}  // namespace movietest
