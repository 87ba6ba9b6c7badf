#include <cstring>

#include "VideoEncoderTestSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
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

}  // namespace videoencoder_test
