#include "avkit/comp/libSpeechEngine/CQTEnc.h"

#include <cstring>

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace qt_enc_detail {
constexpr uint32_t kErrorFormat = 0x1;
constexpr uint32_t kErrorOverflow = 0x2;
}  // namespace qt_enc_detail

CQTEnc::CQTEnc() : CXFormParserBase("QTEnc"), packet_(kPacketBytes) {
  packerVersion_[0].store(3);
  packerVersion_[1].store(3);
  header_.flags = kHeaderFlags;
}

CQTEnc::~CQTEnc() = default;

int32_t CQTEnc::EnumInputType(int32_t, CParStrmType**) { return KAVO_NO_MORE_ITEM; }

int32_t CQTEnc::CheckInputType(const CParStrmType* type) {
  if (type == nullptr) return KAVO_OK;
  if (type->GetCategory() != CAT_AUDIO) return KAVO_GENERIC_ERROR;
  TakeFormat(type);
  return KAVO_OK;
}

int32_t CQTEnc::EnumOutputType(int32_t index, CParStrmType** out) {
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CParStrmType::CreatePacketType(out);
}

int32_t CQTEnc::CheckOutputType(const CParStrmType* type) {
  return type == nullptr || CParStrmType::IsPacketType(type) ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CQTEnc::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, kPacketBytes, 0};
  return KAVO_OK;
}

int32_t CQTEnc::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) { return GetInputAllocInfo(pin, info); }

void CQTEnc::SetFramesPerPacket(int32_t frames) {
  framesPerPacket_.store(frames >= 1 && frames <= kMaxFrames ? frames : 1);
}

void CQTEnc::SetPackerVersion(int32_t first, int32_t second) {
  packerVersion_[0].store(first);
  packerVersion_[1].store(second);
}

void CQTEnc::TakeFormat(const CParStrmType* type) {
  const tagAudioInfo* a = type->AudioInfo();
  const int32_t rate = CQTPacket::RateIndex(a->sampleRate);
  const int32_t codec = CQTPacket::CodecIndex(type->GetSubtype());
  if (rate < 0 || codec < 0) {
    errors_.fetch_or(qt_enc_detail::kErrorFormat);
    return;
  }
  header_.rateIndex = static_cast<uint8_t>(rate);
  header_.codecIndex = static_cast<uint8_t>(codec);
  header_.channels = static_cast<uint8_t>(a->channels > 1 ? 2 : 1);
}

void CQTEnc::BeginPacket(int64_t timestamp) {
  header_.timestamp = CQTPacket::TimeToTicks(static_cast<uint64_t>(timestamp), header_.rateIndex);
  header_.framesPerPacket = static_cast<uint8_t>(framesWanted_);
  header_.senderId = static_cast<uint32_t>(inOwner_.uidLow);
  if (packerVersion_[0].load() == 3) {
    CQTPacket::BuildV3(&header_, packet_.data(), kPacketBytes, &writer_);
  } else {
    header_.flags = 0xFE;  // layout 2: sender, 4-byte time, format, count, 2-byte lengths
    CQTPacket::BuildV2(&header_, packet_.data(), kPacketBytes, &writer_);
    header_.flags = kHeaderFlags;
  }
  readyTime_ = timestamp;
}

int32_t CQTEnc::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    framesInPacket_ = 0;
    readyLength_ = 0;
    endOfStream_ = true;
    return KAVO_OK;
  }
  if ((buffer->flags & KAVO_BUF_NEW_FORMAT) != 0 && buffer->MediaType() != nullptr) {
    TakeFormat(buffer->MediaType());
  }
  const uint8_t* frame = buffer->Payload();
  if (frame == nullptr || buffer->length <= 0) return KAVO_TAKEN_NO_OUTPUT;
  if (framesInPacket_ == 0) {
    framesWanted_ = framesPerPacket_.load();
    BeginPacket(buffer->timestamp);
  }
  if (CQTPacket::AddFrame(&writer_, frame, buffer->length) != 0) {
    errors_.fetch_or(qt_enc_detail::kErrorOverflow);
    framesInPacket_ = 0;
    return KAVO_TAKEN_NO_OUTPUT;
  }
  if (++framesInPacket_ < framesWanted_) return KAVO_TAKEN_NO_OUTPUT;
  framesInPacket_ = 0;
  int32_t length = 0;
  if (CQTPacket::Finish(&writer_, &length) != 0) {
    errors_.fetch_or(qt_enc_detail::kErrorOverflow);
    return KAVO_TAKEN_NO_OUTPUT;
  }
  readyLength_ = length;
  ++header_.sequence;
  return KAVO_OK;
}

int32_t CQTEnc::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  if (CDatBuf::TakeEndOfStream(&endOfStream_, buffer)) return KAVO_NO_MORE_ITEM;
  if (readyLength_ <= 0) return KAVO_NEED_INPUT;
  uint8_t* out = buffer->Payload();
  const int32_t capacity = buffer->Block() != nullptr ? buffer->Block()->Size() - buffer->offset : 0;
  const int32_t length = readyLength_;
  readyLength_ = 0;
  if (out == nullptr || capacity < length) {
    errors_.fetch_or(qt_enc_detail::kErrorOverflow);
    return KAVO_GENERIC_ERROR;
  }
  std::memcpy(out, packet_.data(), static_cast<size_t>(length));
  buffer->length = length;
  buffer->timestamp = readyTime_;
  buffer->flags = 0;
  buffer->sequence = static_cast<int32_t>(static_cast<uint16_t>(header_.sequence - 1));
  packets_.fetch_add(1);
  return KAVO_NO_MORE_ITEM;
}

int32_t CQTEnc::Start() {
  framesInPacket_ = 0;
  readyLength_ = 0;
  endOfStream_ = false;
  header_.sequence = 0;
  return KAVO_OK;
}
