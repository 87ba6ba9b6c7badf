// corvane::av::AVPlayerDeviceImpl: the player ("\audio\player"). Selecting
// it starts playing in the room's audio logic, unselecting stops it; its
// volume is the audio logic's speaker volume. The audio device manager
// makes, holds and selects it.
#pragma once

#include "avkit/client/AVDevice.h"

namespace corvane::av {

class AVPlayerDeviceImpl : public AVAudioDeviceImpl<AVPlayerDevice, false> {
 public:
  AVPlayerDeviceImpl(AVContextImpl* context, const AVDevice::Info& info);

  uint32_t GetVolume() override;
  void SetVolume(uint32_t volume) override;
  uint32_t GetDynamicVolume() override;
  // 1007 off the main thread, 1 before the manager is initialised, 1201
  // without an audio logic; else playing is asked to start or stop and 0.
  int32_t Enable(bool is_select) override;
};

}  // namespace corvane::av
