/*
 * Turns a movie's video stream into upright images stamped in seconds. A successful open comes
 * first; until then readPicture and seek answer false. readPicture asks the decoder for a picture
 * and feeds it packets while it has none, and seek clears the end flags, so reading can resume
 * even after the last picture.
 */
#include "platform/ui/MovieReader.h"

#include "platform/ui/MovieCodec.h"

namespace plat::ui {

struct MovieReader::Impl {
  moviecodec::InputFile in;
  moviecodec::Codec codec;
  moviecodec::Packet packet;
  moviecodec::Frame frame;
  moviecodec::Scaler scaler;
  AVStream* stream = nullptr;
  int index = -1;
  int rotation = 0;
  // The stream's first time stamp: pictures count from the movie's start.
  int64_t origin = 0;
  bool draining = false;
  bool ended = false;
};

MovieReader::MovieReader() : impl_(std::make_unique<Impl>()) {}

MovieReader::~MovieReader() = default;

bool MovieReader::open(const std::string& path) {
  Impl& r = *impl_;
  if (r.stream || !r.in.open(path)) return false;
  r.index = av_find_best_stream(r.in.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (r.index < 0) return false;
  AVStream* stream = r.in.fmt->streams[r.index];
  if (!moviecodec::openDecoder(stream, r.codec)) return false;
  // Set only once the decoder is open, so a non-null stream tells the other methods that
  // everything is ready; it also makes a second open answer false.
  r.stream = stream;
  r.rotation = moviecodec::rotationOf(stream);
  r.origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  return true;
}

bool MovieReader::readPicture(Image::Ptr* picture, double* seconds) {
  Impl& r = *impl_;
  if (!r.stream || r.ended) return false;
  while (true) {
    const int got = avcodec_receive_frame(r.codec.ctx, r.frame.f);
    if (got == 0) {
      const int64_t stamp = r.frame.f->best_effort_timestamp;
      // With a time base of 1/600, an origin of 1200 and a stamp of 1500, the picture's time is
      // 300/600 = 0.5 seconds.
      const double at =
          stamp == AV_NOPTS_VALUE ? 0 : static_cast<double>(stamp - r.origin) * av_q2d(r.stream->time_base);
      Image::Ptr image = moviecodec::imageFromFrame(r.frame.f, r.rotation, &r.scaler);
      av_frame_unref(r.frame.f);
      // A picture the scaler cannot take is passed over.
      if (!image) continue;
      if (picture) *picture = std::move(image);
      if (seconds) *seconds = at < 0 ? 0 : at;
      return true;
    }
    if (got == AVERROR_EOF || r.draining) {
      r.ended = true;
      return false;
    }
    // Wants more input (or stumbled over a damaged picture): the next packet.
    const int read = av_read_frame(r.in.fmt, r.packet.p);
    if (read < 0) {
      // The null packet makes the decoder give out pictures it still holds back; once draining,
      // the first answer without a picture ends the loop.
      r.draining = true;
      avcodec_send_packet(r.codec.ctx, nullptr);
      continue;
    }
    const bool ours = r.packet.p->stream_index == r.index;
    // A damaged packet is skipped; the decoder picks up at the next one.
    if (ours) avcodec_send_packet(r.codec.ctx, r.packet.p);
    av_packet_unref(r.packet.p);
  }
}

bool MovieReader::seek(double seconds) {
  Impl& r = *impl_;
  if (!r.stream) return false;
  const int64_t stamp =
      r.origin + static_cast<int64_t>(std::floor(std::max(0.0, seconds) / av_q2d(r.stream->time_base)));
  if (av_seek_frame(r.in.fmt, r.index, stamp, AVSEEK_FLAG_BACKWARD) < 0) return false;
  // Drops pictures buffered from the old position and lets a drained decoder take packets again.
  avcodec_flush_buffers(r.codec.ctx);
  r.draining = false;
  r.ended = false;
  return true;
}

}  // namespace plat::ui
