/*
 * Codes and decodes sound with Opus in frames of fixed duration and, on the encoding side, a set
 * byte size. The two frame classes own the Opus states and report errors as Opus codes; CCELTEnc
 * and CCeltDec wrap them for the codec bases, using up one held input per call and keeping
 * failures in lastError_. On the decoding side a frame of samples is produced whatever the packet
 * was, so the stream keeps its timing.
 */
#include "avkit/comp/libSpeechEngine/CELTCodec.h"

#include <opus/opus.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "avkit/comp/libStreamFramework/CDatBuf.h"

// ---- frame coders ----

CeltFrameEncoder::~CeltFrameEncoder() {
  if (encoder_ != nullptr) opus_encoder_destroy(encoder_);
}

int32_t CeltFrameEncoder::Open(int32_t channels) {
  if (encoder_ != nullptr) {
    opus_encoder_destroy(encoder_);
    encoder_ = nullptr;
  }
  // The old state is already gone here, so a refused channel count leaves the encoder closed and
  // Encode returns OPUS_INVALID_STATE.
  if (channels != 1 && channels != 2) return OPUS_BAD_ARG;
  int error = 0;
  // The restricted low-delay application is the transform-only mode.
  encoder_ = opus_encoder_create(kCeltSampleRate, channels, OPUS_APPLICATION_RESTRICTED_LOWDELAY, &error);
  if (encoder_ == nullptr) return error != 0 ? error : OPUS_ALLOC_FAIL;
  opus_encoder_ctl(encoder_, OPUS_SET_VBR(0));
  // Forgets the band of the former state; otherwise SetEndBand could take the full band as already
  // set and skip the new encoder.
  endBand_ = 0;
  SetEndBand(kCeltEndBandFull);
  return 0;
}

void CeltFrameEncoder::SetEndBand(int32_t endBand) {
  if (encoder_ == nullptr || endBand == endBand_) return;
  endBand_ = endBand;
  opus_encoder_ctl(encoder_, OPUS_SET_BANDWIDTH(endBand == kCeltEndBandSuperWide ? OPUS_BANDWIDTH_SUPERWIDEBAND
                                                                               : OPUS_BANDWIDTH_FULLBAND));
}

int32_t CeltFrameEncoder::Encode(const int16_t* pcm, int32_t bytes, uint8_t* out) {
  if (encoder_ == nullptr) return OPUS_INVALID_STATE;
  if (bytes < 3 || bytes > 1275) return OPUS_BAD_ARG;
  // Constant bit rate at the frame's size; padding makes the size exact.
  opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(bytes * 8 * 50));
  const opus_int32 n = opus_encode(encoder_, pcm, kCeltFrameSamples, out, bytes);
  if (n < 0) return n;
  if (n < bytes) {
    const int r = opus_packet_pad(out, n, bytes);
    if (r != OPUS_OK) return r;
  }
  return bytes;
}

CeltFrameDecoder::~CeltFrameDecoder() {
  if (decoder_ != nullptr) opus_decoder_destroy(decoder_);
}

int32_t CeltFrameDecoder::Open(int32_t channels) {
  if (decoder_ != nullptr) {
    opus_decoder_destroy(decoder_);
    decoder_ = nullptr;
  }
  if (channels != 1 && channels != 2) return OPUS_BAD_ARG;
  int error = 0;
  decoder_ = opus_decoder_create(kCeltSampleRate, channels, &error);
  if (decoder_ == nullptr) return error != 0 ? error : OPUS_ALLOC_FAIL;
  channels_ = channels;
  return 0;
}

// Fills one whole frame in every case. A missing packet that Opus conceals returns 0, while a
// damaged one returns its error even when concealment worked.
int32_t CeltFrameDecoder::Decode(const uint8_t* data, int32_t bytes, int16_t* pcm) {
  const size_t samples = static_cast<size_t>(kCeltFrameSamples) * static_cast<size_t>(channels_);
  if (decoder_ == nullptr) {
    std::fill(pcm, pcm + samples, int16_t{0});
    return OPUS_INVALID_STATE;
  }
  const bool conceal = data == nullptr || bytes <= 0;
  const int n = opus_decode(decoder_, conceal ? nullptr : data, conceal ? 0 : bytes, pcm, kCeltFrameSamples, 0);
  if (n == kCeltFrameSamples) return 0;
  // A damaged frame: conceal in its place so the stream keeps its length.
  const int c = n < 0 && !conceal ? opus_decode(decoder_, nullptr, 0, pcm, kCeltFrameSamples, 0) : n;
  // Also reached by a packet that decodes without error to another length: it is not concealed but
  // replaced by silence, and OPUS_INVALID_PACKET is returned.
  if (c != kCeltFrameSamples) std::fill(pcm, pcm + samples, int16_t{0});
  return n < 0 ? n : OPUS_INVALID_PACKET;
}

