#include "avkit/comp/libSpeechEngine/CAgcW.h"

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CPCMTypeList.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace agc_w_detail {
constexpr tagPCMTypeItem kFormats[6] = {{8000, 1}, {8000, 2}, {16000, 1}, {16000, 2}, {48000, 1}, {48000, 2}};
}  // namespace agc_w_detail

CAgcWParser::~CAgcWParser() { KavoSafeRelease(held_); }

int32_t CAgcWParser::EnumInputType(int32_t index, CParStrmType** out) {
  return CPCMTypeList(agc_w_detail::kFormats, 6).GetMediaType(index, out, nullptr);
}

int32_t CAgcWParser::CheckInputType(const CParStrmType* type) {
  if (type == nullptr) return KAVO_OK;
  if (!type->IsPCM()) return KAVO_GENERIC_ERROR;
  for (const auto& f : agc_w_detail::kFormats) {
    if (f.sampleRate == type->AudioInfo()->sampleRate && f.channels == type->AudioInfo()->channels) return KAVO_OK;
  }
  return KAVO_GENERIC_ERROR;
}

int32_t CAgcWParser::EnumOutputType(int32_t index, CParStrmType** out) {
  return CPCMTypeList(agc_w_detail::kFormats, 6).GetMediaType(index, out, inType_->IsPCM() ? inType_ : nullptr);
}

int32_t CAgcWParser::CheckOutputType(const CParStrmType* type) { return CheckInputType(type); }

int32_t CAgcWParser::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  KavoAssignRef(held_, buffer);
  return KAVO_OK;
}

int32_t CAgcWParser::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (held_ == nullptr) return KAVO_NEED_INPUT;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  CDatBuf::CopyAttr(held_, buffer);
  KavoSafeRelease(held_);
  return KAVO_NO_MORE_ITEM;
}

int32_t CAgcWParser::Uninit() {
  KavoSafeRelease(held_);
  return KAVO_OK;
}
