// Test support for the video decoders: coded H.264 streams made straight
// with libx264 (constant QP, IDR key frames, P frames each referencing the
// previous picture) and HEVC streams made with libavcodec's HEVC encoder,
// from synthetic pictures whose content depends on the frame number; and a
// recorder of what a codec's output function receives.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <x264.h>
}

namespace videostream_test {

using Bytes = std::vector<uint8_t>;

// Planar 4:2:0 picture n of a w x h sequence: a moving gradient.
inline void fillPicture(int n, int w, int h, uint8_t* y, int ys, uint8_t* u, int us, uint8_t* v,
                        int vs) {
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) y[r * ys + c] = static_cast<uint8_t>((r + c + 3 * n) & 0xFF);
  }
  for (int r = 0; r < h / 2; ++r) {
    for (int c = 0; c < w / 2; ++c) {
      u[r * us + c] = static_cast<uint8_t>(64 + ((r + n) & 63));
      v[r * vs + c] = static_cast<uint8_t>(128 + ((c + n) & 63));
    }
  }
}

class X264Stream {
 public:
  X264Stream(int width, int height, int qp) : width_(width), height_(height) {
    x264_param_t p;
    x264_param_default_preset(&p, "ultrafast", "zerolatency");
    p.i_width = width;
    p.i_height = height;
    p.i_csp = X264_CSP_I420;
    p.i_threads = 1;
    p.b_sliced_threads = 0;
    p.i_bframe = 0;
    p.i_keyint_max = X264_KEYINT_MAX_INFINITE;
    p.b_annexb = 1;
    p.b_repeat_headers = 1;
    p.i_log_level = X264_LOG_NONE;
    p.rc.i_rc_method = X264_RC_CQP;
    p.rc.i_qp_constant = qp;
    p.rc.i_aq_mode = X264_AQ_NONE;
    // Key frames at the same QP as the others.
    p.rc.f_ip_factor = 1.0f;
    p.rc.f_pb_factor = 1.0f;
    encoder_ = x264_encoder_open(&p);
    x264_picture_alloc(&picture_, X264_CSP_I420, width, height);
  }
  ~X264Stream() {
    x264_picture_clean(&picture_);
    if (encoder_) x264_encoder_close(encoder_);
  }
  X264Stream(const X264Stream&) = delete;
  X264Stream& operator=(const X264Stream&) = delete;

  bool ok() const { return encoder_ != nullptr; }

  // The next frame, an IDR picture when `key`.
  Bytes Next(bool key) {
    x264_image_t& img = picture_.img;
    fillPicture(count_, width_, height_, img.plane[0], img.i_stride[0], img.plane[1],
                img.i_stride[1], img.plane[2], img.i_stride[2]);
    picture_.i_type = key ? X264_TYPE_IDR : X264_TYPE_P;
    picture_.i_pts = count_++;
    x264_nal_t* nals = nullptr;
    int count = 0;
    x264_picture_t out;
    const int size = x264_encoder_encode(encoder_, &nals, &count, &picture_, &out);
    if (size <= 0 || count == 0) return {};
    return Bytes(nals[0].p_payload, nals[0].p_payload + size);
  }

 private:
  int width_;
  int height_;
  int count_ = 0;
  x264_t* encoder_ = nullptr;
  x264_picture_t picture_{};
};

// HEVC access units from libavcodec's HEVC encoder (no B frames, no
// look-ahead, so every picture comes out as it goes in).
class HevcStream {
 public:
  HevcStream(int width, int height) : width_(width), height_(height) {
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_HEVC);
    if (!codec) return;
    context_ = avcodec_alloc_context3(codec);
    context_->width = width;
    context_->height = height;
    context_->pix_fmt = AV_PIX_FMT_YUV420P;
    context_->time_base = AVRational{1, 15};
    context_->framerate = AVRational{15, 1};
    context_->gop_size = 1000;
    context_->max_b_frames = 0;
    context_->thread_count = 1;
    av_opt_set(context_->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context_->priv_data, "tune", "zerolatency", 0);
    av_opt_set(context_->priv_data, "x265-params", "log-level=none:bframes=0:frame-threads=1", 0);
    if (avcodec_open2(context_, codec, nullptr) < 0) {
      avcodec_free_context(&context_);
      return;
    }
    frame_ = av_frame_alloc();
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = width;
    frame_->height = height;
    av_frame_get_buffer(frame_, 0);
    packet_ = av_packet_alloc();
  }
  ~HevcStream() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
  }
  HevcStream(const HevcStream&) = delete;
  HevcStream& operator=(const HevcStream&) = delete;

  bool ok() const { return context_ != nullptr; }

  Bytes Next(bool key) {
    av_frame_make_writable(frame_);
    fillPicture(count_, width_, height_, frame_->data[0], frame_->linesize[0], frame_->data[1],
                frame_->linesize[1], frame_->data[2], frame_->linesize[2]);
    frame_->pts = count_++;
    frame_->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(context_, frame_) < 0) return {};
    if (avcodec_receive_packet(context_, packet_) < 0) return {};
    Bytes out(packet_->data, packet_->data + packet_->size);
    av_packet_unref(packet_);
    return out;
  }

 private:
  int width_;
  int height_;
  int count_ = 0;
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
};

// What an output function was handed.
struct Output {
  Bytes picture;
  int32_t length = 0;
  uint32_t counter = 0;
  float qp = 0;
};

struct OutputLog {
  std::vector<Output> outputs;
  static void Record(void* owner, const uint8_t* data, int32_t length, uint32_t counter,
                     float qp) {
    auto* self = static_cast<OutputLog*>(owner);
    Output o;
    o.picture.assign(data, data + length);
    o.length = length;
    o.counter = counter;
    o.qp = qp;
    self->outputs.push_back(std::move(o));
  }
};

// The mean absolute difference between a decoded I420 luma plane and the
// source picture n: small for a faithful decode.
inline double lumaError(const Bytes& picture, int n, int w, int h) {
  Bytes y(static_cast<size_t>(w) * h), u(static_cast<size_t>(w / 2) * (h / 2)), v(u.size());
  fillPicture(n, w, h, y.data(), w, u.data(), w / 2, v.data(), w / 2);
  double sum = 0;
  for (size_t i = 0; i < y.size(); ++i) sum += std::abs(static_cast<int>(picture[i]) - y[i]);
  return sum / static_cast<double>(y.size());
}

}  // namespace videostream_test
