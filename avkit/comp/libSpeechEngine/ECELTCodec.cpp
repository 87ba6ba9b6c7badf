/*
 * Packs several 20 ms CELT frames into one packet, optionally with lower-rate copies of earlier
 * frames, and unpacks them again. A packet is one header byte, then the primary parts of all its
 * frames, then their redundant parts. The encoder fixes sizes in StartPacket and fills one slot of
 * each kind per GetEncoded call. The decoder derives the same slots from the packet length and the
 * header, plays the primary parts in turn, and SearchInBandFec cuts out a redundant one to replace
 * a lost frame.
 */
#include "avkit/comp/libSpeechEngine/ECELTCodec.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"

namespace ecelt_codec_detail {

// Primary and redundant bytes of a frame budget at a level.
void Split(int32_t budget, int32_t level, int32_t* primary, int32_t* redundant) {
  // A budget of 99 bytes splits into 66 and 33 at level 1 and into 49 and 49 at level 2; bytes
  // lost to integer division stay unused.
  if (level == 1) {
    *primary = 2 * budget / 3;
    *redundant = budget / 3;
  } else if (level >= 2) {
    *primary = budget / 2;
    *redundant = budget / 2;
  } else {
    *primary = budget;
    *redundant = 0;
  }
}

// Loss 1 gives level 0, 2 to 10 give 1, and 11 or more give 2, the same limits StartPacket uses.
int32_t LevelOfLoss(int32_t loss) { return loss < 2 ? 0 : (loss < 11 ? 1 : 2); }

}  // namespace ecelt_codec_detail

// ---- encoder ----

CECELTEnc::CECELTEnc(int32_t channels, int32_t bitRate)
    : channels_(channels), encodedSize_(EncodedSizeFor(bitRate)), pendingSize_(encodedSize_) {}

// Returns null for any other rate, when memory runs out, or when an encoder does not open. The
// caller owns the result.
CEncBase* CECELTEnc::Create(int32_t rate, int32_t channels, int32_t, int32_t, int32_t bitRate, int32_t) {
  if (rate != kCeltSampleRate) return nullptr;
  auto* enc = new (std::nothrow) CECELTEnc(channels, bitRate);
  if (enc == nullptr) return nullptr;
  if (enc->OpenEncoders() != 0) {
    delete enc;
    return nullptr;
  }
  KAVOLogPrint(1, __FILE__, __LINE__,
               "[INFO] CECELTEnc: Create [SampleRate=%d, Ch=%d, BitRate=%d, EncodedSize=%d]\n", rate, channels,
               bitRate, enc->encodedSize_);
  return enc;
}

int32_t CECELTEnc::MaxEncodedSize(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 420; }

// Both encoders are opened even if the first fails; the first error wins.
int32_t CECELTEnc::OpenEncoders() {
  const int32_t a = primary_.Open(channels_);
  const int32_t b = redundant_.Open(channels_);
  return a != 0 ? a : b;
}

int32_t CECELTEnc::Reset() {
  ReleaseInput();
  const int32_t r = OpenEncoders();
  redundancy_ = true;
  mode_ = 1;
  primaryEndBand_ = redundantEndBand_ = kCeltEndBandFull;
  frames_ = framesLeft_ = 1;
  // Settings still waiting for a packet start are discarded, and the frame count goes back to 1,
  // while the bit rate, loss and outer FEC in force are kept.
  sizePending_ = framesPending_ = lossPending_ = false;
  pendingLoss_ = loss_;
  fill_ = 0;
  oversized_ = false;
  // With the delay lines cleared, the first redundant parts after a reset are zero bytes rather
  // than frames from before it.
  std::memset(newerLine_, 0, sizeof newerLine_);
  std::memset(olderLine_, 0, sizeof olderLine_);
  return r;
}

int32_t CECELTEnc::SetBitRate(int32_t bitsPerSecond) {
  // The size waits for the next packet, since a change midway would move the slots of frames
  // already written. The status board is told at once.
  pendingSize_ = EncodedSizeFor(bitsPerSecond);
  sizePending_ = true;
  PublishSendBitRate(bitsPerSecond);
  return 0;
}

