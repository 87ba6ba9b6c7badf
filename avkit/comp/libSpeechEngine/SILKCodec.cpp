/*
 * Encodes and decodes mono speech through the Opus library, with a two-byte length in front of
 * each payload. The encoder gathers 20 ms frames until a packet's worth is there; its settings
 * live in control_ and reach the library through ApplyControl. The decoder hands out one 20 ms
 * piece per GetFrame call and uses status->more to ask for further calls, until the decoded packet
 * or its concealment is used up. Both keep the held input under their own control and release it
 * when it is spent.
 */
#include "avkit/comp/libSpeechEngine/SILKCodec.h"

#include <opus/opus.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"

namespace silk_codec_detail {

// The library's mode switch and its speech-only mode.
constexpr int kForceModeRequest = 11002;
constexpr int kSpeechOnlyMode = 1000;
// The longest packet: 120 ms at 48 kHz.
constexpr int32_t kMaxPacketSamples = 5760;

// The sample rate that belongs to an Opus bandwidth; 0 covers a value that is not listed, such as
// one not yet set.
int32_t BandwidthRate(opus_int32 bandwidth) {
  switch (bandwidth) {
    case OPUS_BANDWIDTH_NARROWBAND: return 8000;
    case OPUS_BANDWIDTH_MEDIUMBAND: return 12000;
    case OPUS_BANDWIDTH_WIDEBAND: return 16000;
    case OPUS_BANDWIDTH_SUPERWIDEBAND: return 24000;
    case OPUS_BANDWIDTH_FULLBAND: return 48000;
    default: return 0;
  }
}

// True when the packet's first byte names a speech-mode configuration.
bool SpeechModePacket(const uint8_t* payload, int32_t length) { return length >= 1 && (payload[0] >> 3) < 12; }

// Low byte first: the bytes 0x2C 0x01 give 44 + 256 = 300.
int32_t ReadLength(const uint8_t* p) { return p[0] | (p[1] << 8); }

void WriteLength(uint8_t* p, int32_t n) {
  p[0] = static_cast<uint8_t>(n & 0xFF);
  p[1] = static_cast<uint8_t>((n >> 8) & 0xFF);
}

}  // namespace silk_codec_detail

// ---- encoder ----

CSILKEnc::CSILKEnc(int32_t rate) : rate_(rate) {}

CEncBase* CSILKEnc::Create(int32_t rate, int32_t channels, int32_t, int32_t, int32_t bitRate, int32_t) {
  if (rate != 8000 && rate != 12000 && rate != 16000 && rate != 24000 && rate != 48000) return nullptr;
  if (channels != 1) return nullptr;
  auto* enc = new (std::nothrow) CSILKEnc(rate);
  if (enc == nullptr) return nullptr;
  int error = 0;
  enc->encoder_ = opus_encoder_create(rate, 1, OPUS_APPLICATION_VOIP, &error);
  if (enc->encoder_ == nullptr) {
    delete enc;
    return nullptr;
  }
  // Sized for 120 ms at the highest rate, so the lower rates fit without the buffer growing.
  enc->pcm_.assign(static_cast<size_t>(silk_codec_detail::kMaxPacketSamples), 0);
  enc->Reset();
  enc->control_.apiSampleRate = rate;
  enc->nullPackets_ = 0;
  KAVOLogPrint(1, __FILE__, __LINE__, "SILKEnc -- Create %d, %d, %d.\n", rate, channels, bitRate);
  return enc;
}

int32_t CSILKEnc::MaxEncodedSize(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 350; }

CSILKEnc::~CSILKEnc() {
  if (encoder_ != nullptr) opus_encoder_destroy(encoder_);
}