// ---- the pair ----

CCELTEnc::CCELTEnc(int32_t channels, int32_t bitRate) : channels_(channels), encodedSize_(FrameBytesFor(bitRate)) {}

CEncBase* CCELTEnc::Create(int32_t rate, int32_t channels, int32_t, int32_t, int32_t bitRate, int32_t) {
  if (rate != kCeltSampleRate) return nullptr;
  auto* enc = new (std::nothrow) CCELTEnc(channels, bitRate);
  if (enc == nullptr) return nullptr;
  // Open also checks the channel count, so anything but mono or stereo ends here with the
  // half-made object deleted.
  if (enc->encoder_.Open(channels) != 0) {
    delete enc;
    return nullptr;
  }
  return enc;
}

int32_t CCELTEnc::MaxEncodedSize(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 420; }

int32_t CCELTEnc::SetBitRate(int32_t bitsPerSecond) {
  // Takes effect at the next GetEncoded, as the encoder is given its rate with each frame.
  encodedSize_ = FrameBytesFor(bitsPerSecond);
  PublishSendBitRate(bitsPerSecond);
  return 0;
}

int32_t CCELTEnc::GetEncoded(uint8_t* out, int32_t capacity) {
  if (input_ == nullptr) return 0;
  int16_t pcm[kCeltFrameSamples * 2] = {};
  const int32_t frameBytes = kCeltFrameSamples * channels_ * 2;
  const uint8_t* in = input_->Payload();
  // Copied out before ReleaseInput; a short input is completed with zeros and a long one is cut to
  // one frame.
  if (in != nullptr) std::memcpy(pcm, in, static_cast<size_t>(std::clamp(input_->length, 0, frameBytes)));
  ReleaseInput();
  // A smaller capacity lowers the rate for this frame: 160 bytes wanted with room for 100 gives
  // 100 bytes, or 40000 bit/s. Below 3 bytes Encode refuses and the frame is lost.
  const int32_t bytes = std::min(encodedSize_, capacity);
  if (out == nullptr || bytes <= 0) return 0;
  const int32_t n = encoder_.Encode(pcm, bytes, out);
  if (n < 0) {
    lastError_ = n;
    return 0;
  }
  return n;
}

CDecBase* CCeltDec::Create(int32_t rate, int32_t channels, int32_t, int32_t) {
  if (rate != kCeltSampleRate) return nullptr;
  auto* dec = new (std::nothrow) CCeltDec(channels);
  if (dec == nullptr) return nullptr;
  if (dec->decoder_.Open(channels) != 0) {
    delete dec;
    return nullptr;
  }
  return dec;
}

// Opens a fresh decoder, so nothing of earlier packets reaches the next frame; if that fails,
// later frames are silence with an error.
int32_t CCeltDec::Reset() {
  ReleaseInput();
  lastError_ = decoder_.Open(channels_);
  return lastError_;
}

int32_t CCeltDec::GetFrame(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status) {
  if (status != nullptr) {
    status->lost = 0;
    status->more = 0;
  }
  int32_t length = 0;
  const uint8_t* packet = HeldPacket(&length);
  int16_t pcm[kCeltFrameSamples * 2];
  const int32_t r = decoder_.Decode(packet, length, pcm);
  if (r != 0) lastError_ = r;
  // A damaged packet is not reported as lost; it shows only in lastError_.
  if (status != nullptr && packet == nullptr) status->lost = 1;
  // Released only after decoding, because packet comes from the held input.
  ReleaseInput();
  const int32_t bytes = channels_ * kCeltFrameSamples * 2;
  if (pcmOut != nullptr) std::memcpy(pcmOut, pcm, static_cast<size_t>(std::min(bytes, std::max(capacity, 0))));
  return bytes;
}