int32_t CECELTEnc::SetFramesPerPacket(int32_t n) {
  pendingFrames_ = n;
  framesPending_ = true;
  return 0;
}

int32_t CECELTEnc::SetPacketLossPercentage(int32_t percent) {
  pendingLoss_ = percent;
  lossPending_ = true;
  redundancy_ = percent != 0 && !outerFec_;
  return 0;
}

// Both counts must make sense: (5, 2) switches the outer code on, while (5, 0) and (2, 5) switch
// it off.
int32_t CECELTEnc::SetRedundancy(int32_t n, int32_t m, int32_t bitRate) {
  // The outer parity code protects the packets: no in-band copy on top.
  outerFec_ = n >= 1 && n >= m && m > 0;
  if (outerFec_) redundancy_ = false;
  return SetBitRate(bitRate);
}

// Any value but 2 means mode 1.
void CECELTEnc::SetRedundancyMode(int32_t mode) { mode_ = mode == 2 ? 2 : 1; }

void CECELTEnc::StartPacket() {
  namespace d = ecelt_codec_detail;
  if (sizePending_) {
    encodedSize_ = pendingSize_;
    sizePending_ = false;
  }
  if (lossPending_) {
    loss_ = pendingLoss_;
    lossPending_ = false;
    redundancy_ = loss_ != 0 && !outerFec_;
  }
  // One split for the whole packet, so every frame has the same layout.
  level_ = 0;
  // A loss of 0 or 1 percent sends no copies: level 0 leaves the whole budget to the primary part.
  // Loss 5 gives level 1 and loss 20 level 2.
  if (redundancy_ && loss_ > 1) {
    level_ = loss_ <= 10 ? 1 : 2;
  } else {
    redundancy_ = false;
  }
  int32_t p = 0;
  int32_t r = 0;
  // One byte is set aside for the header. An encoded size of 100 leaves 99 per frame, so a
  // three-frame packet takes 1 + 3 * 99 = 298 bytes.
  d::Split(encodedSize_ - 1, level_, &p, &r);
  primaryBytes_ = p;
  redundantBytes_ = r;
  fill_ = 0;
  // The header has three bits for the frame count, hence the limit of 7. An oversized packet still
  // consumes its input frames but encodes none, and is reported when its last frame arrives.
  oversized_ = frames_ < 1 || frames_ > 7 || 1 + frames_ * (p + r) > kEceltPacketBytes;
}

int32_t CECELTEnc::GetEncoded(uint8_t* out, int32_t capacity) {
  if (input_ == nullptr || input_->length <= 0 || input_->Payload() == nullptr || out == nullptr || capacity <= 0) {
    ReleaseInput();
    return 0;
  }
  // Equal counters mean that no frame of this packet has been taken yet, the one moment when
  // pending settings may change the layout.
  if (framesLeft_ == frames_) StartPacket();
  const int32_t i = frames_ - framesLeft_;
  --framesLeft_;
  // Zeroed first, so a short input block is padded with silence.
  int16_t pcm[kCeltFrameSamples * 2] = {};
  std::memcpy(pcm, input_->Payload(),
              static_cast<size_t>(std::min(input_->length, kCeltFrameSamples * channels_ * 2)));
  ReleaseInput();

  const int32_t p = primaryBytes_;
  const int32_t r = redundantBytes_;
  if (!oversized_) {
    primary_.SetEndBand(primaryEndBand_);
    redundant_.SetEndBand(redundantEndBand_);
    // Primary slots follow the header back to back: with p = 66 they start at 1, 67 and 133.
    uint8_t* primary = packet_ + 1 + i * p;
    // A frame that fails stays in place as bytes the decoder conceals.
    if (primary_.Encode(pcm, p, primary) < 0) std::memset(primary, 0, static_cast<size_t>(p));
    fill_ += p;
    if (redundancy_ && r > 0) {
      uint8_t fresh[kEceltPacketBytes];
      if (redundant_.Encode(pcm, r, fresh) < 0) std::memset(fresh, 0, static_cast<size_t>(r));
      // Redundant slots come after all primary ones. With three frames, p = 66 and r = 33 they
      // start at 199, 232 and 265.
      uint8_t* part = packet_ + 1 + frames_ * p + i * r;
      for (int32_t j = 0; j < r; ++j) {
        const int32_t at = i * r + j;
        // The packet gets a delayed copy and the fresh one waits in newerLine_: mode 1 sends it
        // with the next packet, mode 2 moves it through olderLine_ and sends it two packets later.
        if (mode_ == 2) {
          part[j] = olderLine_[at];
          olderLine_[at] = newerLine_[at];
        } else {
          part[j] = newerLine_[at];
        }
        newerLine_[at] = fresh[j];
      }
      fill_ += r;
    }
  }
  if (framesLeft_ > 0) return 0;

  // The header must carry the count this packet was built with, so it is saved before a pending
  // count replaces frames_.
  const int32_t n = frames_;
  if (framesPending_) {
    frames_ = std::clamp(pendingFrames_, 1, 5);
    framesPending_ = false;
  }
  framesLeft_ = frames_;
  const int32_t total = fill_ + 1;
  fill_ = 0;
  // The counters are already set for the next packet, so a packet that does not fit is dropped
  // whole and encoding goes on.
  if (oversized_ || total > capacity) {
    ++error_;
    return 0;
  }
  const int32_t level = ecelt_codec_detail::LevelOfLoss(loss_);
  // With redundancy, mode 1, level 1, full band and three frames this gives 0x80 + 0x10 + 0x08 + 3
  // = 0x9B.
  packet_[0] = static_cast<uint8_t>((redundancy_ ? 0x80 : 0) | ((mode_ - 1) << 6) | (level << 4) |
                                    (redundantEndBand_ == kCeltEndBandFull ? 0x08 : 0) | (n & 7));
  std::memcpy(out, packet_, static_cast<size_t>(total));
  return total;
}

