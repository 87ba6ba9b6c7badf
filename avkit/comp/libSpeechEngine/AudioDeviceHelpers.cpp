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
  calm_ = 0;
  return timeouts_++ % 13 == 0;
}

void KavoWaitTimeoutLog::OnSignal() {
  if (++calm_ >= 300) timeouts_ = 0;
}

float KavoDeviceVolumeFromLevel(uint32_t level) {
  return level >= 65536 ? 1.0f : static_cast<float>(level) / 65535.0f;
}

uint32_t KavoDeviceLevelFromVolume(float volume) {
  return std::min<uint32_t>(static_cast<uint32_t>(std::lround(volume * 65535.0f)), 65535u);
}

void KavoApplyDeviceVolume(CDatBuf* buffer, float volume) {
  if (buffer == nullptr || volume == 1.0f || buffer->Payload() == nullptr) return;
  auto* s = reinterpret_cast<int16_t*>(buffer->Payload());
  for (int32_t i = 0; i < buffer->length / 2; ++i) {
    s[i] = static_cast<int16_t>(std::min(static_cast<float>(s[i]) * volume, 32767.0f));
  }
}

void KavoCopyDeviceName(const char* text, char* out, int32_t size) {
  if (out == nullptr || size <= 0) return;
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
  std::memcpy(out, text, n);
  out[n] = '\0';
}
