/*
 * Encodes interleaved 16-bit PCM into self-describing AAC packets and decodes them back into 20 ms
 * pieces, through libavcodec. The encoder collects input blocks in staging_ until a 1024-frame
 * unit is ready, then writes the header byte, the configuration and the access unit into one
 * packet. The decoder opens its context from the configuration in the packet, queues decoded PCM
 * in out_ and serves pieces from there. When no usable packet is held, a mono concealer fed from
 * earlier decoded audio fills the queue instead. Init must succeed before the encoder yields
 * anything, while the decoder's context is opened only on its first packet.
 */
#include "avkit/comp/libSpeechEngine/FDKAACCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>
#include <new>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libSpeechEngine/PcmPlc.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"

namespace aac_codec_detail {

// Converts units into blocks when a packet is stamped, so the stamps assume input blocks of 960
// frames.
constexpr int32_t kBlockFrames = 960;      // one 20 ms block at 48 kHz
constexpr int32_t kPlcFrames = 480;        // the concealer's 10 ms at 48 kHz
// Each call adds at most the free room, and input beyond it is cut.
constexpr int32_t kStagingFrames = 4096;   // per channel
constexpr int32_t kMaxChannels = 6;

// Indexed by the header's frame-length code; code 3, the one the encoder writes, gives 1024.
const int32_t kFrameLengths[6] = {480, 512, 960, 1024, 1920, 2048};

// Limits are tested before the cast because converting an out-of-range float to int16_t is
// undefined. An input of 0.5 gives 16384, while 1.0 scales to 32768 and is held at 32767.
int16_t ToSample(float v) {
  const float s = v * 32768.0f;
  if (s >= 32767.0f) return 32767;
  if (s <= -32768.0f) return -32768;
  return static_cast<int16_t>(s);
}

}  // namespace aac_codec_detail

// ---- encoder ----

CFDKAACEnc::CFDKAACEnc(int32_t rate, int32_t channels, int32_t bitRate)
    : channels_(channels), rate_(rate), bitRate_(bitRate) {}

// Construction cannot report failure, so the fallible work sits in Init, and a half-built encoder
// is deleted here rather than returned.
CEncBase* CFDKAACEnc::Create(int32_t rate, int32_t channels, int32_t, int32_t, int32_t bitRate, int32_t) {
  auto* enc = new (std::nothrow) CFDKAACEnc(rate, channels, bitRate);
  if (enc == nullptr) return nullptr;
  if (enc->Init() != 0) {
    delete enc;
    return nullptr;
  }
  return enc;
}

// The size is fixed whatever the arguments; GetEncoded still compares each finished packet with
// the capacity it is given.
int32_t CFDKAACEnc::MaxEncodedSize(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 420; }

CFDKAACEnc::~CFDKAACEnc() { Close(); }