// ---- decoder ----

CDecBase* CECeltDec::Create(int32_t rate, int32_t channels, int32_t, int32_t) {
  if (rate != kCeltSampleRate) return nullptr;
  auto* dec = new (std::nothrow) CECeltDec(channels);
  if (dec == nullptr) return nullptr;
  if (dec->decoder_.Open(channels) != 0) {
    delete dec;
    return nullptr;
  }
  return dec;
}

int32_t CECeltDec::Reset() {
  ReleaseInput();
  const int32_t r = decoder_.Open(channels_);
  redundancy_ = false;
  level_ = 0;
  mode_ = 1;
  endBand_ = lastEndBand_ = kCeltEndBandFull;
  framesLeft_ = readPos_ = bytesLeft_ = bytesPerFrame_ = 0;
  return r;
}

// Decoding a null packet makes the decoder fill in a frame. Whatever remained of the held packet
// is given up, and the full frame size is returned even if capacity cut the copy short.
int32_t CECeltDec::Conceal(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status) {
  int16_t pcm[kCeltFrameSamples * 2];
  endBand_ = lastEndBand_;
  decoder_.Decode(nullptr, 0, pcm);
  error_ = 0;
  framesLeft_ = 0;
  ReleaseInput();
  status->lost = 1;
  status->more = 0;
  const int32_t bytes = channels_ * kCeltFrameSamples * 2;
  if (pcmOut != nullptr) std::memcpy(pcmOut, pcm, static_cast<size_t>(std::min(bytes, std::max(capacity, 0))));
  return bytes;
}

int32_t CECeltDec::NextFrame(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status) {
  int32_t length = 0;
  const uint8_t* packet = HeldPacket(&length);
  int16_t pcm[kCeltFrameSamples * 2];
  const int32_t bytes = std::min(bytesPerFrame_, bytesLeft_);
  // A slot reaching past the held bytes is concealed rather than read.
  if (packet == nullptr || readPos_ + bytes > length) return Conceal(pcmOut, capacity, status);
  const int32_t r = decoder_.Decode(packet + readPos_, bytes, pcm);
  if (r != 0) error_ = r;
  readPos_ += bytes;
  bytesLeft_ -= bytes;
  --framesLeft_;
  if (framesLeft_ <= 0) {
    framesLeft_ = 0;
    status->more = 0;
    error_ = 0;
    // The block is kept while frames remain, because later calls read from it, and released with
    // the last one.
    ReleaseInput();
  } else {
    status->more = 1;
  }
  const int32_t out = channels_ * kCeltFrameSamples * 2;
  if (pcmOut != nullptr) std::memcpy(pcmOut, pcm, static_cast<size_t>(std::min(out, std::max(capacity, 0))));
  return out;
}

