/*
 * Builds audio packets in three layouts on top of one shared packet life cycle. The base class
 * takes a buffer from the sink, opens it with BeginPacket, fills it with AppendFrame, closes it
 * with FinishPacket and queues it; the versions supply only those steps and the end-of-stream
 * packet. At most one packet is open at a time, and the builder holds one reference to it until it
 * is queued or given up. Changes of format or frame count flush first, so a packet does not mix
 * settings.
 */
#include "avkit/comp/libSpeechEngine/CQTalkEnc.h"

#include <algorithm>
#include <cstring>

#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"

namespace qtalk_enc_detail {

constexpr int32_t kV1HeaderBytes = 10;
constexpr int32_t kV1ListHeaderBytes = 18;
constexpr uint32_t kV1ListKind = 2;
constexpr uint32_t kEndOfStreamKind = 1;
constexpr uint8_t kEndOfStreamFrame[4] = {0x00, 0x00, 0x00, 0x01};

void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// The first ten bytes of a version 1 packet: form, packet type 1, the
// stream identity and the time in 1/8000 s.
void PutV1Header(uint8_t* p, uint8_t form, uint32_t identity, uint32_t ticks) {
  p[0] = form;
  p[1] = 0x01;
  Put32(p + 2, identity);
  Put32(p + 6, ticks);
}

// The header's rate code: only 16000 and 48000 Hz have their own.
uint8_t RateCode(int32_t sampleRate) {
  if (sampleRate == 16000) return 2;
  if (sampleRate == 48000) return 7;
  return 0;
}

// Bytes from the payload's offset to the end of its block, or 0 without a block: a block of 1500
// bytes with offset 100 leaves 1400.
int32_t FreeSpace(const CDatBuf* block) {
  return block->Block() != nullptr ? block->Block()->Size() - block->offset : 0;
}

}  // namespace qtalk_enc_detail

// The open packet is released unsent. The derived part is already gone at this point, so
// FinishPacket could not be called any more; callers that want the frames must Flush first.
CQTalkEnc::~CQTalkEnc() { ReleaseOpenPacket(); }

void CQTalkEnc::Configure(const QTalkEncConfig& config) {
  config_ = config;
  framesPerPacket_ = std::clamp(config.framesPerPacket, 1, kMaxFramesPerPacket);
}

void CQTalkEnc::Reconfigure(const QTalkEncConfig& config) {
  Flush();
  Configure(config);
}

void CQTalkEnc::SetFramesPerPacket(int32_t n) {
  Flush();
  // No frame count below one: a packet of none would never be finished.
  framesPerPacket_ = std::clamp(n, 1, kMaxFramesPerPacket);
  // The stored record follows the clamped count, so config_ and framesPerPacket_ agree.
  config_.framesPerPacket = framesPerPacket_;
}

void CQTalkEnc::ReleaseOpenPacket() {
  if (open_ != nullptr) open_->Release();
  open_ = nullptr;
  framesInPacket_ = 0;
}

void CQTalkEnc::FinishOpenPacket() {
  // FinishPacket runs even when there is no sink, which also closes the version's own writing
  // state.
  const int32_t length = FinishPacket();
  if (length > 0 && sink_ != nullptr) {
    open_->length = length;
    sink_->QueuePacket(open_);
  }
  // QueuePacket took its own reference, so this gives up only the builder's. On a failed finish it
  // is the last step for a packet that is not sent.
  ReleaseOpenPacket();
}

int32_t CQTalkEnc::AddFrame(const uint8_t* frame, int32_t length, uint32_t identity, int64_t time) {
  if (open_ == nullptr) {
    if (sink_ == nullptr) return -1;
    CDatBuf* block = sink_->TakeOutputBlock();
    if (block == nullptr) return -1;
    const int32_t space = qtalk_enc_detail::FreeSpace(block);
    if (block->Payload() == nullptr || space <= 0) {
      block->Release();
      return -1;
    }
    // The node counts in 32 bits while the packet carries the low 16, so number 65536 goes out as
    // 0 and 65537 as 1.
    const auto sequence = static_cast<uint16_t>(sink_->NextSequence());
    block->flags = kAudioBufLocalOrigin;
    block->sequence = sequence;
    block->timestamp = time;
    // The buffer becomes the open packet only after its header is written; on failure it is
    // released here and the next frame tries a fresh one. The sequence number already taken is not
    // given back.
    if (BeginPacket(block->Payload(), space, identity, time, sequence) != 0) {
      block->Release();
      return -1;
    }
    open_ = block;
    framesInPacket_ = 0;
  }
  const int32_t result = AppendFrame(frame, length);
  // Frames that were dropped or refused count too, so a packet closes after the set number of
  // offered frames even if some did not fit. The result belongs to the frame, not to the finished
  // packet.
  if (++framesInPacket_ >= framesPerPacket_) FinishOpenPacket();
  return result;
}