// The libavcodec free functions accept null and reset the pointer, so this may run repeatedly and
// after a partly failed Init.
void CFDKAACEnc::Close() {
  avcodec_free_context(&context_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
}

// Serves both creation and Reset: it closes whatever is open, zeroes the staging and stamp
// counters and builds a new context from the stored rate, channels and bit rate. After a failure
// context_ is null, which GetEncoded and SetBitRate both test.
int32_t CFDKAACEnc::Init() {
  namespace d = aac_codec_detail;
  Close();
  staged_ = 0;
  blocksIn_ = 0;
  unitsOut_ = 0;
  frameOffset_ = -1;
  if (channels_ < 1 || channels_ > d::kMaxChannels) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][AUTOENC] FDKAACEnc::CFDKAACEnc Unsupported WAV channels %d\n",
                 channels_);
    return -1;
  }
  staging_.assign(static_cast<size_t>(d::kStagingFrames * channels_), 0);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  context_ = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (context_ == nullptr || frame_ == nullptr || packet_ == nullptr) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][AUTOENC] FDKAACEnc::CFDKAACEnc Unable to set the m_nChannels\n");
    Close();
    return -1;
  }
  // Planar float is the layout GetEncoded fills: one plane per channel, samples scaled to the
  // range -1 to 1.
  context_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  context_->sample_rate = rate_;
  av_channel_layout_default(&context_->ch_layout, channels_);
  context_->bit_rate = bitRate_;
  context_->profile = FF_PROFILE_AAC_LOW;
  // The configuration travels in every packet, not in front of each unit.
  context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // The frame size is known only once the codec is open. It must equal 1024, since the staging
  // threshold, the frame buffer and the packet stamps are all built on that number.
  if (avcodec_open2(context_, codec, nullptr) < 0 || context_->frame_size != kAacFrameSamples) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][AUTOENC] FDKAACEnc::CFDKAACEnc Unable to initialize the encoder\n");
    Close();
    return -1;
  }
  // The length has to fit the four high bits of the header byte, so 15 bytes is the most that can
  // be sent. Zero is refused too, because the decoder drops packets without a configuration.
  if (context_->extradata_size <= 0 || context_->extradata_size >= 16) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][AUTOENC] FDKAACEnc::CFDKAACEnc Unable to get the encoder info\n");
    Close();
    return -1;
  }
  // Kept as a copy because it is written into every packet, which lets a receiver start decoding
  // at any of them.
  config_.assign(context_->extradata, context_->extradata + context_->extradata_size);
  frame_->format = AV_SAMPLE_FMT_FLTP;
  frame_->nb_samples = kAacFrameSamples;
  frame_->sample_rate = rate_;
  av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout);
  if (av_frame_get_buffer(frame_, 0) < 0) {
    Close();
    return -1;
  }
  // For example, 5 configuration bytes and two channels give 0x50 | 0x06 | 0x01 = 0x57.
  header_ = static_cast<uint8_t>((config_.size() << 4) | (kAacFrameLengthCode << 1) | ((channels_ - 1) & 1));
  return 0;
}

int32_t CFDKAACEnc::Reset() {
  ReleaseInput();
  return Init();
}

// The value is also kept in bitRate_, so a later Reset reopens the encoder with it.
int32_t CFDKAACEnc::SetBitRate(int32_t bitsPerSecond) {
  if (context_ == nullptr) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][AUTOENC] FDKAACEnc::CFDKAACEnc Unable to set the bitrate\n");
    return 1;
  }
  bitRate_ = bitsPerSecond;
  context_->bit_rate = bitsPerSecond;
  PublishSendBitRate(bitsPerSecond);
  return 0;
}

// Takes one input block and returns the packet size, or 0 when no packet came out. At most one
// unit is encoded per call. With 960-frame blocks the first call only stages, the second reaches
// 1920 and encodes, leaving 896, and the remainder then shrinks by 64 per block. After block 16 it
// is 0, so block 17 again only stages.
int32_t CFDKAACEnc::GetEncoded(uint8_t* out, int32_t capacity) {
  namespace d = aac_codec_detail;
  // Stays at -1 unless this call produces a packet.
  frameOffset_ = -1;
  if (input_ == nullptr) return 0;
  const uint8_t* in = input_->Payload();
  if (in == nullptr || input_->length <= 0 || context_ == nullptr) {
    ReleaseInput();
    return 0;
  }
  const int32_t room = (d::kStagingFrames - staged_) * channels_;
  // Counts single samples over all channels, not frames, hence the division by channels_ when
  // staged_ grows.
  const int32_t samples = std::min(input_->length / 2, room);
  std::memcpy(staging_.data() + static_cast<size_t>(staged_) * channels_, in, static_cast<size_t>(samples) * 2);
  staged_ += samples / channels_;
  // The samples are copied by now, so the input can go before the early return below.
  ReleaseInput();
  ++blocksIn_;
  if (staged_ < kAacFrameSamples) return 0;

  // The encoder may still hold a reference to the buffers of the last frame; this gives the frame
  // its own copy before the planes are overwritten.
  if (av_frame_make_writable(frame_) < 0) return 0;
  for (int32_t c = 0; c < channels_; ++c) {
    float* plane = reinterpret_cast<float*>(frame_->extended_data[c]);
    for (int32_t i = 0; i < kAacFrameSamples; ++i) plane[i] = staging_[static_cast<size_t>(i * channels_ + c)] / 32768.0f;
  }
  staged_ -= kAacFrameSamples;
  // Moves the unencoded rest to the front, where the next block is appended. The ranges can
  // overlap, so memmove is needed.
  std::memmove(staging_.data(), staging_.data() + static_cast<size_t>(kAacFrameSamples) * channels_,
               static_cast<size_t>(staged_) * channels_ * 2);
  int r = avcodec_send_frame(context_, frame_);
  if (r >= 0) r = avcodec_receive_packet(context_, packet_);
  // One header byte, the configuration and the access unit; compared with capacity before anything
  // is written to out.
  const int32_t total = r >= 0 ? 1 + static_cast<int32_t>(config_.size()) + packet_->size : 0;
  if (r < 0 || packet_->size <= 0 || out == nullptr || total > capacity) {
    // The library's first frame only fills its delay.
    if (r >= 0) av_packet_unref(packet_);
    if (r == AVERROR_EOF || r == AVERROR(EAGAIN) || r >= 0) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][AUTOENC] FDKAACEnc::GetEncoded  Encoding failed\n");
    }
    return 0;
  }
  out[0] = header_;
  std::memcpy(out + 1, config_.data(), config_.size());
  std::memcpy(out + 1 + config_.size(), packet_->data, static_cast<size_t>(packet_->size));
  av_packet_unref(packet_);
  // The first piece this unit's decoding completes (see the header).
  const int64_t firstPiece = unitsOut_ * kAacFrameSamples / d::kBlockFrames;
  // Tells how many blocks before the current one the packet's time lies. With the library one
  // frame late, the first unit leaves on block 3: blocksIn_ is 3 and firstPiece 0, so the offset
  // is 2.
  frameOffset_ = static_cast<int32_t>(std::max<int64_t>(0, blocksIn_ - 1 - firstPiece));
  ++unitsOut_;
  return total;
}