int32_t CECeltDec::GetFrame(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status) {
  DecodeStatus ignored;
  if (status == nullptr) status = &ignored;
  if (input_ == nullptr) return 0;
  // Read before NextFrame or Conceal overwrites it with the answer for the next call.
  const bool continuing = status->more != 0;
  status->lost = 0;
  if (continuing && framesLeft_ > 0) return NextFrame(pcmOut, capacity, status);

  int32_t length = 0;
  const uint8_t* packet = HeldPacket(&length);
  if (packet == nullptr) return Conceal(pcmOut, capacity, status);
  const int32_t n = packet[0] & 7;
  // The per-frame budget is not transmitted but derived: 298 bytes with three frames give 297 / 3
  // = 99.
  const int32_t b = n >= 1 ? (length - 1) / n : 0;
  if (n < 1 || n > 5 || b <= 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][CECeltDec::GetFrame] Packet is destroied.\n");
    return Conceal(pcmOut, capacity, status);
  }
  const bool flag = (packet[0] & 0x80) != 0;
  readPos_ = 1;
  bytesLeft_ = length - 1;
  // The extracted packet keeps the header byte of its source, so the count there does not apply:
  // everything after the header is one frame.
  if (status->redundancyRequest != 0) {
    // The redundant copy of one frame, as SearchInBandFec extracted it.
    endBand_ = flag && (packet[0] & 0x08) == 0 ? kCeltEndBandSuperWide : kCeltEndBandFull;
    if (flag) lastEndBand_ = endBand_;
    bytesPerFrame_ = length - 1;
    framesLeft_ = 1;
  } else {
    endBand_ = kCeltEndBandFull;
    redundancy_ = flag;
    framesLeft_ = n;
    bytesPerFrame_ = b;
    if (flag) {
      mode_ = ((packet[0] >> 6) & 1) + 1;
      level_ = (packet[0] >> 4) & 3;
      lastEndBand_ = (packet[0] & 0x08) != 0 ? kCeltEndBandFull : kCeltEndBandSuperWide;
      int32_t p = 0;
      int32_t r = 0;
      ecelt_codec_detail::Split(b, level_ == 3 ? 2 : level_, &p, &r);
      // Only primary bytes are stepped over, and framesLeft_ ends the walk before the redundant
      // parts.
      bytesPerFrame_ = p;
    }
  }
  return NextFrame(pcmOut, capacity, status);
}

// On entry *inOutLength is the room in out and on success the bytes written. The result is meant
// for GetFrame with redundancyRequest set.
int32_t CECeltDec::SearchInBandFec(const uint8_t* packet, int32_t length, uint8_t* out, int32_t* inOutLength) {
  if (packet == nullptr || out == nullptr || inOutLength == nullptr || length <= 0 || *inOutLength <= 0) return -1;
  if (*inOutLength >= 2) {
    out[0] = 0;
    out[1] = 0;
  }
  const int32_t n = packet[0] & 7;
  if (n < 1 || n > 5) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][CECeltDec::SearchInBandFec] cinputframes invalidate .\n");
    return -1;
  }
  const int32_t level = (packet[0] >> 4) & 3;
  if ((packet[0] & 0x80) == 0 || level == 0) return -1;
  int32_t p = 0;
  int32_t r = 0;
  ecelt_codec_detail::Split((length - 1) / n, level == 3 ? 2 : level, &p, &r);
  // The first redundant part: the copy of the lost packet's first frame.
  const int32_t at = 1 + n * p;
  // For 298 bytes, three frames and level 1 the copy starts at 199 and is 33 bytes long, so out
  // needs room for 34 with the header.
  if (r <= 0 || at + r > length || r + 1 > *inOutLength) return -1;
  out[0] = packet[0];
  std::memcpy(out + 1, packet + at, static_cast<size_t>(r));
  *inOutLength = r + 1;
  return 0;
}
