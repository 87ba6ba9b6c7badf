#include "avkit/comp/libSpeechEngine/CJitter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "avkit/comp/libSpeechEngine/AutoDec.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace jitter_detail {
// The largest 20 ms frame: 48000 Hz stereo.
constexpr int32_t kLargestFrame = 3840;
constexpr int32_t kFrameMs = 20;
}  // namespace jitter_detail

CJitter::CJitter() : CXFormParserBase("jitter"), scratch_(jitter_detail::kLargestFrame) {}

CJitter::~CJitter() {
  for (CDecBase* d : decoders_) delete d;
  KavoSafeRelease(format_);
}

// What the packet node links with before any packet named a format.
int32_t CJitter::EnumInputType(int32_t index, CParStrmType** out) {
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CParStrmType::Create(out, kAudioCodecSILK, 8000, 1, 16, kKavoFrameDuration20ms, 0);
}

int32_t CJitter::CheckInputType(const CParStrmType* type) {
  return type == nullptr || type->GetCategory() == CAT_AUDIO ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CJitter::EnumOutputType(int32_t, CParStrmType**) { return KAVO_NO_MORE_ITEM; }

int32_t CJitter::CheckOutputType(const CParStrmType* type) { return CheckInputType(type); }

// Frames are pushed in and pulled out.
int32_t CJitter::GetInputMode(int32_t pin, int32_t index, int32_t* mode) {
  if (pin != 0 || mode == nullptr) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  *mode = KAVO_MODE_PUSH;
  return KAVO_OK;
}

int32_t CJitter::SetInputMode(int32_t pin, int32_t mode) {
  if (pin != 0) return KAVO_INVALID_ARG;
  return mode == KAVO_MODE_NONE || mode == KAVO_MODE_PUSH ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CJitter::GetOutputMode(int32_t pin, int32_t index, int32_t* mode) {
  if (pin != 0 || mode == nullptr) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  *mode = KAVO_MODE_PULL;
  return KAVO_OK;
}

int32_t CJitter::SetOutputMode(int32_t pin, int32_t mode) {
  if (pin != 0) return KAVO_INVALID_ARG;
  return mode == KAVO_MODE_NONE || mode == KAVO_MODE_PULL ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CJitter::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, jitter_detail::kLargestFrame, 0};
  return KAVO_OK;
}

int32_t CJitter::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) { return GetInputAllocInfo(pin, info); }

void CJitter::SetMinDelay(int32_t ms) {
  CSysAutoLock hold(lock_);
  minDelay_ = ms;
}

void CJitter::SetDelayLimits(int32_t lowerMs, int32_t upperMs, int32_t percent) {
  CSysAutoLock hold(lock_);
  limits_[0] = lowerMs;
  limits_[1] = upperMs;
  limits_[2] = percent;
}

int32_t CJitter::MinDelay() const {
  CSysAutoLock hold(lock_);
  return minDelay_;
}

void CJitter::DelayLimits(int32_t out[3]) const {
  CSysAutoLock hold(lock_);
  std::copy(std::begin(limits_), std::end(limits_), out);
}

int32_t CJitter::MaxQueuedFrames() const { return std::max(1, limits_[1] / jitter_detail::kFrameMs); }

int32_t CJitter::QueuedFrames() const {
  CSysAutoLock hold(lock_);
  return static_cast<int32_t>(queue_.size());
}

int32_t CJitter::EmptyReads() const {
  CSysAutoLock hold(lock_);
  return emptyReads_;
}

void CJitter::ResetStream() {
  queue_.clear();
  decoder_.store(nullptr);
  KavoSafeRelease(format_);
  frameBytes_ = 0;
  sender_ = 0;
}

bool CJitter::SameFormat(const CParStrmType* type) const {
  if (format_ == nullptr) return false;
  const tagAudioInfo* a = type->AudioInfo();
  const tagAudioInfo* b = format_->AudioInfo();
  return type->GetSubtype() == format_->GetSubtype() && a->sampleRate == b->sampleRate && a->channels == b->channels;
}

void CJitter::SetFormat(const CParStrmType* type) {
  const tagAudioInfo* a = type->AudioInfo();
  static_assert(kDecoderRows == CAutoDec::kRowCount);
  decoder_.store(nullptr);
  for (int32_t i = 0; i < kDecoderRows; ++i) {
    const CAutoDec::FormatRow& row = AutoDecFormatTable[i];
    if (row.codecType != type->GetSubtype() || row.sampleRate != a->sampleRate || row.channels != a->channels) {
      continue;
    }
    if (decoders_[i] == nullptr) {
      decoders_[i] = row.create(row.sampleRate, row.channels, row.duration, row.codecType);
    } else {
      decoders_[i]->Reset();
    }
    decoder_.store(decoders_[i]);
    break;
  }
  queue_.clear();
  KavoSafeRelease(format_);
  type->Clone(&format_);
  frameBytes_ = std::min(a->sampleRate * a->channels / 25, jitter_detail::kLargestFrame);
  announce_ = true;
}

