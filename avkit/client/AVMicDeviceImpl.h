// corvane::av::AVMicDeviceImpl: the microphone ("\audio\mic"). Selecting
// it starts recording in the room's audio logic, unselecting stops it; its
// volume is the audio logic's microphone volume. The audio logic reports
// the start or stop through the session, and the context hands that to the
// audio device manager as the finished operation. The audio device
// manager makes, holds and selects it.
#pragma once

#include "avkit/client/AVDevice.h"

namespace corvane::av {

class AVMicDeviceImpl : public AVAudioDeviceImpl<AVMicDevice, false> {
 public:
  AVMicDeviceImpl(AVContextImpl* context, const AVDevice::Info& info);

  uint32_t GetVolume() override;
  void SetVolume(uint32_t volume) override;
  uint32_t GetDynamicVolume() override;
  // 1201 without an audio logic (time path 500 restarted all the same);
  // else the recording is asked to start or stop and 0.
  int32_t Enable(bool is_select) override;
};

}  // namespace corvane::av
