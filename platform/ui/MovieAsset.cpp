#include "platform/ui/MovieAsset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/MainLoop.h"

#include "platform/ui/MovieCodec.h"
#include "platform/ui/MovieReader.h"

namespace plat::ui {

namespace movieasset {

using namespace moviecodec;

Size pictureSize(AVFormatContext* fmt) {
  const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return {};
  AVStream* stream = fmt->streams[index];
  const AVCodecParameters* par = stream->codecpar;
  if (par->width <= 0 || par->height <= 0) return {};
  double width = par->width;
  const AVRational aspect = av_guess_sample_aspect_ratio(fmt, stream, nullptr);
  if (aspect.num > 0 && aspect.den > 0) width = width * aspect.num / aspect.den;
  const int turn = rotationOf(stream);
  if (turn == 90 || turn == 270) return {static_cast<double>(par->height), width};
  return {width, static_cast<double>(par->height)};
}

}  // namespace movieasset

MovieAsset::Ptr MovieAsset::assetWithPath(const std::string& path) {
  auto asset = std::make_shared<MovieAsset>();
  asset->path_ = path;
  movieasset::InputFile in;
  if (!in.open(path)) return asset;
  asset->readable_ = true;
  asset->naturalSize_ = movieasset::pictureSize(in.fmt);
  if (in.fmt->duration != AV_NOPTS_VALUE && in.fmt->duration > 0) {
    asset->duration_ = {in.fmt->duration, AV_TIME_BASE};
    return asset;
  }
  // No container duration: the longest stream's, in microseconds.
  int64_t longest = 0;
  for (unsigned i = 0; i < in.fmt->nb_streams; ++i) {
    AVStream* s = in.fmt->streams[i];
    if (s->duration == AV_NOPTS_VALUE) continue;
    longest = std::max(longest, av_rescale_q(s->duration, s->time_base, AVRational{1, AV_TIME_BASE}));
  }
  asset->duration_ = {longest, AV_TIME_BASE};
  return asset;
}

Image::Ptr MovieAsset::copyFirstFrame() const {
  MovieReader reader;
  Image::Ptr picture;
  if (!reader.open(path_) || !reader.readPicture(&picture, nullptr)) return nullptr;
  return picture;
}

// ---------------------------------------------------------------------------

struct MovieExportSession::Worker {
  std::thread thread;
};

MovieExportSession::MovieExportSession(MovieAsset::Ptr asset, std::string preset)
    : asset_(std::move(asset)), preset_(std::move(preset)) {}

MovieExportSession::~MovieExportSession() {
  if (worker_ && worker_->thread.joinable()) worker_->thread.join();
}

void MovieExportSession::exportAsynchronously(std::function<void()> handler) {
  if (worker_ || status_.load() != MovieExportStatus::Unknown) return;
  status_ = MovieExportStatus::Exporting;
  worker_ = std::make_unique<Worker>();
  std::weak_ptr<MovieExportSession> weak = weak_from_this();
  MovieExportSession* self = this;
  worker_->thread = std::thread([self, weak, handler = std::move(handler)]() mutable {
    std::string error;
    const bool ok = self->run(&error);
    self->error_ = error;
    if (ok) self->progress_ = 1;
    self->status_ = ok ? MovieExportStatus::Completed : MovieExportStatus::Failed;
    MainLoop::main().post([weak, handler = std::move(handler)] {
      auto keep = weak.lock();
      if (keep && keep->worker_ && keep->worker_->thread.joinable()) keep->worker_->thread.join();
      if (handler) handler();
    });
  });
}

namespace movieasset {

struct OutputFile {
  AVFormatContext* fmt = nullptr;
  bool opened = false;
  ~OutputFile() {
    if (!fmt) return;
    if (opened) avio_closep(&fmt->pb);
    avformat_free_context(fmt);
  }
};

// The medium preset's picture size: the longest side at most `maxSide`,
// the aspect kept, both sides even (the encoders' chroma needs it).
void mediumSize(int width, int height, int maxSide, int* outW, int* outH) {
  double factor = std::min(1.0, static_cast<double>(maxSide) / std::max(width, height));
  int w = static_cast<int>(std::lround(width * factor)) & ~1;
  int h = static_cast<int>(std::lround(height * factor)) & ~1;
  *outW = std::max(w, 2);
  *outH = std::max(h, 2);
}

bool encodeAndWrite(AVCodecContext* enc, const AVFrame* frame, AVFormatContext* out, AVStream* stream,
                    AVPacket* packet) {
  if (avcodec_send_frame(enc, frame) < 0) return false;
  while (true) {
    const int got = avcodec_receive_packet(enc, packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return false;
    // A frame lasts one frame interval, so the last one counts too.
    if (packet->duration <= 0) packet->duration = av_rescale_q(1, av_inv_q(enc->framerate), enc->time_base);
    av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(out, packet) < 0) return false;
  }
}

}  // namespace movieasset

bool MovieExportSession::run(std::string* error) {
  using namespace movieasset;
  if (!asset_ || outputPath_.empty()) {
    *error = "no movie or no output";
    return false;
  }
  if (preset_ != kMovieExportPresetMediumQuality) {
    *error = "unknown preset";
    return false;
  }
  InputFile in;
  if (!in.open(asset_->path())) {
    *error = "the movie cannot be read";
    return false;
  }
  const int videoIndex = av_find_best_stream(in.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (videoIndex < 0) {
    *error = "the movie has no pictures";
    return false;
  }
  const int audioIndex = av_find_best_stream(in.fmt, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
  AVStream* inVideo = in.fmt->streams[videoIndex];
  Codec decoder;
  if (!openDecoder(inVideo, decoder)) {
    *error = "no decoder for the movie's pictures";
    return false;
  }

  OutputFile out;
  const char* container = outputFileType_ == kMovieFileTypeQuickTime ? "mov" : "mp4";
  if (avformat_alloc_output_context2(&out.fmt, nullptr, container, outputPath_.c_str()) < 0 || !out.fmt) {
    *error = "no output container";
    return false;
  }
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!encoder) encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) {
    *error = "no picture encoder";
    return false;
  }
  Codec enc;
  enc.ctx = avcodec_alloc_context3(encoder);
  int width = 0;
  int height = 0;
  mediumSize(decoder.ctx->width, decoder.ctx->height, kMediumMaxSide, &width, &height);
  AVRational rate = av_guess_frame_rate(in.fmt, inVideo, nullptr);
  if (rate.num <= 0 || rate.den <= 0) rate = AVRational{30, 1};
  enc.ctx->width = width;
  enc.ctx->height = height;
  enc.ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  enc.ctx->time_base = inVideo->time_base;
  enc.ctx->framerate = rate;
  // The medium preset's rate: about a bit per ten pixels of each frame.
  enc.ctx->bit_rate = std::max<int64_t>(64000, static_cast<int64_t>(width) * height * av_q2d(rate) / 10);
  enc.ctx->gop_size = 30;
  if (out.fmt->oformat->flags & AVFMT_GLOBALHEADER) enc.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(enc.ctx, encoder, nullptr) < 0) {
    *error = "the picture encoder refused its settings";
    return false;
  }
  AVStream* outVideo = avformat_new_stream(out.fmt, nullptr);
  if (!outVideo || avcodec_parameters_from_context(outVideo->codecpar, enc.ctx) < 0) {
    *error = "no output picture stream";
    return false;
  }
  outVideo->time_base = enc.ctx->time_base;
  // The rotation travels with the pictures.
  if (const uint8_t* matrix = av_stream_get_side_data(inVideo, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
    if (uint8_t* copy = av_stream_new_side_data(outVideo, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t))) {
      std::memcpy(copy, matrix, 9 * sizeof(int32_t));
    }
  }
  // The sound is kept as it is.
  AVStream* outAudio = nullptr;
  if (audioIndex >= 0 &&
      avformat_query_codec(out.fmt->oformat, in.fmt->streams[audioIndex]->codecpar->codec_id,
                           FF_COMPLIANCE_NORMAL) == 1) {
    outAudio = avformat_new_stream(out.fmt, nullptr);
    if (!outAudio || avcodec_parameters_copy(outAudio->codecpar, in.fmt->streams[audioIndex]->codecpar) < 0) {
      *error = "no output sound stream";
      return false;
    }
    outAudio->codecpar->codec_tag = 0;
    outAudio->time_base = in.fmt->streams[audioIndex]->time_base;
  }
  if (avio_open(&out.fmt->pb, outputPath_.c_str(), AVIO_FLAG_WRITE) < 0) {
    *error = "the output file cannot be written";
    return false;
  }
  out.opened = true;
  if (avformat_write_header(out.fmt, nullptr) < 0) {
    *error = "the output header cannot be written";
    return false;
  }

