// The software volume of the audio unit's device nodes: 0..65535 on the
// device interface, a factor 0..1 on the samples.
#pragma once

#include <cstdint>

class CDatBuf;

float KavoDeviceVolumeFromLevel(uint32_t level);
uint32_t KavoDeviceLevelFromVolume(float volume);
// Multiplies each 16-bit sample of the buffer by `volume` (when it is not
// 1.0), clipped at 32767.
void KavoApplyDeviceVolume(CDatBuf* buffer, float volume);
// Copies `text` into `out` cut to `size` (with its NUL); nothing for a
// null or empty destination.
void KavoCopyDeviceName(const char* text, char* out, int32_t size);