// ---- decoder ----

CFDKAACDec::CFDKAACDec(int32_t rate, int32_t channels) : rate_(rate), channels_(channels) {}

// Output is limited to mono or stereo, although DecodeUnit accepts streams of up to six channels.
// No codec context is opened here; GetFrame does that through Configure.
CDecBase* CFDKAACDec::Create(int32_t rate, int32_t channels, int32_t, int32_t) {
  namespace d = aac_codec_detail;
  if (channels < 1 || channels > 2 || rate <= 0) return nullptr;
  auto* dec = new (std::nothrow) CFDKAACDec(rate, channels);
  if (dec == nullptr) return nullptr;
  dec->frame_ = av_frame_alloc();
  dec->packet_ = av_packet_alloc();
  dec->plc_ = std::make_unique<PcmPlc>();
  if (dec->frame_ == nullptr || dec->packet_ == nullptr) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][AUTODEC] FDKAACDec::CFDKAACEnc Error opening decoder\n");
    delete dec;
    return nullptr;
  }
  // Room for 12288 frames per channel; Append cuts whatever would exceed it.
  dec->out_.assign(static_cast<size_t>(4 * (2048 + kAacFrameSamples) * channels), 0);
  dec->unit_.assign(static_cast<size_t>(2048 * d::kMaxChannels), 0);
  dec->history_.reserve(d::kPlcFrames);
  dec->concealed_.reserve(kAacFrameSamples + d::kPlcFrames);
  return dec;
}

CFDKAACDec::~CFDKAACDec() {
  CloseDecoder();
  av_frame_free(&frame_);
  av_packet_free(&packet_);
}

void CFDKAACDec::CloseDecoder() { avcodec_free_context(&context_); }

// Drops queued audio, the concealer's history and the codec context, but keeps frame_ and packet_
// for reuse. A header_ of -1 equals no header byte, so the next packet must configure the decoder
// anew.
int32_t CFDKAACDec::Reset() {
  ReleaseInput();
  CloseDecoder();
  config_.clear();
  header_ = -1;
  frameLength_ = 1920;
  outFrames_ = 0;
  history_.clear();
  concealed_.clear();
  plc_ = std::make_unique<PcmPlc>();
  return 0;
}

