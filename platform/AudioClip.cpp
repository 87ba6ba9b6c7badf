/*
 * Reads and writes short AAC sound in MP4 files through FFmpeg. The reader opens the bytes in
 * memory and decodes the first audio stream to its end, because the length it reports is counted
 * from decoded samples and not taken from the file's header. The writer gathers interleaved
 * samples in State until a whole encoder frame is there, then encodes it and passes the packets to
 * the muxer. The calls must run open(), write(), finish(): the last one flushes the encoder and
 * writes the MP4 trailer, without which the file cannot be played.
 */
#include "platform/AudioClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include "platform/MediaMemoryInput.h"

namespace plat {

namespace audioclip {

void fail(std::string* error, const char* what) {
  if (error) *error = what;
}

// FFmpeg's own log would print encoder statistics and every complaint
// about damaged input on the console; failures are told through errors.
void quietLog() {
  static const bool once = [] {
    av_log_set_level(AV_LOG_FATAL);
    return true;
  }();
  (void)once;
}

// A voice clip is short: a file claiming more is refused before decoding.
constexpr int64_t kMaxSampleFrames = int64_t{48000} * 60 * 30;

}  // namespace audioclip

std::optional<AudioClipInfo> readAudioClip(const std::vector<uint8_t>& bytes, std::string* error) {
  namespace ac = audioclip;
  ac::quietLog();
  if (bytes.empty()) {
    ac::fail(error, "empty clip");
    return std::nullopt;
  }
  MediaMemoryInput g(bytes);
  // Only the clip container is read: no probing of other formats.
  if (!g.open("mp4")) {
    ac::fail(error, "not an MP4 file");
    return std::nullopt;
  }
  if (avformat_find_stream_info(g.format, nullptr) < 0) {
    ac::fail(error, "unreadable MP4 file");
    return std::nullopt;
  }
  int streamIndex = -1;
  for (unsigned i = 0; i < g.format->nb_streams; ++i) {
    if (g.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      streamIndex = static_cast<int>(i);
      break;
    }
  }
  // Only the first audio stream counts: a file whose first one is not AAC is refused even if a
  // later one is.
  if (streamIndex < 0 || g.format->streams[streamIndex]->codecpar->codec_id != AV_CODEC_ID_AAC) {
    ac::fail(error, "no AAC stream");
    return std::nullopt;
  }
  if (!g.openDecoder(*g.format->streams[streamIndex]->codecpar)) {
    ac::fail(error, "cannot open the AAC decoder");
    return std::nullopt;
  }

  AudioClipInfo info;
  info.codec = "aac";
  bool decodedAny = false;
  // Takes out every frame the decoder has ready. EAGAIN (it wants another packet) and EOF (it is
  // flushed) are the normal ends; false means a decoding error or a clip over the length limit.
  auto drain = [&]() -> bool {
    for (;;) {
      const int r = avcodec_receive_frame(g.codec, g.frame);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      decodedAny = true;
      info.sampleFrames += g.frame->nb_samples;
      info.sampleRate = g.frame->sample_rate;
      info.channels = g.frame->ch_layout.nb_channels;
      av_frame_unref(g.frame);
      // Checked after each decoded frame. The limit is 86,400,000 sample frames, which is 30
      // minutes at 48000 Hz.
      if (info.sampleFrames > ac::kMaxSampleFrames) return false;
    }
  };
  while (av_read_frame(g.format, g.packet) >= 0) {
    if (g.packet->stream_index == streamIndex) {
      const int sent = avcodec_send_packet(g.codec, g.packet);
      av_packet_unref(g.packet);
      // A damaged packet is skipped, as a player would.
      if (sent < 0 && sent != AVERROR(EAGAIN)) continue;
      if (!drain()) {
        ac::fail(error, "undecodable clip");
        return std::nullopt;
      }
    } else {
      av_packet_unref(g.packet);
    }
  }
  // A null packet tells the decoder that no more input comes, so that the last drain() gets the
  // frames it still held back.
  avcodec_send_packet(g.codec, nullptr);
  if (!drain() || !decodedAny || info.sampleRate <= 0) {
    ac::fail(error, "no decodable sound");
    return std::nullopt;
  }
  // The rate was checked above, so this cannot divide by zero: 88200 sample frames at 44100 Hz
  // give 2.0 seconds.
  info.duration = static_cast<double>(info.sampleFrames) / info.sampleRate;
  return info;
}

// ---- Writer ----

struct AacMp4Writer::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int channels = 0;
  int frameSize = 0;
  int64_t nextPts = 0;
  std::vector<float> pending;  // interleaved samples not yet encoded
  bool headerWritten = false;