void CQTalkEnc::Flush() {
  if (open_ != nullptr && framesInPacket_ > 0) FinishOpenPacket();
}

int32_t CQTalkEnc::SendEndOfStream(uint32_t identity) {
  // The open packet is queued first and takes its place ahead of the end of stream, which then
  // gets the next sequence number.
  Flush();
  if (sink_ == nullptr) return -1;
  CDatBuf* block = sink_->TakeOutputBlock();
  if (block == nullptr) return -1;
  const int32_t space = qtalk_enc_detail::FreeSpace(block);
  const auto sequence = static_cast<uint16_t>(sink_->NextSequence());
  const int32_t length =
      block->Payload() != nullptr && space > 0 ? BuildEndOfStream(block->Payload(), space, identity, sequence) : -1;
  if (length <= 0) {
    block->Release();
    return -1;
  }
  block->length = length;
  block->flags = kAudioBufLocalOrigin | KAVO_BUF_END_OF_STREAM;
  block->sequence = sequence;
  sink_->QueuePacket(block);
  block->Release();
  return 0;
}

// ---- Version 1 ----

int32_t CQTalkEncV1::BeginPacket(uint8_t* packet, int32_t space, uint32_t identity, int64_t time, uint16_t) {
  // The form is fixed when the packet opens, because it decides the header size and whether each
  // frame gets a length prefix.
  several_ = FramesPerPacket() > 1;
  const int32_t header = several_ ? qtalk_enc_detail::kV1ListHeaderBytes : qtalk_enc_detail::kV1HeaderBytes;
  if (space < header) return -1;
  const uint32_t ticks = CQTPacket::TimeToTicks(static_cast<uint64_t>(time), 0);
  qtalk_enc_detail::PutV1Header(packet, several_ ? 0x10 : 0x00, identity, ticks);
  if (several_) {
    qtalk_enc_detail::Put32(packet + 10, 0);  // the area length, written when the packet is finished
    qtalk_enc_detail::Put32(packet + 14, qtalk_enc_detail::kV1ListKind);
  }
  packet_ = packet;
  space_ = space;
  used_ = header;
  frames_ = 0;
  return 0;
}

int32_t CQTalkEncV1::AppendFrame(const uint8_t* frame, int32_t length) {
  if (packet_ == nullptr || length < 0 || (frame == nullptr && length > 0)) return -1;
  const int32_t prefix = several_ ? 4 : 0;
  // A frame is added whole or not at all. With 10 bytes left, a 20-byte frame needs 24 in the list
  // form and is dropped with 1; used_ does not move, so a shorter frame may still fit later. In
  // the single form there is no second chance and the result is -1.
  if (length + prefix > space_ - used_) return several_ ? 1 : -1;
  if (several_) qtalk_enc_detail::Put32(packet_ + used_, static_cast<uint32_t>(length));
  if (length > 0) std::memcpy(packet_ + used_ + prefix, frame, static_cast<size_t>(length));
  used_ += prefix + length;
  ++frames_;
  return 0;
}

int32_t CQTalkEncV1::FinishPacket() {
  uint8_t* packet = packet_;
  // Clearing the pointer makes AppendFrame refuse frames until BeginPacket opens another packet.
  packet_ = nullptr;
  // A packet whose every frame was dropped is not sent.
  if (packet == nullptr || frames_ == 0) return -1;
  // The area starts after the 14 bytes that end with its own length field, so it includes the
  // 4-byte kind. Two 20-byte frames give used_ = 18 + 2 * 24 = 66 and an area of 52.
  if (several_) qtalk_enc_detail::Put32(packet + 10, static_cast<uint32_t>(used_ - 14));
  return used_;
}

int32_t CQTalkEncV1::BuildEndOfStream(uint8_t* packet, int32_t space, uint32_t identity, uint16_t) {
  if (space < qtalk_enc_detail::kV1ListHeaderBytes) return -1;
  qtalk_enc_detail::PutV1Header(packet, 0x10, identity, 0);
  // The area holds nothing but the kind word, hence a length of 4 and a packet of 18 bytes.
  qtalk_enc_detail::Put32(packet + 10, 4);
  qtalk_enc_detail::Put32(packet + 14, qtalk_enc_detail::kEndOfStreamKind);
  return qtalk_enc_detail::kV1ListHeaderBytes;
}

