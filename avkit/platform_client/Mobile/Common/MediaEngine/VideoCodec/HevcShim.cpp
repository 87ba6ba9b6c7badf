/*
 * Wraps libavcodec's HEVC decoder in a small C interface that takes one NAL unit per call and
 * yields at most one picture. HevcShimDecode puts a start code before the unit, runs it through
 * the parser, sends the result to the decoder and tries to receive a frame. The ready flag then
 * opens that frame to the info, format and copy functions. The frame stays until the next decode
 * of a non-empty unit or until HevcShimClose.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/HevcShim.h"

#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VDecBase.h"

struct HevcShimContext {
  const AVCodec* codec = nullptr;
  AVCodecParserContext* parser = nullptr;
  AVCodecContext* context = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // True while frame holds a decoded picture; the query functions check it before they touch the
  // frame.
  bool ready = false;
  // Kept between calls so that its memory can be reused.
  std::vector<uint8_t> input;
};

namespace hevcshim_detail {

constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};

// Also used for a context that is only partly built: the libav free functions accept pointers that
// are still null. The struct goes last because they work on its fields.
void freeContext(HevcShimContext* c) {
  if (c->parser) av_parser_close(c->parser);
  avcodec_free_context(&c->context);
  av_frame_free(&c->frame);
  av_packet_free(&c->packet);
  delete c;
}

}  // namespace hevcshim_detail

extern "C" {

HevcShimContext* HevcShimOpen(int threads) {
  auto* c = new HevcShimContext();
  c->codec = avcodec_find_decoder(AV_CODEC_ID_HEVC);
  if (!c->codec) {
    std::fputs("codec not found\n", stderr);
    delete c;
    return nullptr;
  }
  c->parser = av_parser_init(c->codec->id);
  c->context = avcodec_alloc_context3(c->codec);
  c->frame = av_frame_alloc();
  c->packet = av_packet_alloc();
  if (!c->parser || !c->context || !c->frame || !c->packet) {
    hevcshim_detail::freeContext(c);
    return nullptr;
  }
  // Every call carries one whole unit: the parser passes it on as it is.
  c->parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
  c->context->thread_count = threads;
  // Slice threading works within one picture; frame threading would hold pictures back by some
  // frames, while the caller ties each picture to the unit just sent.
  c->context->thread_type = FF_THREAD_SLICE;
  if (avcodec_open2(c->context, c->codec, nullptr) < 0) {
    std::fputs("could not open codec\n", stderr);
    hevcshim_detail::freeContext(c);
    return nullptr;
  }
  return c;
}

int HevcShimDecode(HevcShimContext* c, const uint8_t* unit, int length) {
  if (!c || !unit || length < 1) return 0;
  // Drops the previous picture, so plane pointers taken from it end here. Null or empty input
  // returns earlier and leaves that picture in place.
  if (c->ready) {
    av_frame_unref(c->frame);
    c->ready = false;
  }
  const size_t size = sizeof(hevcshim_detail::kStartCode) + static_cast<size_t>(length);
  // libavcodec may read beyond the end of its input, hence the zeroed padding. A 100-byte unit
  // gives a size of 104, and the padding is not counted in what the parser is told.
  c->input.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
  std::memcpy(c->input.data(), hevcshim_detail::kStartCode, sizeof(hevcshim_detail::kStartCode));
  std::memcpy(c->input.data() + sizeof(hevcshim_detail::kStartCode), unit,
              static_cast<size_t>(length));
  std::memset(c->input.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);

  const uint8_t* at = c->input.data();
  int left = static_cast<int>(size);
  while (left > 0) {
    uint8_t* out = nullptr;
    int outSize = 0;
    const int used = av_parser_parse2(c->parser, c->context, &out, &outSize, at, left,
                                      AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (used < 0) break;
    at += used;
    left -= used;
    if (outSize > 0) {
      c->packet->data = out;
      c->packet->size = outSize;
      const int sent = avcodec_send_packet(c->context, c->packet);
      // The packet only borrows these bytes. Clearing it keeps no pointer into input, which the
      // next call may reallocate.
      c->packet->data = nullptr;
      c->packet->size = 0;
      if (sent < 0 && sent != AVERROR(EAGAIN)) {
        std::fputs("Error while decoding frame \n", stderr);
        return -1;
      }
    }
    // Neither input used nor output made means no progress; without this exit the loop would never
    // end.
    if (used == 0 && outSize == 0) break;
  }
  const int got = avcodec_receive_frame(c->context, c->frame);
  // The decoder needs more data or has been drained. Neither is an error, so the caller sees no
  // picture rather than a failure.
  if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return 0;
  if (got < 0) {
    std::fputs("Error while decoding frame \n", stderr);
    return -1;
  }
  c->ready = true;
  return 1;
}

void HevcShimFrameInfo(HevcShimContext* c, int lineSizes[3], int* width, int* height) {
  // A null context or one without a picture reports zeros, so callers need no separate check.
  const bool ready = c && c->ready;
  for (int i = 0; i < 3; ++i) lineSizes[i] = ready ? c->frame->linesize[i] : 0;
  *width = ready ? c->frame->width : 0;
  *height = ready ? c->frame->height : 0;
}

int HevcShimIsI420(HevcShimContext* c) {
  // Both formats have the same 8-bit planar layout and differ only in sample range. Formats of
  // higher bit depth use two bytes per sample and would not fit the plane copy.
  return c && c->ready &&
         (c->frame->format == AV_PIX_FMT_YUV420P || c->frame->format == AV_PIX_FMT_YUVJ420P);
}

// The caller provides the room: width x height bytes for Y and a quarter of that for each chroma
// plane. Returns the luma sample count, 921600 for 1280 x 720, or 0 if nothing was copied.
int HevcShimCopyPicture(HevcShimContext* c, uint8_t* y, uint8_t* u, uint8_t* v) {
  if (!HevcShimIsI420(c)) return 0;
  const uint8_t* planes[3] = {c->frame->data[0], c->frame->data[1], c->frame->data[2]};
  // Decoder rows can be padded beyond the picture width, so the copy needs the line sizes as well
  // as the width.
  const int strides[3] = {c->frame->linesize[0], c->frame->linesize[1], c->frame->linesize[2]};
  CVDecBase::CopyPictureI420(planes, strides, c->frame->width, c->frame->height, y, u, v);
  return c->frame->width * c->frame->height;
}

void HevcShimClose(HevcShimContext* c) {
  if (c) hevcshim_detail::freeContext(c);
}

}  // extern "C"