// Replaces the context with one opened on the given AudioSpecificConfig. GetFrame records the
// configuration only after this returns 0.
int32_t CFDKAACDec::Configure(const uint8_t* config, int32_t length) {
  CloseDecoder();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
  context_ = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
  if (context_ == nullptr) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][AUTODEC] FDKAACDec::GetStreamInfo Error\n");
    return -1;
  }
  // The context owns this block and frees it with av_free, so it must come from libavutil's
  // allocator. The zeroed padding is there because libavcodec's bit readers may read past the end
  // of the data.
  context_->extradata = static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE));
  if (context_->extradata == nullptr) {
    CloseDecoder();
    return -1;
  }
  std::memcpy(context_->extradata, config, static_cast<size_t>(length));
  context_->extradata_size = length;
  context_->sample_rate = rate_;
  if (avcodec_open2(context_, codec, nullptr) < 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][AUTODEC] FDKAACDec::ConfigRaw Error\n");
    CloseDecoder();
    return -1;
  }
  return 0;
}

// Queues interleaved frames behind those not yet handed out. remember is true for decoded audio
// only, so the concealer never learns from its own output.
void CFDKAACDec::Append(const int16_t* pcm, int32_t frames, bool remember) {
  namespace d = aac_codec_detail;
  const int32_t room = static_cast<int32_t>(out_.size()) / channels_ - outFrames_;
  frames = std::min(frames, room);
  if (frames <= 0) return;
  std::memcpy(out_.data() + static_cast<size_t>(outFrames_) * channels_, pcm,
              static_cast<size_t>(frames) * channels_ * 2);
  outFrames_ += frames;
  if (!remember) return;
  // The concealer learns from a mono copy, 10 ms at a time.
  concealed_.clear();
  // Samples short of 10 ms wait in history_ for the next unit: 1024 frames fill two lots of 480
  // and leave 64.
  for (int32_t i = 0; i < frames; ++i) {
    int32_t sum = 0;
    for (int32_t c = 0; c < channels_; ++c) sum += pcm[i * channels_ + c];
    history_.push_back(static_cast<int16_t>(sum / channels_));
    if (static_cast<int32_t>(history_.size()) == d::kPlcFrames) {
      plc_->AddToHistory(history_.data(), rate_);
      history_.clear();
    }
  }
}

// Decodes one access unit and queues every frame it yields. On an error nothing is queued for it,
// and GetFrame notices that from outFrames_.
void CFDKAACDec::DecodeUnit(const uint8_t* unit, int32_t length) {
  namespace d = aac_codec_detail;
  if (context_ == nullptr || length <= 0) return;
  // Allocates the padded buffer libavcodec requires; the unit inside the received packet has no
  // such padding.
  if (av_new_packet(packet_, length) < 0) return;
  std::memcpy(packet_->data, unit, static_cast<size_t>(length));
  int r = avcodec_send_packet(context_, packet_);
  av_packet_unref(packet_);
  // Drains the decoder until it reports an error code; EAGAIN is the normal end and is not logged.
  while (r >= 0) {
    r = avcodec_receive_frame(context_, frame_);
    if (r < 0) break;
    const int32_t inChannels = frame_->ch_layout.nb_channels;
    // unit_ was sized for 2048 frames, so a longer frame is cut.
    const int32_t frames = std::min(frame_->nb_samples, 2048);
    const bool planar = frame_->format == AV_SAMPLE_FMT_FLTP;
    if ((frame_->format == AV_SAMPLE_FMT_FLTP || frame_->format == AV_SAMPLE_FMT_FLT) && inChannels >= 1 &&
        inChannels <= d::kMaxChannels) {
      for (int32_t i = 0; i < frames; ++i) {
        for (int32_t c = 0; c < channels_; ++c) {
          // An output channel the stream lacks repeats its last one, so mono fills both stereo
          // sides; surplus stream channels are ignored.
          const int32_t src = std::min(c, inChannels - 1);
          const float v = planar ? reinterpret_cast<const float*>(frame_->extended_data[src])[i]
                                 : reinterpret_cast<const float*>(frame_->extended_data[0])[i * inChannels + src];
          unit_[static_cast<size_t>(i * channels_ + c)] = d::ToSample(v);
        }
      }
      Append(unit_.data(), frames, true);
    }
    av_frame_unref(frame_);
  }
  if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_EOF) {
    KAVOLogPrint(1, __FILE__, __LINE__,
                 r == AVERROR_INVALIDDATA ? "[INFO][AUTODEC] FDKAACDec: not enough\n"
                                          : "[INFO][AUTODEC] FDKAACDec: Decode Errorh\n");
  }
}

