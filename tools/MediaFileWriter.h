// MediaFileWriter: the authoring tools' way of writing pictures into a
// media file with FFmpeg's libraries (the first-run movie, the live tip's
// GIF): one stream, an encoder the tool configures, the muxer's header
// with the tool's options, each picture encoded and laid down for its
// duration, and the trailer. Owns FFmpeg's objects, so every early return
// frees them. Header only: the tools are single sources.
#pragma once

#include <functional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

class MediaFileWriter {
 public:
  MediaFileWriter() = default;
  MediaFileWriter(const MediaFileWriter&) = delete;
  MediaFileWriter& operator=(const MediaFileWriter&) = delete;
  ~MediaFileWriter() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&enc_);
    if (fmt_) {
      if (fmt_->pb) avio_closep(&fmt_->pb);
      avformat_free_context(fmt_);
    }
  }

  // Opens `path` with the muxer `format` and `codec`, which `configure`
  // sets up (size, pixel format, time base, options) before it is opened;
  // writes the header with `muxerOptions` and gets a frame of the
  // encoder's size and format ready. False on any failure.
  bool open(const char* format, const std::string& path, const AVCodec* codec,
            const std::function<void(AVCodecContext&)>& configure, AVDictionary** muxerOptions) {
    if (!codec || !frame_ || !packet_) return false;
    if (avformat_alloc_output_context2(&fmt_, nullptr, format, path.c_str()) < 0 || !fmt_) return false;
    enc_ = avcodec_alloc_context3(codec);
    if (!enc_) return false;
    configure(*enc_);
    if (fmt_->oformat->flags & AVFMT_GLOBALHEADER) enc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc_, codec, nullptr) < 0) return false;
    stream_ = avformat_new_stream(fmt_, nullptr);
    if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, enc_) < 0) return false;
    stream_->time_base = enc_->time_base;
    if (avio_open(&fmt_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(fmt_, muxerOptions) < 0) return false;
    frame_->format = enc_->pix_fmt;
    frame_->width = enc_->width;
    frame_->height = enc_->height;
    return av_frame_get_buffer(frame_, 0) >= 0;
  }

  // The frame to fill for the next picture (writable), null on failure.
  AVFrame* nextFrame() { return av_frame_make_writable(frame_) < 0 ? nullptr : frame_; }

  // Encodes the frame at `pts` (the encoder's time base), each packet
  // lasting `duration`.
  bool write(int64_t pts, int64_t duration) {
    frame_->pts = pts;
    return drain(frame_, duration);
  }

  // Flushes the encoder and writes the trailer.
  bool finish(int64_t duration) { return drain(nullptr, duration) && av_write_trailer(fmt_) >= 0; }

 private:
  bool drain(const AVFrame* frame, int64_t duration) {
    if (avcodec_send_frame(enc_, frame) < 0) return false;
    while (true) {
      const int got = avcodec_receive_packet(enc_, packet_);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return false;
      // Each picture lasts its own time, so the last one counts too.
      packet_->duration = duration;
      av_packet_rescale_ts(packet_, enc_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      if (av_interleaved_write_frame(fmt_, packet_) < 0) return false;
    }
  }

  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* enc_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = av_frame_alloc();
  AVPacket* packet_ = av_packet_alloc();
};