int32_t CSILKEnc::Reset() {
  ReleaseInput();
  // Initialising puts the library's own settings back to their defaults, which is why ApplyControl
  // has to follow once control_ is refilled.
  opus_encoder_init(encoder_, rate_, 1, OPUS_APPLICATION_VOIP);
  // The library's defaults for this rate.
  control_ = EncControl{};
  control_.apiSampleRate = rate_;
  control_.maxInternalSampleRate = 24000;
  control_.packetSize = rate_ / 50;
  control_.bitRate = 25000;
  control_.complexity = 2;
  gathered_ = 0;
  packetSizePending_ = false;
  pendingPacketSize_ = 0;
  // Until the first GetEncoded call a new packet size takes effect at once; see
  // SetFramesPerPacket.
  fresh_ = true;
  nullPackets_ = 0;
  ApplyControl();
  KAVOLogPrint(1, __FILE__, __LINE__, "SILKEnc -- Reset");
  return 0;
}

void CSILKEnc::ApplyControl() {
  opus_encoder_ctl(encoder_, silk_codec_detail::kForceModeRequest, silk_codec_detail::kSpeechOnlyMode);
  opus_encoder_ctl(encoder_, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
  // Wideband is the widest band Opus codes in its speech mode, so input at 24000 or 48000 Hz is
  // capped there too.
  opus_encoder_ctl(encoder_, OPUS_SET_MAX_BANDWIDTH(rate_ <= 8000 ? OPUS_BANDWIDTH_NARROWBAND : OPUS_BANDWIDTH_WIDEBAND));
  opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(control_.bitRate > 0 ? control_.bitRate : OPUS_AUTO));
  opus_encoder_ctl(encoder_, OPUS_SET_INBAND_FEC(control_.useInBandFEC));
  opus_encoder_ctl(encoder_, OPUS_SET_PACKET_LOSS_PERC(std::clamp(control_.packetLossPercentage, 0, 100)));
  opus_encoder_ctl(encoder_, OPUS_SET_DTX(control_.useDTX));
  // The speech codec's complexity 0..2 spread over the library's 0..10.
  opus_encoder_ctl(encoder_, OPUS_SET_COMPLEXITY(std::clamp(control_.complexity, 0, 2) * 5));
}

// Besides the rate this switches in-band FEC on and DTX off, so a caller that wants another FEC
// setting must restore it afterwards, as SetRedundancy does.
int32_t CSILKEnc::SetBitRate(int32_t bitsPerSecond) {
  control_.maxInternalSampleRate = 24000;
  control_.useInBandFEC = 1;
  control_.useDTX = 0;
  control_.bitRate = std::max(bitsPerSecond, 0);
  ApplyControl();
  PublishSendBitRate(bitsPerSecond);
  KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] SILKEnc::SetBitRate [BitRate=%d]\n", bitsPerSecond);
  return 0;
}

int32_t CSILKEnc::SetMaxInternalSampleRate(int32_t) {
  control_.maxInternalSampleRate = 24000;
  return 0;
}

int32_t CSILKEnc::SetComplexity(int32_t) {
  control_.complexity = 1;
  ApplyControl();
  return 0;
}

// At 16000 Hz, n = 3 gives 16000 x 3 x 20 / 1000 = 960 samples. Once encoding has begun, the new
// size waits for the next finished packet, so a packet already being gathered keeps the size it
// started with.
int32_t CSILKEnc::SetFramesPerPacket(int32_t n) {
  const int32_t size = control_.apiSampleRate * n * 20 / 1000;
  if (fresh_) {
    control_.packetSize = size;
  } else {
    pendingPacketSize_ = size;
    packetSizePending_ = true;
  }
  return 0;
}

// The loss figure also decides in-band FEC: any nonzero percentage turns it on, zero turns it off,
// until a later SetBitRate turns it on again.
int32_t CSILKEnc::SetPacketLossPercentage(int32_t percent) {
  control_.packetLossPercentage = percent;
  control_.useInBandFEC = percent != 0 ? 1 : 0;
  ApplyControl();
  return 0;
}

