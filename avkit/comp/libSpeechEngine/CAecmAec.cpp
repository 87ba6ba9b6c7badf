#include "avkit/comp/libSpeechEngine/CAecmAec.h"

#include <atomic>

#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libSpeechEngine/PcmFrameConverter.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CPCMTypeList.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace aecm_aec_detail {

std::atomic<bool>& RouteChangeFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}

bool InTable(const CParStrmType* type, const tagPCMTypeItem* items, int32_t count) {
  if (type == nullptr || !type->IsPCM()) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (items[i].sampleRate == type->AudioInfo()->sampleRate && items[i].channels == type->AudioInfo()->channels) {
      return true;
    }
  }
  return false;
}

void Replace(CParStrmType*& held, const CParStrmType* type) {
  KavoSafeRelease(held);
  if (type != nullptr) type->Clone(&held);
}

}  // namespace aecm_aec_detail

const tagPCMTypeItem CAecmAec::kFormats[8] = {{8000, 1},  {8000, 2},  {16000, 1}, {16000, 2},
                                              {44100, 1}, {44100, 2}, {48000, 1}, {48000, 2}};

CAecmAec::CAecmAec() : CParserBase("CAecmAec"), converter_(std::make_unique<PcmFrameConverter>()) {}

CAecmAec::~CAecmAec() {
  KavoSafeRelease(inType_);
  KavoSafeRelease(farType_);
  KavoSafeRelease(outType_);
  guard_ = kGuardDead;
}

void CAecmAec::RaiseRouteChange() { aecm_aec_detail::RouteChangeFlag().store(true); }

int32_t CAecmAec::GetInputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = 2;
  return KAVO_OK;
}

int32_t CAecmAec::GetOutputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = 1;
  return KAVO_OK;
}

int32_t CAecmAec::GetInputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin < 0 || pin > 1) return KAVO_INVALID_ARG;
  return CPCMTypeList(kFormats, 8).GetMediaType(index, out, nullptr);
}

int32_t CAecmAec::SetInputType(int32_t pin, const CParStrmType* type) {
  if (pin < 0 || pin > 1) return KAVO_INVALID_ARG;
  if (type != nullptr && !aecm_aec_detail::InTable(type, kFormats, 8)) return KAVO_GENERIC_ERROR;
  CSysAutoLock hold(lock_);
  aecm_aec_detail::Replace(pin == 0 ? inType_ : farType_, type);
  if (pin == 0 && type != nullptr) {
    inRate_ = type->AudioInfo()->sampleRate;
    inChannels_ = type->AudioInfo()->channels;
  }
  return KAVO_OK;
}

int32_t CAecmAec::GetOutputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0) return KAVO_INVALID_ARG;
  CSysAutoLock hold(lock_);
  if (index == 0 && changePending_) {
    return CPCMStrmType::Create(out, pendingRate_, pendingChannels_, 16, kKavoFrameDuration20ms);
  }
  return CPCMTypeList(kFormats, 8).GetMediaType(changePending_ ? index - 1 : index, out, inType_);
}

int32_t CAecmAec::SetOutputType(int32_t pin, const CParStrmType* type) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (type != nullptr && !aecm_aec_detail::InTable(type, kFormats, 8)) return KAVO_GENERIC_ERROR;
  CSysAutoLock hold(lock_);
  aecm_aec_detail::Replace(outType_, type);
  if (type != nullptr) {
    outRate_ = type->AudioInfo()->sampleRate;
    outChannels_ = type->AudioInfo()->channels;
    converter_->SetTarget(outRate_, outChannels_);
  }
  return KAVO_OK;
}

int32_t CAecmAec::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin < 0 || pin > 1 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, CPCMTypeList(kFormats, 8).GetMaxFrameBytes(), 0};
  return KAVO_OK;
}

int32_t CAecmAec::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0) return KAVO_INVALID_ARG;
  return GetInputAllocInfo(0, info);
}

void CAecmAec::SetOutputFormat(int32_t rate, int32_t channels) {
  CSysAutoLock hold(lock_);
  changePending_ = true;
  pendingRate_ = rate;
  pendingChannels_ = channels;
}