// Queues one unit's worth of concealment, 1024 frames, so that a loss advances the output exactly
// as a decoded unit would.
void CFDKAACDec::ConcealUnit() {
  namespace d = aac_codec_detail;
  int16_t chunk[d::kPlcFrames];
  // The concealer works in lots of 480, so the surplus is kept. The first loss takes three lots
  // and leaves 416; a second loss in a row then needs only two and leaves 352.
  while (static_cast<int32_t>(concealed_.size()) < kAacFrameSamples) {
    plc_->Conceal(chunk, rate_);
    concealed_.insert(concealed_.end(), chunk, chunk + d::kPlcFrames);
  }
  for (int32_t i = 0; i < kAacFrameSamples; ++i) {
    for (int32_t c = 0; c < channels_; ++c) unit_[static_cast<size_t>(i * channels_ + c)] = concealed_[static_cast<size_t>(i)];
  }
  concealed_.erase(concealed_.begin(), concealed_.begin() + kAacFrameSamples);
  Append(unit_.data(), kAacFrameSamples, false);
  KAVOLogPrint(1, __FILE__, __LINE__, "%s PLC:%s pcmoutsize:%d", "GetFrame", "Y", kAacFrameSamples * channels_ * 2);
}

// Hands out one 20 ms piece and returns its size in bytes, or 0 when none could be made. The held
// packet is decoded only when the queue is short of a piece, and released once less than a piece
// remains. With 1024-frame units at 48 kHz each packet leaves 64 more frames, so the fifteenth
// gives two pieces: the first sets more to 1, and the next call serves the second without decoding
// again.
int32_t CFDKAACDec::GetFrame(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status) {
  namespace d = aac_codec_detail;
  DecodeStatus ignored;
  if (status == nullptr) status = &ignored;
  status->lost = 0;
  status->more = 0;
  const int32_t pieceFrames = rate_ / 50;
  if (outFrames_ < pieceFrames) {
    int32_t length = 0;
    const uint8_t* packet = HeldPacket(&length);
    const int32_t c = packet != nullptr ? packet[0] >> 4 : 0;
    if (packet != nullptr && packet[0] < 16) {
      // No configuration: nothing to decode it with.
      ReleaseInput();
      return 0;
    }
    if (packet != nullptr && length >= 1 + c) {
      const int32_t code = (packet[0] >> 1) & 7;
      // Codes 6 and 7 have no table entry and leave the last length in place.
      if (code < 6) frameLength_ = d::kFrameLengths[code];
      // Reopening the codec discards its state, so it happens only when the header or the
      // configuration bytes differ from those in use.
      if (header_ != packet[0] || config_.size() != static_cast<size_t>(c) ||
          std::memcmp(config_.data(), packet + 1, static_cast<size_t>(c)) != 0) {
        if (Configure(packet + 1, c) != 0) {
          ReleaseInput();
          return 0;
        }
        config_.assign(packet + 1, packet + 1 + c);
        header_ = packet[0];
      }
      DecodeUnit(packet + 1 + c, length - 1 - c);
    } else {
      // Reached without a packet, or with one too short for the configuration its header
      // announces.
      ConcealUnit();
      status->lost = 1;
    }
    if (outFrames_ < pieceFrames) {
      ReleaseInput();
      return 0;
    }
  }
  const int32_t bytes = pieceFrames * channels_ * 2;
  // A null pcmOut skips the copy, but the piece is still taken off the queue.
  if (pcmOut != nullptr) std::memcpy(pcmOut, out_.data(), static_cast<size_t>(std::min(bytes, std::max(capacity, 0))));
  outFrames_ -= pieceFrames;
  std::memmove(out_.data(), out_.data() + static_cast<size_t>(pieceFrames) * channels_,
               static_cast<size_t>(outFrames_) * channels_ * 2);
  status->more = outFrames_ / pieceFrames;
  if (status->more == 0) ReleaseInput();
  return bytes;
}