int32_t CSILKEnc::SetRedundancy(int32_t n, int32_t m, int32_t bitRate) {
  // The outer parity code protects the packets: no in-band copy on top.
  if (n >= 1 && n >= m && m > 0) control_.useInBandFEC = 0;
  // Saved because SetBitRate sets the flag to 1; it is put back and applied again below.
  const int32_t fec = control_.useInBandFEC;
  SetBitRate(bitRate);
  control_.useInBandFEC = fec;
  ApplyControl();
  return 0;
}

// Takes one held input per call and returns 0 while a packet is still being gathered. With
// packetSize 960 at 16000 Hz two calls return 0 and the third returns the packet, its two length
// bytes included.
int32_t CSILKEnc::GetEncoded(uint8_t* out, int32_t capacity) {
  namespace d = silk_codec_detail;
  if (input_ == nullptr) return 0;
  fresh_ = false;
  const int32_t frame = rate_ / 50;
  int32_t samples = std::min(input_->length / 2, capacity);
  samples = std::clamp(samples, 0, frame);
  const uint8_t* in = input_->Payload();
  // Keeps the copy and the fill below inside pcm_, at the price of what was gathered so far.
  if (gathered_ + frame > static_cast<int32_t>(pcm_.size())) gathered_ = 0;
  int16_t* at = pcm_.data() + gathered_;
  if (in != nullptr && samples > 0) std::memcpy(at, in, static_cast<size_t>(samples) * 2);
  // A short input is padded with silence, so gathered_ grows by exactly one frame per call.
  std::fill(at + samples, at + frame, int16_t{0});
  gathered_ += frame;
  ReleaseInput();

  int32_t n = 0;
  const int32_t packetSamples = control_.packetSize > 0 ? control_.packetSize : frame;
  if (gathered_ >= packetSamples) {
    // Two bytes of the output are kept back for the length prefix.
    const int32_t limit = std::min(capacity - 2, kMaxPayload);
    // Cleared before encoding, so a failed encode drops its samples instead of adding them to the
    // next packet.
    gathered_ = 0;
    if (out == nullptr || limit <= 0) return 0;
    const opus_int32 r = opus_encode(encoder_, pcm_.data(), packetSamples, out + 2, limit);
    if (r < 0) {
      lastError_ = r;
      return 0;
    }
    n = r;
  }
  if (n > 0) {
    d::WriteLength(out, n);
    nullPackets_ = 0;
    if (packetSizePending_) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][CSILKEnc::GetEncoded] update m_encControl.packetSize from %d to  %d",
                   control_.packetSize, pendingPacketSize_);
      control_.packetSize = pendingPacketSize_;
      packetSizePending_ = false;
    }
    return n + 2;
  }
  // Calls that only gather count as well, but a finished packet sets the count back to 0. The
  // ninth such call in a row restarts the encoder.
  if (nullPackets_++ >= 8) {
    nullPackets_ = 0;
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][AUTOENC] SILKEnc encode Reset [m_nullpacketsnum=%d]\n", 0);
    // Reset overwrites control_ with the defaults, so the caller's settings are carried across it
    // and applied again.
    const EncControl saved = control_;
    Reset();
    control_ = saved;
    ApplyControl();
  }
  return 0;
}

// ---- decoder ----

CSILKDec::CSILKDec(int32_t rate) : rate_(rate), piece_(rate / 50) {}

CDecBase* CSILKDec::Create(int32_t rate, int32_t channels, int32_t, int32_t) {
  if (rate != 8000 && rate != 12000 && rate != 16000 && rate != 24000 && rate != 48000) return nullptr;
  if (channels != 1) return nullptr;
  auto* dec = new (std::nothrow) CSILKDec(rate);
  if (dec == nullptr) return nullptr;
  int error = 0;
  dec->decoder_ = opus_decoder_create(rate, 1, &error);
  if (dec->decoder_ == nullptr) {
    delete dec;
    return nullptr;
  }
  dec->pcm_.assign(static_cast<size_t>(dec->piece_ * kMaxPieces), 0);
  return dec;
}

