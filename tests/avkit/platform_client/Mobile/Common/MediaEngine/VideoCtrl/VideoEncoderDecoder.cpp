#include <cstring>
#include <utility>

#include "VideoEncoderTestSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace videoencoder_test {

struct StreamDecoder::Impl {
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
};

StreamDecoder::StreamDecoder() : impl_(std::make_unique<Impl>()) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  impl_->ctx = avcodec_alloc_context3(codec);
  impl_->ctx->thread_count = 1;
  impl_->ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
  impl_->ctx->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_BUFFER;
  avcodec_open2(impl_->ctx, codec, nullptr);
  impl_->frame = av_frame_alloc();
  impl_->packet = av_packet_alloc();
}

StreamDecoder::~StreamDecoder() {
  av_packet_free(&impl_->packet);
  av_frame_free(&impl_->frame);
  avcodec_free_context(&impl_->ctx);
}

bool StreamDecoder::Decode(const std::vector<uint8_t>& bytes, int* width, int* height,
                           std::vector<uint8_t>* luma) {
  *width = *height = 0;
  luma->clear();
  if (av_new_packet(impl_->packet, static_cast<int>(bytes.size())) < 0) return false;
  std::memcpy(impl_->packet->data, bytes.data(), bytes.size());
  const int sent = avcodec_send_packet(impl_->ctx, impl_->packet);
  av_packet_unref(impl_->packet);
  if (sent < 0) return false;
  const int got = avcodec_receive_frame(impl_->ctx, impl_->frame);
  if (got == AVERROR(EAGAIN)) return true;
  if (got < 0) return false;
  if (impl_->frame->decode_error_flags != 0 || (impl_->frame->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
    av_frame_unref(impl_->frame);
    return false;
  }
  *width = impl_->frame->width;
  *height = impl_->frame->height;
  for (int y = 0; y < *height; ++y) {
    const uint8_t* row = impl_->frame->data[0] + static_cast<ptrdiff_t>(y) * impl_->frame->linesize[0];
    luma->insert(luma->end(), row, row + *width);
  }
  av_frame_unref(impl_->frame);
  return true;
}

namespace {

// Receives every picture the decoder has ready; false on an error, a
// damaged picture or one of another size.
bool TakePictures(AVCodecContext* ctx, AVFrame* frame, int width, int height,
                  std::vector<std::vector<uint8_t>>* pictures) {
  for (;;) {
    const int got = avcodec_receive_frame(ctx, frame);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return false;
    const bool good = frame->width == width && frame->height == height &&
                      frame->format == AV_PIX_FMT_YUV420P && frame->decode_error_flags == 0 &&
                      (frame->flags & AV_FRAME_FLAG_CORRUPT) == 0;
    if (good) {
      std::vector<uint8_t> picture;
      picture.reserve(static_cast<size_t>(width) * height * 3 / 2);
      for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? width : width / 2;
        const int h = plane == 0 ? height : height / 2;
        for (int y = 0; y < h; ++y) {
          const uint8_t* row = frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane];
          picture.insert(picture.end(), row, row + w);
        }
      }
      pictures->push_back(std::move(picture));
    }
    av_frame_unref(frame);
    if (!good) return false;
  }
}

}  // namespace

bool StreamDecoder::DecodeStream(const std::vector<uint8_t>& stream, int width, int height,
                                 std::vector<std::vector<uint8_t>>* pictures) {
  pictures->clear();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_H264);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool ok = parser && ctx && frame && packet;
  if (ok) {
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    ctx->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_BUFFER;
    ok = avcodec_open2(ctx, codec, nullptr) == 0;
  }
  // The parser reads past its input by up to the padding.
  std::vector<uint8_t> input(stream);
  input.resize(stream.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  const uint8_t* at = input.data();
  int left = static_cast<int>(stream.size());
  // A last call with no input hands out the final access unit.
  for (bool flushed = false; ok && !flushed;) {
    flushed = left == 0;
    uint8_t* unit = nullptr;
    int unitSize = 0;
    const int used = av_parser_parse2(parser, ctx, &unit, &unitSize, flushed ? nullptr : at, left,
                                      AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (used < 0) {
      ok = false;
      break;
    }
    at += used;
    left -= used;
    if (unitSize == 0) continue;
    if (av_new_packet(packet, unitSize) < 0) {
      ok = false;
      break;
    }
    std::memcpy(packet->data, unit, static_cast<size_t>(unitSize));
    const int sent = avcodec_send_packet(ctx, packet);
    av_packet_unref(packet);
    ok = sent >= 0 && TakePictures(ctx, frame, width, height, pictures);
  }
  if (ok) ok = avcodec_send_packet(ctx, nullptr) >= 0 && TakePictures(ctx, frame, width, height, pictures);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  if (parser) av_parser_close(parser);
  return ok;
}

}  // namespace videoencoder_test
