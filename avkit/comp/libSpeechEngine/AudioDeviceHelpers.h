// What the audio device nodes and their bases share: the sample gain, the
// device-name copy, a PCM type's frame size, and the rate limit of the
// device threads' wait time-out lines.
#pragma once

#include <atomic>
#include <cstdint>

class CDatBuf;
class CParStrmType;

// The formats both device bases offer and take (16-bit PCM, 20 ms), in
// order: 8000, 16000, 32000, 44100 and 48000 Hz, each mono then stereo.
inline constexpr int32_t kKavoDeviceFormatCount = 10;
// Row `index` as a new type: 0, 3 past the table, 0x80000001 for a null out.
int32_t KavoDeviceFormatType(int32_t index, CParStrmType** out);
// 0 for a null type or a 16-bit PCM type of the table, else -1.
int32_t KavoCheckDeviceFormat(const CParStrmType* type);

// Bytes of one frame of a PCM type; 0 without one.
int32_t KavoPcmFrameBytes(const CParStrmType* type);

// A device thread's time-outs are logged the first time and then every
// 13th time, until 300 waits in a row succeed again. The counters are
// atomic words, so one record may be shared by several threads.
class KavoWaitTimeoutLog {
 public:
  // Whether this time-out is to be logged.
  bool OnTimeout();
  void OnSignal();
  void Reset();

 private:
  std::atomic<int> timeouts_{0};
  std::atomic<int> calm_{0};
};

// The sample factor of a device gain in dB: 0 at or below `floor`.
float KavoGainFromDb(float dB, float floor);
// Multiplies each 16-bit sample of the buffer by `volume` (when it is not
// 1.0), clipped to -32768..32767.
void KavoApplyDeviceVolume(CDatBuf* buffer, float volume);
// Writes five meter maxima into a history of the engine's status board,
// each value as one atomic word.
void KavoStoreMeterHistory(int16_t* history, const int16_t* maxima);
// Copies `text` into `out` cut to `size` (with its NUL); nothing for a
// null or empty destination.
void KavoCopyDeviceName(const char* text, char* out, int32_t size);