CSILKDec::~CSILKDec() {
  if (decoder_ != nullptr) opus_decoder_destroy(decoder_);
}

int32_t CSILKDec::Reset() {
  ReleaseInput();
  lastError_ = opus_decoder_init(decoder_, rate_, 1);
  framesPerPacket_ = 1;
  piecesLeft_ = 0;
  nextPiece_ = 0;
  concealLeft_ = 0;
  position_ = 0;
  lossRunning_ = startMark_ = endMark_ = false;
  lostFrames_ = 0;
  consecutiveLost_ = 0;
  bursts_ = 0;
  internalRate_ = 0;
  return lastError_;
}

// Clears the reported figures only; the decoder's state and the current loss run go on.
int32_t CSILKDec::ResetStatistics() {
  bursts_ = 0;
  lostFrames_ = 0;
  internalRate_ = 0;
  return 0;
}

// The payload behind the length prefix, or null when the packet is missing or its prefix does not
// fit: a 30-byte packet may announce 1 to 28 bytes. GetFrame conceals in either case.
const uint8_t* CSILKDec::GoodPayload(int32_t* payloadLength) const {
  int32_t length = 0;
  const uint8_t* p = HeldPacket(&length);
  *payloadLength = 0;
  if (p == nullptr || length < 3) return nullptr;
  const int32_t l = silk_codec_detail::ReadLength(p);
  if (l < 1 || l > length - 2) return nullptr;
  *payloadLength = l;
  return p + 2;
}

int32_t CSILKDec::Conceal(int16_t* out) {
  // A null payload makes Opus extrapolate from its decoder state. If that fails, silence is
  // written, so the caller gets a full piece either way.
  const int r = opus_decode(decoder_, nullptr, 0, out, piece_, 0);
  if (r < 0) {
    lastError_ = r;
    std::fill(out, out + piece_, int16_t{0});
  }
  return piece_;
}

void CSILKDec::NoteInternalRate() {
  opus_int32 bandwidth = 0;
  opus_decoder_ctl(decoder_, OPUS_GET_BANDWIDTH(&bandwidth));
  const int32_t rate = silk_codec_detail::BandwidthRate(bandwidth);
  // The exchange stores the new rate and fetches the old one in a single step, so each change is
  // logged once.
  const int32_t last = internalRate_.exchange(rate);
  if (rate != last) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info]!!!last Silk CodecSilkInternalFs=%d, newInternalFs = %d,",
                 last, rate);
  }
}

int32_t CSILKDec::GetFrame(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status) {
  DecodeStatus ignored;
  if (status == nullptr) status = &ignored;
  // Read before it is cleared: the caller passes back the status of the previous call to continue
  // the same packet.
  const bool continuing = status->more != 0;
  status->lost = 0;
  status->more = 0;
  int16_t* piece = pcm_.data();
  bool lost = false;
  int32_t more = 0;

  if (continuing && piecesLeft_ > 0) {
    piece = pcm_.data() + static_cast<size_t>(nextPiece_) * piece_;
    ++nextPiece_;
    more = --piecesLeft_;
  } else if (continuing && concealLeft_ > 0) {
    Conceal(piece);
    lost = true;
    more = --concealLeft_;
  } else {
    piecesLeft_ = 0;
    concealLeft_ = 0;
    int32_t l = 0;
    const uint8_t* payload = GoodPayload(&l);
    int decoded = -1;
    if (payload != nullptr && status->redundancyRequest != 0) {
      // The last argument asks Opus for the redundant copy of the preceding frame carried in this
      // packet, which is why only one piece is requested.
      decoded = opus_decode(decoder_, payload, l, pcm_.data(), piece_, 1);
    } else if (payload != nullptr) {
      decoded = opus_decode(decoder_, payload, l, pcm_.data(), piece_ * kMaxPieces, 0);
    }
    // Anything short of a whole piece counts as lost, including the initial -1 when there was no
    // payload.
    if (decoded >= piece_) {
      if (status->redundancyRequest == 0 && input_->codecWord1 >= 1) framesPerPacket_ = input_->codecWord1;
      // At 16000 Hz a piece is 320 samples, so 960 decoded samples make 3 pieces: the first leaves
      // with this call and more becomes 2.
      const int32_t pieces = decoded / piece_;
      nextPiece_ = 1;
      more = piecesLeft_ = pieces - 1;
    } else {
      if (payload != nullptr && decoded < 0) lastError_ = decoded;
      // A lost packet stands for as many frames as the stream's packets hold.
      Conceal(piece);
      lost = true;
      more = concealLeft_ = std::clamp(framesPerPacket_, 1, kMaxPieces) - 1;
    }
  }
  NoteInternalRate();
  status->lost = lost ? 1 : 0;
  status->more = more;
  CountFrame(lost, more);
  // The input stays held until the last piece has been handed out.
  if (more == 0) ReleaseInput();
  const int32_t bytes = piece_ * 2;
  if (pcmOut != nullptr) std::memcpy(pcmOut, piece, static_cast<size_t>(std::min(bytes, std::max(capacity, 0))));
  return bytes;
}

