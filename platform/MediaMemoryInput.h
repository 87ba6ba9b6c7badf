// MediaMemoryInput: bytes in memory (a peer's download, a file read
// whole) opened by one FFmpeg reader, no other probed, and the decoder of
// one of its streams, for the platform's readers of voice clips and
// animated pictures. Owns FFmpeg's objects, so every early return frees
// them. Included by their sources only: it brings FFmpeg's headers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace plat {

class MediaMemoryInput {
 public:
  // The bytes must outlive the input.
  explicit MediaMemoryInput(const std::vector<uint8_t>& bytes) : bytes_(&bytes) {}
  MediaMemoryInput(const MediaMemoryInput&) = delete;
  MediaMemoryInput& operator=(const MediaMemoryInput&) = delete;
  ~MediaMemoryInput() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (io_) av_freep(&io_->buffer);
    avio_context_free(&io_);
  }

  // Opens the bytes with the reader of that name ("mp4", "gif"); false
  // when it is missing or the bytes are none of its files.
  bool open(const char* readerName) {
    const AVInputFormat* reader = av_find_input_format(readerName);
    if (!reader) return false;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
    if (!buffer) return false;
    io_ = avio_alloc_context(buffer, kBufferSize, 0, this, &MediaMemoryInput::read, nullptr, &MediaMemoryInput::seek);
    if (!io_) {
      av_free(buffer);
      return false;
    }
    format = avformat_alloc_context();
    if (!format) return false;
    format->pb = io_;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure the context is freed and the pointer cleared.
    return avformat_open_input(&format, nullptr, reader, nullptr) >= 0;
  }

  // Opens the decoder of a stream's parameters, with a packet and a frame
  // to read into.
  bool openDecoder(const AVCodecParameters& parameters) {
    const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id);
    codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!codec || avcodec_parameters_to_context(codec, &parameters) < 0 || avcodec_open2(codec, decoder, nullptr) < 0) {
      return false;
    }
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    return packet && frame;
  }

  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;

 private:
  static constexpr int kBufferSize = 4096;

  static int read(void* opaque, uint8_t* buffer, int size) {
    auto* in = static_cast<MediaMemoryInput*>(opaque);
    const size_t left = in->bytes_->size() - std::min(in->position_, in->bytes_->size());
    if (left == 0) return AVERROR_EOF;
    const size_t n = std::min(left, static_cast<size_t>(std::max(size, 0)));
    std::memcpy(buffer, in->bytes_->data() + in->position_, n);
    in->position_ += n;
    return static_cast<int>(n);
  }

  static int64_t seek(void* opaque, int64_t offset, int whence) {
    auto* in = static_cast<MediaMemoryInput*>(opaque);
    const auto size = static_cast<int64_t>(in->bytes_->size());
    if (whence & AVSEEK_SIZE) return size;
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: base = 0; break;
      case SEEK_CUR: base = static_cast<int64_t>(in->position_); break;
      case SEEK_END: base = size; break;
      default: return -1;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    in->position_ = static_cast<size_t>(target);
    return target;
  }

  const std::vector<uint8_t>* bytes_;
  size_t position_ = 0;
  AVIOContext* io_ = nullptr;
};

}  // namespace plat