// ---- Versions 2 and 3 ----

void CQTalkEncHeader::Configure(const QTalkEncConfig& config) {
  // The base must store config_ first, because version 3's ExtraByte reads the annotation from it.
  CQTalkEnc::Configure(config);
  header_ = QTHeaderTemplate{};
  header_.flags = FlagsFor(config.codecSubtype);
  header_.version = 0;
  header_.channels = static_cast<uint8_t>(std::clamp(config.channels, 0, 255));
  header_.rateIndex = qtalk_enc_detail::RateCode(config.sampleRate);
  // A negative codec index is written as 0, since the header field is an unsigned byte.
  header_.codecIndex = static_cast<uint8_t>(std::max(CQTPacket::CodecIndex(config.codecSubtype), 0));
  header_.framesPerPacket = ExtraByte();
}

int32_t CQTalkEncHeader::BeginPacket(uint8_t* packet, int32_t space, uint32_t identity, int64_t time,
                                     uint16_t sequence) {
  // Only these three fields change from packet to packet; the rest of the template stays as
  // Configure left it.
  header_.senderId = identity;
  header_.timestamp = CQTPacket::TimeToTicks(static_cast<uint64_t>(time), header_.rateIndex);
  header_.sequence = sequence;
  // The function given to the constructor, BuildV2 or BuildV3, writes the header and sets up
  // writer_ for the frames that follow.
  return writeHeader_(&header_, packet, space, &writer_) == 0 ? 0 : -1;
}

int32_t CQTalkEncHeader::AppendFrame(const uint8_t* frame, int32_t length) {
  return CQTPacket::AddFrame(&writer_, frame, length) == 0 ? 0 : -1;
}

int32_t CQTalkEncHeader::FinishPacket() {
  int32_t length = 0;
  return CQTPacket::Finish(&writer_, &length) == 0 ? length : -1;
}

// PCM has its own flags, SILK and AAC share a set, and all other codecs, ECELT included, take the
// last value.
uint8_t CQTalkEncV2::FlagsFor(int32_t codecSubtype) const {
  if (codecSubtype == kAudioCodecPCM) return 0xFC;
  if (codecSubtype == kAudioCodecSILK || codecSubtype == kAudioCodecAAC) return 0x3F;
  return 0xDC;
}

int32_t CQTalkEncV2::BuildEndOfStream(uint8_t* packet, int32_t space, uint32_t identity, uint16_t) {
  QTHeaderTemplate end = header_;
  end.version = 1;
  // Works on a copy, so header_ keeps its flags for later packets. Clearing the low three bits
  // turns 0xFC into 0xF8 and 0x3F into 0x38.
  end.flags = static_cast<uint8_t>(header_.flags & ~0x07);
  end.senderId = identity;
  end.timestamp = 0;
  QTFrameWriter writer;
  CQTPacket::BuildV2(&end, packet, space, &writer);
  CQTPacket::AddFrame(&writer, qtalk_enc_detail::kEndOfStreamFrame, sizeof(qtalk_enc_detail::kEndOfStreamFrame));
  int32_t length = 0;
  return CQTPacket::Finish(&writer, &length) == 0 ? length : -1;
}

// Unlike version 2, ECELT belongs to the SILK and AAC group here, while CELT takes the last value.
uint8_t CQTalkEncV3::FlagsFor(int32_t codecSubtype) const {
  if (codecSubtype == kAudioCodecPCM) return 0x1F;
  if (codecSubtype == kAudioCodecSILK || codecSubtype == kAudioCodecECELT || codecSubtype == kAudioCodecAAC) {
    return 0x3F;
  }
  return 0x57;
}

// Only the low byte of the annotation fits, so 258 would be written as 2.
uint8_t CQTalkEncV3::ExtraByte() const { return static_cast<uint8_t>(config_.annotation); }

int32_t CQTalkEncV3::BuildEndOfStream(uint8_t* packet, int32_t space, uint32_t identity, uint16_t sequence) {
  QTHeaderTemplate end = header_;
  end.senderId = identity;
  end.sequence = sequence;
  end.timestamp = 0;
  int32_t length = 0;
  return CQTPacket::BuildControlPacket(&end, packet, space, &length) == 0 ? length : -1;
}