// Follows the place within a packet to count lost frames and bursts. With three frames per packet,
// position_ runs 1, 2, 0 and the boundary is at 1. If all three are lost, lostFrames_ rises by 3
// and the third loss counts one burst.
void CSILKDec::CountFrame(bool lost, int32_t more) {
  const int32_t f = framesPerPacket_;
  if (more == 0) {
    position_ = 0;
  } else if (f >= 2) {
    position_ = position_ >= f ? 1 : position_ + 1;
  } else {
    position_ += 1;
  }
  bool boundary = false;
  if (f == 1) {
    boundary = position_ == 0;
    startMark_ = endMark_ = boundary;
  } else if (f >= 2) {
    if (position_ == 1) {
      startMark_ = true;
      endMark_ = false;
      boundary = true;
    } else {
      startMark_ = false;
      endMark_ = position_ == 0;
    }
  } else {
    boundary = startMark_;
  }
  if (!boundary && lossRunning_) {
    if (lost) {
      ++lostFrames_;
      // Testing for exactly 3 counts a longer run as one burst.
      if (++consecutiveLost_ == 3) ++bursts_;
    } else {
      lossRunning_ = false;
    }
  }
  if (endMark_) lossRunning_ = false;
  if (!boundary) return;
  // A good frame at the boundary ends the run of consecutive losses.
  if (!lost) {
    consecutiveLost_ = 0;
    lossRunning_ = false;
  } else if (f >= 2 && f <= 4) {
    ++lostFrames_;
    lossRunning_ = true;
    if (++consecutiveLost_ == 3) ++bursts_;
  } else if (f == 1) {
    ++lostFrames_;
    lossRunning_ = true;
    consecutiveLost_ = 1;
  }
}

// Copies the whole packet, prefix included, when its mode can carry a redundant frame; it does not
// check that this packet holds one. *inOutLength comes in as the capacity of `out` and leaves as
// the bytes written; on -1 both stay untouched.
int32_t CSILKDec::SearchInBandFec(const uint8_t* packet, int32_t length, uint8_t* out, int32_t* inOutLength) {
  namespace d = silk_codec_detail;
  if (packet == nullptr || out == nullptr || inOutLength == nullptr) return -1;
  if (length <= 2 || *inOutLength <= 2) return -1;
  const int32_t l = d::ReadLength(packet);
  if (l < 1 || l > length - 2 || l > 1024 || l + 2 > *inOutLength) return -1;
  // Only the speech mode carries the redundant copy of the frame before.
  if (!d::SpeechModePacket(packet + 2, l)) return -1;
  d::WriteLength(out, l);
  std::memcpy(out + 2, packet + 2, static_cast<size_t>(l));
  *inOutLength = l + 2;
  return 0;
}