int32_t CJitter::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  CSysAutoLock hold(lock_);
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    ResetStream();
    return KAVO_TAKEN_NO_OUTPUT;
  }
  // The packet node attaches the stream's type to every frame: only a
  // different one starts the stream anew.
  const CParStrmType* type = buffer->MediaType();
  if ((buffer->flags & KAVO_BUF_NEW_FORMAT) != 0 && type != nullptr && type->GetCategory() == CAT_AUDIO &&
      !SameFormat(type)) {
    SetFormat(type);
  }
  CDecBase* decoder = decoder_.load();
  if (decoder == nullptr || frameBytes_ <= 0) return KAVO_TAKEN_NO_OUTPUT;
  if ((buffer->flags & KAVO_BUF_SOURCE_ID_VALID) != 0) {
    sender_ = (static_cast<uint64_t>(buffer->sourceIdHigh) << 32) | buffer->sourceIdLow;
  }
  arrival_ = buffer->redundancyWord1;
  decoder->SetInput(buffer);
  DecodeStatus status;
  for (int32_t i = 0; i < kMaxDecodeFrames; ++i) {
    status.more = i == 0 ? 0 : status.more;
    const int32_t bytes = decoder->GetFrame(scratch_.data(), frameBytes_, &status);
    if (bytes > 0) {
      queue_.emplace_back(scratch_.begin(), scratch_.begin() + std::min(bytes, frameBytes_));
      decoded_.fetch_add(1);
      while (static_cast<int32_t>(queue_.size()) > MaxQueuedFrames()) queue_.pop_front();
    }
    if (status.more <= 0) break;
  }
  return KAVO_TAKEN_NO_OUTPUT;
}

int32_t CJitter::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  CSysAutoLock hold(lock_);
  uint8_t* out = buffer->Payload();
  const int32_t capacity = buffer->Block() != nullptr ? buffer->Block()->Size() - buffer->offset : 0;
  buffer->flags = 0;
  buffer->SetMediaType(nullptr);
  buffer->length = 0;
  if (format_ == nullptr || out == nullptr) {
    if (format_ == nullptr) ++emptyReads_;
    return KAVO_OK;
  }
  int32_t length = std::min(frameBytes_, capacity);
  if (queue_.empty()) {
    ++emptyReads_;
    std::memset(out, 0, static_cast<size_t>(std::max(length, 0)));
  } else {
    const std::vector<uint8_t>& frame = queue_.front();
    length = std::min(static_cast<int32_t>(frame.size()), capacity);
    std::memcpy(out, frame.data(), static_cast<size_t>(length));
    const auto* samples = reinterpret_cast<const int16_t*>(frame.data());
    for (size_t i = 0; i < frame.size() / 2; ++i) peak_ = std::max(peak_, std::abs(static_cast<int32_t>(samples[i])));
    queue_.pop_front();
  }
  buffer->length = std::max(length, 0);
  buffer->timestamp = outTime_;
  outTime_ += kAudioFrameTicks;
  buffer->flags = KAVO_BUF_SOURCE_ID_VALID;
  buffer->sourceIdLow = static_cast<uint32_t>(sender_ & 0xFFFFFFFFu);
  buffer->sourceIdHigh = static_cast<uint32_t>(sender_ >> 32);
  if (announce_) {
    announce_ = false;
    buffer->SetMediaType(format_);
    buffer->flags |= KAVO_BUF_NEW_FORMAT;
  }
  return KAVO_OK;
}

int32_t CJitter::UpstreamEvent(int32_t, int32_t, intptr_t, intptr_t) { return KAVO_OK; }

int32_t CJitter::Init() {
  CSysAutoLock hold(lock_);
  ResetStream();
  emptyReads_ = 0;
  peak_ = 0;
  arrival_ = 0;
  outTime_ = 0;
  return KAVO_OK;
}

int32_t CJitter::Uninit() {
  CSysAutoLock hold(lock_);
  ResetStream();
  return KAVO_OK;
}

void CJitter::TakeStat(KavoJitterSample* out) {
  if (out == nullptr) return;
  CSysAutoLock hold(lock_);
  *out = KavoJitterSample{};
  out->emptyReads = emptyReads_;
  out->senderId = sender_;
  out->peak = peak_;
  out->arrival = arrival_;
  emptyReads_ = 0;
  peak_ = 0;
  arrival_ = 0;
}