  // avformat_free_context() does not close the output file, so that is done first, while
  // format->pb can still be reached. No trailer is written here.
  ~State() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  bool writePackets() {
    for (;;) {
      const int r = avcodec_receive_packet(codec, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      // The encoder counts time in 1/sampleRate, the muxer in the stream's own unit, which
      // avformat_write_header() may have changed.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // The muxer takes over the packet's reference and leaves it blank, so no unref is needed
      // before the next turn.
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }

  // Encodes `frames` sample frames from the front of `pending`.
  bool encode(int frames) {
    frame->nb_samples = frames;
    // The encoder may still hold the buffer of the frame sent before; writing into it would change
    // sound not yet encoded.
    if (av_frame_make_writable(frame) < 0) return false;
    for (int c = 0; c < channels; ++c) {
      auto* plane = reinterpret_cast<float*>(frame->data[c]);
      // Interleaved to planar: in stereo, sample frame 1 of channel 1 comes from pending[1 * 2 +
      // 1], the fourth value.
      for (int i = 0; i < frames; ++i) plane[i] = pending[static_cast<size_t>(i * channels + c)];
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(frames) * channels);
    frame->pts = nextPts;
    nextPts += frames;
    if (avcodec_send_frame(codec, frame) < 0) return false;
    return writePackets();
  }
};

AacMp4Writer::AacMp4Writer() = default;
AacMp4Writer::~AacMp4Writer() = default;

bool AacMp4Writer::isOpen() const { return state_ != nullptr; }

bool AacMp4Writer::open(const std::string& path, int sampleRate, int channels, int bitRate,
                        std::string* error) {
  namespace ac = audioclip;
  ac::quietLog();
  state_.reset();
  if (sampleRate <= 0 || channels <= 0 || channels > 2) {
    ac::fail(error, "unsupported recording settings");
    return false;
  }
  // Everything is built in a local State that becomes state_ only at the end. A failure on the way
  // frees the parts made so far and leaves the writer closed.
  auto s = std::make_unique<State>();
  s->channels = channels;
  if (avformat_alloc_output_context2(&s->format, nullptr, "mp4", path.c_str()) < 0 || !s->format) {
    ac::fail(error, "no MP4 muxer");
    return false;
  }
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
  s->codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
  if (!s->codec) {
    ac::fail(error, "no AAC encoder");
    return false;
  }
  s->codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
  s->codec->sample_rate = sampleRate;
  av_channel_layout_default(&s->codec->ch_layout, channels);
  s->codec->bit_rate = bitRate;
  s->codec->time_base = AVRational{1, sampleRate};
  // MP4 keeps the codec's setup data in the container and not in the packets, so the encoder must
  // be told before it is opened.
  if (s->format->oformat->flags & AVFMT_GLOBALHEADER) s->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(s->codec, encoder, nullptr) < 0) {
    ac::fail(error, "cannot open the AAC encoder");
    return false;
  }
  s->stream = avformat_new_stream(s->format, nullptr);
  if (!s->stream || avcodec_parameters_from_context(s->stream->codecpar, s->codec) < 0) {
    ac::fail(error, "cannot add the sound stream");
    return false;
  }
  s->stream->time_base = s->codec->time_base;
  if (avio_open(&s->format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
    ac::fail(error, "cannot create the file");
    return false;
  }
  if (avformat_write_header(s->format, nullptr) < 0) {
    ac::fail(error, "cannot write the file header");
    return false;
  }
  s->headerWritten = true;
  s->frameSize = s->codec->frame_size > 0 ? s->codec->frame_size : 1024;
  s->frame = av_frame_alloc();
  s->packet = av_packet_alloc();
  if (!s->frame || !s->packet) return false;
  s->frame->format = s->codec->sample_fmt;
  s->frame->sample_rate = sampleRate;
  av_channel_layout_copy(&s->frame->ch_layout, &s->codec->ch_layout);
  s->frame->nb_samples = s->frameSize;
  if (av_frame_get_buffer(s->frame, 0) < 0) return false;
  state_ = std::move(s);
  return true;
}

bool AacMp4Writer::write(const float* samples, size_t frames) {
  if (!state_) return false;
  State& s = *state_;
  s.pending.insert(s.pending.end(), samples, samples + frames * static_cast<size_t>(s.channels));
  // With mono frames of 1024, a write of 1500 encodes one and leaves 476 for the next write() or
  // finish().
  while (s.pending.size() >= static_cast<size_t>(s.frameSize * s.channels)) {
    if (!s.encode(s.frameSize)) return false;
  }
  return true;
}

bool AacMp4Writer::finish() {
  if (!state_) return false;
  State& s = *state_;
  bool ok = true;
  const int rest = static_cast<int>(s.pending.size() / static_cast<size_t>(s.channels));
  // The encoder takes a shorter frame only as the last one, so the rest waits until here.
  if (rest > 0) ok = s.encode(rest);
  if (ok && avcodec_send_frame(s.codec, nullptr) >= 0) ok = s.writePackets();
  if (ok) ok = av_write_trailer(s.format) >= 0;
  // The file is closed whether or not it worked, so a second finish() answers false.
  state_.reset();
  return ok;
}

}  // namespace plat
