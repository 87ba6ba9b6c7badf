#include "avkit/comp/libSpeechEngine/CAuxInMix.h"

#include <algorithm>
#include <cstring>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace aux_in_mix_detail {
constexpr int32_t kLargestFrame = 3840;
}  // namespace aux_in_mix_detail

CAuxInMix::CAuxInMix() : CXFormParserBase("AuxInMix"), app_(aux_in_mix_detail::kLargestFrame) {}

CAuxInMix::~CAuxInMix() { KavoSafeRelease(held_); }

int32_t CAuxInMix::EnumInputType(int32_t, CParStrmType**) { return KAVO_NO_MORE_ITEM; }

int32_t CAuxInMix::CheckInputType(const CParStrmType* type) {
  if (type == nullptr) return KAVO_OK;
  if (!type->IsPCM()) return KAVO_GENERIC_ERROR;
  rate_ = type->AudioInfo()->sampleRate;
  channels_ = type->AudioInfo()->channels;
  return KAVO_OK;
}

int32_t CAuxInMix::EnumOutputType(int32_t index, CParStrmType** out) {
  if (index != 0 || inType_->GetCategory() == CAT_NONE) return KAVO_NO_MORE_ITEM;
  return inType_->Clone(out);
}

int32_t CAuxInMix::CheckOutputType(const CParStrmType* type) {
  return type == nullptr || type->IsPCM() ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CAuxInMix::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  if ((buffer->flags & KAVO_BUF_NEW_FORMAT) != 0 && buffer->MediaType() != nullptr) {
    rate_ = buffer->MediaType()->AudioInfo()->sampleRate;
    channels_ = buffer->MediaType()->AudioInfo()->channels;
  }
  KavoAssignRef(held_, buffer);
  return KAVO_OK;
}

int32_t CAuxInMix::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (held_ == nullptr) return KAVO_NEED_INPUT;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  CDatBuf::CopyAttr(held_, buffer);
  KavoSafeRelease(held_);
  uint8_t* data = buffer->Payload();
  const int32_t bytes = buffer->length;
  if (data == nullptr || bytes <= 0 || (buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) return KAVO_NO_MORE_ITEM;
  if (!micOpen_.load()) std::memset(data, 0, static_cast<size_t>(bytes));
  CKAVODataInterface::audio_param format{rate_, channels_, 16};
  CSysAutoLock global(KavoGlobalEngineLock());
  if (CKAVODataObserver* observer = CKAVODataObserver::GetInstance()) {
    if (observer->IsDataSrcEnabled(eSrcMixToSend) != 0 && bytes <= static_cast<int32_t>(app_.size()) &&
        observer->PullData(eSrcMixToSend, app_.data(), bytes, &format) == 0) {
      auto* samples = reinterpret_cast<int16_t*>(data);
      const auto* extra = reinterpret_cast<const int16_t*>(app_.data());
      for (int32_t i = 0; i < bytes / 2; ++i) {
        samples[i] = static_cast<int16_t>(std::clamp(int32_t{samples[i]} + extra[i], -32768, 32767));
      }
    }
    if (observer->IsDataSrcEnabled(eSrcSend) != 0) observer->PushData(eSrcSend, data, bytes, &format);
  }
  return KAVO_NO_MORE_ITEM;
}

int32_t CAuxInMix::Uninit() {
  KavoSafeRelease(held_);
  return KAVO_OK;
}
