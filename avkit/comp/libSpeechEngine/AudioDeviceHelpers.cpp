#include "avkit/comp/libSpeechEngine/AudioDeviceHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace device_helpers_detail {
struct FormatRow {
  int32_t rate;
  int32_t channels;
};
constexpr FormatRow kFormats[kKavoDeviceFormatCount] = {{8000, 1},  {8000, 2},  {16000, 1}, {16000, 2},
                                                       {32000, 1}, {32000, 2}, {44100, 1}, {44100, 2},
                                                       {48000, 1}, {48000, 2}};
}  // namespace device_helpers_detail

int32_t KavoDeviceFormatType(int32_t index, CParStrmType** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  if (index < 0 || index >= kKavoDeviceFormatCount) return KAVO_NO_MORE_ITEM;
  const device_helpers_detail::FormatRow& row = device_helpers_detail::kFormats[index];
  return CPCMStrmType::Create(out, row.rate, row.channels, 16, kKavoFrameDuration20ms);
}

int32_t KavoCheckDeviceFormat(const CParStrmType* type) {
  if (type == nullptr) return 0;
  if (!type->IsPCM() || type->AudioInfo()->bitsPerSample != 16) return -1;
  for (const device_helpers_detail::FormatRow& row : device_helpers_detail::kFormats) {
    if (row.rate == type->AudioInfo()->sampleRate && row.channels == type->AudioInfo()->channels) return 0;
  }
  return -1;
}

int32_t KavoPcmFrameBytes(const CParStrmType* type) {
  if (type == nullptr || !type->IsPCM()) return 0;
  const tagAudioInfo* info = type->AudioInfo();
  return CPCMStrmType::FrameBytes(info->sampleRate, info->channels, info->bitsPerSample, type->GetDuration());
}

bool KavoWaitTimeoutLog::OnTimeout() {
  calm_.store(0);
  int n = timeouts_.load();
  while (!timeouts_.compare_exchange_weak(n, (n + 1) % 13)) {
  }
  return n == 0;
}

void KavoWaitTimeoutLog::OnSignal() {
  if (calm_.fetch_add(1) + 1 >= 300) Reset();
}

void KavoWaitTimeoutLog::Reset() {
  timeouts_.store(0);
  calm_.store(0);
}

float KavoGainFromDb(float dB, float floor) {
  return dB > floor ? static_cast<float>(std::pow(10.0, dB / 20.0)) : 0.0f;
}

void KavoApplyDeviceVolume(CDatBuf* buffer, float volume) {
  if (buffer == nullptr || volume == 1.0f || buffer->Payload() == nullptr) return;
  auto* s = reinterpret_cast<int16_t*>(buffer->Payload());
  for (int32_t i = 0; i < buffer->length / 2; ++i) {
    s[i] = static_cast<int16_t>(std::clamp(static_cast<float>(s[i]) * volume, -32768.0f, 32767.0f));
  }
}

void KavoStoreMeterHistory(int16_t* history, const int16_t* maxima) {
  for (int32_t i = 0; i < 5; ++i) std::atomic_ref<int16_t>(history[i]).store(maxima[i], std::memory_order_relaxed);
}

void KavoCopyDeviceName(const char* text, char* out, int32_t size) {
  if (out == nullptr || size <= 0) return;
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
  std::memcpy(out, text, n);
  out[n] = '\0';
}
