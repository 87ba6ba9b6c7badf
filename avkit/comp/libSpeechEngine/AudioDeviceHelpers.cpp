#include "avkit/comp/libSpeechEngine/AudioDeviceHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"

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
