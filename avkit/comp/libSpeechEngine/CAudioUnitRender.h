// CAudioUnitRender: the graph's render node ("AudioUnitRender") over the
// shared audio unit. The unit's playout callback asks it to fill the
// speaker buffer, and it pulls 20 ms blocks from its upstream pin inside
// the callback; what does not fit waits in a carry-over buffer for the
// next callback. Its input format follows the engine mode: 48000 Hz stereo
// in modes 1 to 3, 16000 Hz (wide-band devices) or 8000 Hz mono in mode 0.
// It runs in the render base's device-driven mode.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "avkit/comp/libSpeechEngine/AudioUnitGeneric.h"
#include "avkit/comp/libSpeechEngine/CAudRndBase.h"

class CAudioUnitRender : public CAudRndBase, public AudioUnitCallbackDelegate {
 public:
  static CAudioUnitRender* Create();
  CAudioUnitRender();
  ~CAudioUnitRender() override;

  int32_t GetDeviceCount() override { return 1; }
  int32_t GetDevName(int32_t index, char* name, int32_t nameSize, char* id, int32_t idSize) override;
  int32_t SelDev(int32_t) override { return 0; }
  int32_t GetSelectedDevice() override { return 0; }
  // The unit has no gain of its own: the device gain is kept and applied
  // with the software gain to the samples.
  int32_t SetDeviceGainDb(float dB) override;
  float GetDeviceGainDb() override { return deviceDb_.load(); }

  int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetInputFormat(int32_t sampleRate, int32_t channels) override;
  void ApplyVolume(CDatBuf* buffer) override;
  // The carry-over buffer's size in samples.
  int32_t GetBufferSize() const { return CarryOverBytes() / 2; }
  int32_t OpenDevice() override;
  int32_t CloseDevice() override;
  int32_t StartDevice() override;
  int32_t StopDevice() override;
  int32_t WriteDevice(const uint8_t* data, int32_t length, int32_t* out) override;
  // Half of the carry-over buffer; the unit pulls, so it takes no pushed
  // data and holds none.
  int32_t DeviceBufferBytes() override { return CarryOverBytes() / 2; }
  int32_t CheckFormat(const CParStrmType* type) override;
  // Fills `length` bytes of the speaker buffer: 0, or -1 (the rest stays
  // as it is, silent).
  int32_t FillPlayout(uint8_t* destination, int32_t length);
  int32_t Prepare() override;

  int32_t OnRenderCallback(uint32_t* actionFlags, const plat::AudioUnitTimeStamp* timeStamp, uint32_t bus,
                           uint32_t frames, plat::AudioUnitBufferList* data) override;

  static int32_t PlayoutRate();
  static int32_t PlayoutChannels();
  // 192000 bytes in modes 1 to 3, 32000 in mode 0 on wide-band devices,
  // else 16000.
  static int32_t CarryOverBytes();
  // Bytes waiting in the carry-over buffer.
  int32_t CarriedBytes() const { return carryLength_; }

 private:
  CSysLock deviceLock_;
  std::vector<uint8_t> carry_;
  int32_t carryOffset_ = 0;
  int32_t carryLength_ = 0;
  std::atomic<float> deviceDb_{0.0f};
};
