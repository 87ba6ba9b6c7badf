#include "avkit/comp/libSpeechEngine/CMix.h"

#include <algorithm>
#include <cstring>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libSpeechEngine/PcmFrameConverter.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace mix_detail {
constexpr int32_t kLargestFrame = 3840;

int16_t Saturate(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

int32_t ModeRate(int32_t mode) { return mode >= 1 && mode <= 3 ? 48000 : 16000; }
int32_t ModeChannels(int32_t mode) { return mode >= 1 && mode <= 3 ? 2 : 1; }
}  // namespace mix_detail

CMix::CMix(int32_t inputs, int32_t engineMode)
    : CParserBase("mix"),
      inputs_(std::clamp(inputs, 1, kMaxInputs)),
      rate_(mix_detail::ModeRate(engineMode)),
      channels_(mix_detail::ModeChannels(engineMode)),
      in_(static_cast<size_t>(inputs_)),
      sum_(static_cast<size_t>(rate_ * channels_ / 50)),
      frame_(static_cast<size_t>(rate_ * channels_ / 25)) {
  for (Input& input : in_) {
    input.converter = std::make_unique<PcmFrameConverter>();
    input.converter->SetTarget(rate_, channels_);
  }
}

CMix::~CMix() = default;

int32_t CMix::GetInputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = inputs_;
  return KAVO_OK;
}

int32_t CMix::GetOutputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = 1;
  return KAVO_OK;
}

int32_t CMix::GetInputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin < 0 || pin >= inputs_) return KAVO_INVALID_ARG;
  return GetOutputType(0, index, out);
}

int32_t CMix::SetInputType(int32_t pin, const CParStrmType* type) {
  if (pin < 0 || pin >= inputs_) return KAVO_INVALID_ARG;
  if (type == nullptr) return KAVO_OK;
  if (!type->IsPCM()) return KAVO_GENERIC_ERROR;
  in_[static_cast<size_t>(pin)].rate = type->AudioInfo()->sampleRate;
  in_[static_cast<size_t>(pin)].channels = type->AudioInfo()->channels;
  return KAVO_OK;
}

int32_t CMix::GetOutputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0 || out == nullptr) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CPCMStrmType::Create(out, rate_, channels_, 16, kKavoFrameDuration20ms);
}

int32_t CMix::SetOutputType(int32_t pin, const CParStrmType* type) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (type == nullptr) return KAVO_OK;
  const tagAudioInfo* a = type->AudioInfo();
  return type->IsPCM() && a->sampleRate == rate_ && a->channels == channels_ ? KAVO_OK : KAVO_GENERIC_ERROR;
}

// Both sides are pulled.
int32_t CMix::GetInputMode(int32_t, int32_t index, int32_t* mode) {
  if (mode == nullptr) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  *mode = KAVO_MODE_PULL;
  return KAVO_OK;
}

int32_t CMix::SetInputMode(int32_t, int32_t mode) {
  return mode == KAVO_MODE_NONE || mode == KAVO_MODE_PULL ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CMix::GetOutputMode(int32_t pin, int32_t index, int32_t* mode) { return GetInputMode(pin, index, mode); }

int32_t CMix::SetOutputMode(int32_t pin, int32_t mode) { return SetInputMode(pin, mode); }

int32_t CMix::GetInputAllocInfo(int32_t, tagPinAllocInfo* info) {
  if (info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, mix_detail::kLargestFrame, 0};
  return KAVO_OK;
}

int32_t CMix::GetOutputAllocInfo(int32_t, tagPinAllocInfo* info) {
  if (info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, rate_ * channels_ / 25, 0};
  return KAVO_OK;
}

void CMix::SetPostGain(int32_t mode, float dB) {
  postGainMode_.store(mode);
  postGainDb_.store(dB);
}

uint32_t CMix::Flags() const { return (mute_.load() ? 1u : 0u) | (clipped_.load() ? 2u : 0u); }

int32_t CMix::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin < 0 || pin >= inputs_) return KAVO_INVALID_ARG;
  gathered_ = true;
  Input& input = in_[static_cast<size_t>(pin)];
  if (buffer == nullptr || buffer->Payload() == nullptr || buffer->length <= 0) return KAVO_TAKEN_NO_OUTPUT;
  if ((buffer->flags & KAVO_BUF_NEW_FORMAT) != 0 && buffer->MediaType() != nullptr) {
    input.rate = buffer->MediaType()->AudioInfo()->sampleRate;
    input.channels = buffer->MediaType()->AudioInfo()->channels;
  }
  input.converter->Push(buffer->Payload(), buffer->length, input.rate, input.channels);
  if (!input.converter->Pop(frame_.data())) return KAVO_TAKEN_NO_OUTPUT;
  const auto* samples = reinterpret_cast<const int16_t*>(frame_.data());
  for (size_t i = 0; i < sum_.size(); ++i) sum_[i] += samples[i];
  return KAVO_TAKEN_NO_OUTPUT;
}

int32_t CMix::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (!gathered_) return KAVO_NEED_INPUT;
  gathered_ = false;
  auto* mixed = reinterpret_cast<int16_t*>(frame_.data());
  const int32_t weight = weight_.load();
  const bool mute = mute_.load();
  bool clipped = false;
  for (size_t i = 0; i < sum_.size(); ++i) {
    const int32_t value = weight == 100 ? sum_[i] : static_cast<int32_t>(static_cast<int64_t>(sum_[i]) * weight / 100);
    clipped = clipped || value > 32767 || value < -32768;
    mixed[i] = mute ? 0 : mix_detail::Saturate(value);
    sum_[i] = 0;
  }
  if (clipped) clipped_.store(true);
  const int32_t bytes = static_cast<int32_t>(frame_.size());
  CKAVODataInterface::audio_param format{rate_, channels_, 16};
  {
    CSysAutoLock global(KavoGlobalEngineLock());
    if (CKAVODataObserver* observer = CKAVODataObserver::GetInstance()) {
      if (observer->IsDataSrcEnabled(eSrcMixToPlay) != 0) {
        std::vector<uint8_t> app(frame_.size());
        if (observer->PullData(eSrcMixToPlay, app.data(), bytes, &format) == 0) {
          const auto* extra = reinterpret_cast<const int16_t*>(app.data());
          for (size_t i = 0; i < sum_.size(); ++i) mixed[i] = mix_detail::Saturate(int32_t{mixed[i]} + extra[i]);
        }
      }
      if (observer->IsDataSrcEnabled(eSrcPlay) != 0) observer->PushData(eSrcPlay, frame_.data(), bytes, &format);
    }
  }
  mixed_.fetch_add(1);
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  uint8_t* out = buffer->Payload();
  const int32_t capacity = buffer->Block() != nullptr ? buffer->Block()->Size() - buffer->offset : 0;
  const int32_t length = std::min(bytes, capacity);
  if (out != nullptr && length > 0) std::memcpy(out, frame_.data(), static_cast<size_t>(length));
  buffer->length = std::max(length, 0);
  buffer->flags = 0;
  buffer->SetMediaType(nullptr);
  return KAVO_OK;
}

int32_t CMix::Init() {
  gathered_ = false;
  std::fill(sum_.begin(), sum_.end(), 0);
  for (Input& input : in_) input.converter->Reset();
  CKAVOEngineStat& stat = KavoEngineStat();
  StoreEngineStatWord(stat.mixValues[0], rate_);
  StoreEngineStatWord(stat.mixValues[1], channels_);
  return KAVO_OK;
}
