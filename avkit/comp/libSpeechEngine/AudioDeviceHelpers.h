// What the audio device nodes and their bases share: the software volume
// (0..65535 on the device interface, a factor 0..1 on the samples), the
// device-name copy, a PCM type's frame size, and the rate limit of the
// device threads' wait time-out lines.
#pragma once

#include <cstdint>

class CDatBuf;
class CParStrmType;

// Bytes of one frame of a PCM type; 0 without one.
int32_t KavoPcmFrameBytes(const CParStrmType* type);

// A device thread's time-outs are logged the first time and then every
// 13th time, until 300 waits in a row succeed again.
class KavoWaitTimeoutLog {
 public:
  // Whether this time-out is to be logged.
  bool OnTimeout();
  void OnSignal();

 private:
  int timeouts_ = 0;
  int calm_ = 0;
};

float KavoDeviceVolumeFromLevel(uint32_t level);
uint32_t KavoDeviceLevelFromVolume(float volume);
// Multiplies each 16-bit sample of the buffer by `volume` (when it is not
// 1.0), clipped at 32767.
void KavoApplyDeviceVolume(CDatBuf* buffer, float volume);
// Copies `text` into `out` cut to `size` (with its NUL); nothing for a
// null or empty destination.
void KavoCopyDeviceName(const char* text, char* out, int32_t size);