int32_t CAecmAec::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin == 1) {
    // The far end: nothing estimates the echo from it yet.
    farEnd_.fetch_add(1);
    return KAVO_TAKEN_NO_OUTPUT;
  }
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  CSysAutoLock hold(lock_);
  if (aecm_aec_detail::RouteChangeFlag().exchange(false)) farEndResets_.fetch_add(1);
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    endOfStream_ = true;
    return KAVO_OK;
  }
  if ((buffer->flags & KAVO_BUF_NEW_FORMAT) != 0 && buffer->MediaType() != nullptr) {
    inRate_ = buffer->MediaType()->AudioInfo()->sampleRate;
    inChannels_ = buffer->MediaType()->AudioInfo()->channels;
  }
  if (changePending_ && pendingRate_ > 0 && pendingChannels_ > 0) {
    changePending_ = false;
    if (pendingRate_ != outRate_ || pendingChannels_ != outChannels_ || outType_ == nullptr) {
      CParStrmType* type = nullptr;
      if (CPCMStrmType::Create(&type, pendingRate_, pendingChannels_, 16, kKavoFrameDuration20ms) == KAVO_OK) {
        KavoSafeRelease(outType_);
        outType_ = type;
        outRate_ = pendingRate_;
        outChannels_ = pendingChannels_;
        converter_->SetTarget(outRate_, outChannels_);
        announce_ = true;
      }
    }
  }
  if (outRate_ <= 0) {
    outRate_ = inRate_;
    outChannels_ = inChannels_;
    converter_->SetTarget(outRate_, outChannels_);
  }
  if (buffer->Payload() == nullptr || buffer->length <= 0) return KAVO_TAKEN_NO_OUTPUT;
  if (converter_->QueuedBytes() == 0) time_ = buffer->timestamp;
  converter_->Push(buffer->Payload(), buffer->length, inRate_, inChannels_);
  return KAVO_OK;
}

int32_t CAecmAec::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  CSysAutoLock hold(lock_);
  if (CDatBuf::TakeEndOfStream(&endOfStream_, buffer)) return KAVO_NO_MORE_ITEM;
  const int32_t bytes = converter_->FrameBytes();
  const int32_t capacity = buffer->Block() != nullptr ? buffer->Block()->Size() - buffer->offset : 0;
  if (bytes <= 0 || capacity < bytes || buffer->Payload() == nullptr) return KAVO_NEED_INPUT;
  if (!converter_->Pop(buffer->Payload())) return KAVO_NEED_INPUT;
  buffer->length = bytes;
  buffer->timestamp = time_;
  time_ += kAudioFrameTicks;
  buffer->flags = 0;
  if (announce_ || outType_ == nullptr) {
    announce_ = false;
    if (outType_ == nullptr) CPCMStrmType::Create(&outType_, outRate_, outChannels_, 16, kKavoFrameDuration20ms);
    buffer->SetMediaType(outType_);
    buffer->flags |= KAVO_BUF_NEW_FORMAT;
  }
  return converter_->QueuedBytes() >= bytes ? KAVO_MORE_ITEMS : KAVO_NO_MORE_ITEM;
}

int32_t CAecmAec::Init() {
  CSysAutoLock hold(lock_);
  converter_->Reset();
  announce_ = true;
  endOfStream_ = false;
  return KAVO_OK;
}

int32_t CAecmAec::Start() {
  CKAVOEngineStat& stat = KavoEngineStat();
  stat.echoNode = this;
  CSysAutoLock hold(lock_);
  StoreEngineStatWord(stat.echoInput[0], inRate_);
  StoreEngineStatWord(stat.echoInput[1], inChannels_);
  if (farType_ != nullptr) {
    StoreEngineStatWord(stat.echoFarEnd[0], farType_->AudioInfo()->sampleRate);
    StoreEngineStatWord(stat.echoFarEnd[1], farType_->AudioInfo()->channels);
  }
  StoreEngineStatWord(stat.echoOutput[0], outRate_);
  StoreEngineStatWord(stat.echoOutput[1], outChannels_);
  return KAVO_OK;
}
