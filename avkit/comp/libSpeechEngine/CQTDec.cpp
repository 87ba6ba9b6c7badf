#include "avkit/comp/libSpeechEngine/CQTDec.h"

#include <algorithm>
#include <cstring>

#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace qt_dec_detail {
constexpr uint32_t kErrorUnreadable = 0x1;
constexpr uint32_t kErrorFormat = 0x2;
constexpr uint32_t kErrorTooLong = 0x4;
}  // namespace qt_dec_detail

CQTDec::CQTDec() : CXFormParserBase("QT Dec") {}

CQTDec::~CQTDec() {
  KavoSafeRelease(held_);
  KavoSafeRelease(outType_);
}

int32_t CQTDec::EnumInputType(int32_t index, CParStrmType** out) {
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CParStrmType::CreatePacketType(out);
}

int32_t CQTDec::CheckInputType(const CParStrmType* type) {
  return type == nullptr || CParStrmType::IsPacketType(type) ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CQTDec::EnumOutputType(int32_t index, CParStrmType** out) {
  // What a header without a format describes: SILK at 8000 Hz, mono.
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CParStrmType::Create(out, kAudioCodecSILK, 8000, 1, 16, kKavoFrameDuration20ms, 0);
}

int32_t CQTDec::CheckOutputType(const CParStrmType* type) {
  return type == nullptr || type->GetCategory() == CAT_AUDIO ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CQTDec::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, kFrameBytes, 0};
  return KAVO_OK;
}

int32_t CQTDec::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) { return GetInputAllocInfo(pin, info); }

int32_t CQTDec::SetSenderEnabled(uint8_t enable, uint32_t idLow, uint32_t idHigh) {
  const uint64_t id = (static_cast<uint64_t>(idHigh) << 32) | idLow;
  CSysAutoLock hold(muteLock_);
  auto it = std::find(mutedList_.begin(), mutedList_.end(), id);
  if (enable != 0) {
    if (it != mutedList_.end()) mutedList_.erase(it);
  } else if (it == mutedList_.end()) {
    mutedList_.push_back(id);
  }
  return KAVO_OK;
}

bool CQTDec::IsMuted(uint64_t sender) const {
  CSysAutoLock hold(muteLock_);
  return std::find(mutedList_.begin(), mutedList_.end(), sender) != mutedList_.end();
}

void CQTDec::Drop() {
  KavoSafeRelease(held_);
  frameCount_ = 0;
  nextFrame_ = 0;
}

int32_t CQTDec::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  Drop();
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    endOfStream_ = true;
    lastSender_ = 0;
    return KAVO_OK;
  }
  const uint8_t* bytes = buffer->Payload();
  QTPacketInfo info;
  if (bytes == nullptr || buffer->length <= 0 || CQTPacket::Parse(bytes, buffer->length, &info) != 0) {
    errors_.fetch_or(qt_dec_detail::kErrorUnreadable);
    return KAVO_TAKEN_NO_OUTPUT;
  }
  // Control packets (end of stream, reports) are the demultiplexer's and
  // the redundancy decoder's business.
  if (info.version == 1) return KAVO_TAKEN_NO_OUTPUT;
  const uint64_t sender = (buffer->flags & KAVO_BUF_SOURCE_ID_VALID) != 0
                              ? (static_cast<uint64_t>(buffer->sourceIdHigh) << 32) | buffer->sourceIdLow
                              : static_cast<uint64_t>(info.senderId);
  if (IsMuted(sender)) {
    muted_.fetch_add(1);
    return KAVO_TAKEN_NO_OUTPUT;
  }
  const int32_t type = CQTPacket::StreamType(info.codecIndex);
  const int32_t rate = CQTPacket::SampleRate(info.rateIndex);
  if (type == 0 || rate == 0) {
    errors_.fetch_or(qt_dec_detail::kErrorFormat);
    return KAVO_TAKEN_NO_OUTPUT;
  }
  while (frameCount_ < kMaxFrames) {
    const uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (CQTPacket::NextFrame(&info, &frame, &length) != 0 || frame == nullptr) break;
    frames_[frameCount_++] = Frame{frame, length};
  }
  if (frameCount_ == 0) return KAVO_TAKEN_NO_OUTPUT;
  read_.fetch_add(1);
  KavoAssignRef(held_, buffer);
  if (type != streamType_ || rate != rate_ || info.channels != channels_ || outType_ == nullptr) {
    streamType_ = type;
    rate_ = rate;
    channels_ = info.channels;
    KavoSafeRelease(outType_);
    CParStrmType::Create(&outType_, type, rate, channels_, 16, kKavoFrameDuration20ms, 0);
    announce_ = true;
  }
  sender_ = sender;
  baseTime_ = CQTPacket::TicksToTime(info.timestamp, info.rateIndex);
  if (sender != lastSender_) {
    lastSender_ = sender;
    if (Registry() != nullptr && Registry()->EventSink() != nullptr) {
      Registry()->EventSink()->OnEngineEvent(kEventChannelActivity, static_cast<int32_t>(sender & 0xFFFFFFFFu),
                                             static_cast<int32_t>(sender >> 32));
    }
  }
  return KAVO_OK;
}

int32_t CQTDec::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  if (CDatBuf::TakeEndOfStream(&endOfStream_, buffer)) return KAVO_NO_MORE_ITEM;
  if (held_ == nullptr || nextFrame_ >= frameCount_) return KAVO_NEED_INPUT;
  const Frame& f = frames_[nextFrame_];
  const int32_t index = nextFrame_++;
  const bool more = nextFrame_ < frameCount_;
  uint8_t* out = buffer->Payload();
  const int32_t capacity = buffer->Block() != nullptr ? buffer->Block()->Size() - buffer->offset : 0;
  if (out == nullptr || static_cast<int64_t>(f.length) > capacity) {
    errors_.fetch_or(qt_dec_detail::kErrorTooLong);
    if (!more) Drop();
    return more ? KAVO_MORE_ITEMS : KAVO_GENERIC_ERROR;
  }
  std::memcpy(out, f.data, f.length);
  buffer->length = static_cast<int32_t>(f.length);
  buffer->flags = KAVO_BUF_SOURCE_ID_VALID;
  buffer->sourceIdLow = static_cast<uint32_t>(sender_ & 0xFFFFFFFFu);
  buffer->sourceIdHigh = static_cast<uint32_t>(sender_ >> 32);
  buffer->timestamp = static_cast<int64_t>(baseTime_) + index * kAudioFrameTicks;
  buffer->arrivalTime = held_->arrivalTime;
  buffer->arrivalMs = held_->arrivalMs;
  buffer->sequence = held_->sequence;
  buffer->redundancyWord1 = held_->redundancyWord1;
  buffer->redundancyWord2 = held_->redundancyWord2;
  buffer->redundancyWord3 = held_->redundancyWord3;
  if (announce_) {
    announce_ = false;
    buffer->SetMediaType(outType_);
    buffer->flags |= KAVO_BUF_NEW_FORMAT;
  }
  if (!more) Drop();
  return more ? KAVO_MORE_ITEMS : KAVO_NO_MORE_ITEM;
}

int32_t CQTDec::Uninit() {
  Drop();
  endOfStream_ = false;
  lastSender_ = 0;
  return KAVO_OK;
}
