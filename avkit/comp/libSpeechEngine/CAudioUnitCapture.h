// CAudioUnitCapture: the graph's capture node ("AudioUnitCapture") over
// the shared audio unit. The unit's recording callback hands it each
// microphone buffer, which it stores in a 96000-byte ring; the capture
// base's thread then takes whole frames out and delivers them. Its format
// follows the engine mode alone: 48000 Hz mono in modes 1 and 3, else
// 16000 Hz (wide-band devices) or 8000 Hz mono; 16 bits, 20 ms frames.
//
// The ring is written on the unit's I/O thread and read on the capture
// thread without a common lock: both positions are atomic byte counts, and
// a writer that would overwrite unread bytes first moves the read position
// past them (the oldest bytes are dropped and counted), so a reader that
// was copying them notices and reads again.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "avkit/comp/libSpeechEngine/AudioUnitGeneric.h"
#include "avkit/comp/libSpeechEngine/CAudCapBase.h"

class CAudioUnitCapture : public CAudCapBase, public AudioUnitCallbackDelegate {
 public:
  static constexpr int32_t kRingBytes = 96000;

  // Null (logged) when the node cannot be made.
  static CAudioUnitCapture* Create();
  CAudioUnitCapture();
  ~CAudioUnitCapture() override;

  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t Prepare() override;
  int32_t SetOutputFormat(int32_t sampleRate, int32_t channels) override;
  int32_t OpenDevice() override;
  int32_t CloseDevice() override;
  int32_t StartCapture() override;
  int32_t StopCapture() override;
  int32_t ReadCapturedData(uint8_t* destination, int32_t length) override;
  int32_t CheckFormat(const CParStrmType* type) override;
  void ApplyVolume(CDatBuf* buffer) override;

  int32_t GetDeviceCount() override { return 1; }
  int32_t GetDevName(int32_t index, char* name, int32_t nameSize, char* id, int32_t idSize) override;
  int32_t SelDev(int32_t index) override;
  int32_t GetSelectedDevice() override { return 0; }
  // The unit has no gain of its own: the device gain is kept and applied
  // with the software gain to the samples.
  int32_t SetDeviceGainDb(float dB) override;
  float GetDeviceGainDb() override { return deviceDb_.load(); }

  int32_t OnRenderCallback(uint32_t* actionFlags, const plat::AudioUnitTimeStamp* timeStamp, uint32_t bus,
                           uint32_t frames, plat::AudioUnitBufferList* data) override;

  // Bytes the writer dropped because the reader fell behind.
  uint64_t OverrunBytes() const { return overrun_.load(); }

  // The node's rate for the engine mode.
  static int32_t CaptureRate();

 private:
  void writeRing(const uint8_t* bytes, uint32_t length);

  CSysLock deviceLock_;
  std::vector<uint8_t> ring_;
  std::atomic<bool> ringReady_{false};
  std::atomic<uint64_t> writePos_{0};
  std::atomic<uint64_t> readPos_{0};
  std::atomic<uint64_t> overrun_{0};
  std::atomic<float> deviceDb_{0.0f};
};