  Scaler scaler;
  Frame decoded;
  Frame scaled;
  scaled.f->format = enc.ctx->pix_fmt;
  scaled.f->width = width;
  scaled.f->height = height;
  if (av_frame_get_buffer(scaled.f, 0) < 0) {
    *error = "no picture buffer";
    return false;
  }
  Packet packet;
  Packet encoded;
  const double total = asset_->duration().isValid() && asset_->duration().value > 0
                           ? static_cast<double>(asset_->duration().value) / asset_->duration().timescale
                           : 0;
  int64_t lastPts = AV_NOPTS_VALUE;
  auto drainDecoder = [&]() -> bool {
    while (true) {
      const int got = avcodec_receive_frame(decoder.ctx, decoded.f);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return false;
      scaler.sws = sws_getCachedContext(scaler.sws, decoded.f->width, decoded.f->height,
                                        static_cast<AVPixelFormat>(decoded.f->format), width, height,
                                        enc.ctx->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
      if (!scaler.sws || av_frame_make_writable(scaled.f) < 0) return false;
      sws_scale(scaler.sws, decoded.f->data, decoded.f->linesize, 0, decoded.f->height, scaled.f->data,
                scaled.f->linesize);
      int64_t pts = decoded.f->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE) pts = lastPts == AV_NOPTS_VALUE ? 0 : lastPts + 1;
      if (lastPts != AV_NOPTS_VALUE && pts <= lastPts) pts = lastPts + 1;
      lastPts = pts;
      scaled.f->pts = pts;
      av_frame_unref(decoded.f);
      if (!encodeAndWrite(enc.ctx, scaled.f, out.fmt, outVideo, encoded.p)) return false;
      if (total > 0) {
        const double at = pts * av_q2d(inVideo->time_base);
        progress_ = static_cast<float>(std::clamp(at / total, 0.0, 0.99));
      }
    }
  };
  while (av_read_frame(in.fmt, packet.p) >= 0) {
    bool ok = true;
    if (packet.p->stream_index == videoIndex) {
      ok = avcodec_send_packet(decoder.ctx, packet.p) >= 0 && drainDecoder();
    } else if (outAudio && packet.p->stream_index == audioIndex) {
      av_packet_rescale_ts(packet.p, in.fmt->streams[audioIndex]->time_base, outAudio->time_base);
      packet.p->stream_index = outAudio->index;
      packet.p->pos = -1;
      ok = av_interleaved_write_frame(out.fmt, packet.p) >= 0;
    }
    av_packet_unref(packet.p);
    if (!ok) {
      *error = "the conversion failed";
      return false;
    }
  }
  avcodec_send_packet(decoder.ctx, nullptr);
  if (!drainDecoder() || !encodeAndWrite(enc.ctx, nullptr, out.fmt, outVideo, encoded.p)) {
    *error = "the conversion failed at the end";
    return false;
  }
  if (av_write_trailer(out.fmt) < 0) {
    *error = "the output trailer cannot be written";
    return false;
  }
  return true;
}

}  // namespace plat::ui
