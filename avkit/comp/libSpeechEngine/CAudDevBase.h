// The device face of the audio engine's capture and render nodes: device
// listing and selection and the software volume (0..65535). Both device
// node bases derive from it; the audio unit nodes answer for the one
// microphone and the one speaker.
#pragma once

#include <cstdint>

class CAudDevBase {
 public:
  virtual int32_t GetDeviceCount() = 0;
  // Name and id of device `index`, each cut to its size; -1 when there is
  // no such device.
  virtual int32_t GetDevName(int32_t index, char* name, int32_t nameSize, char* id, int32_t idSize) = 0;
  virtual int32_t SelDev(int32_t index) = 0;
  virtual int32_t GetSelectedDevice() = 0;
  virtual int32_t SetVolume(uint32_t volume) = 0;
  virtual uint32_t GetVolume() = 0;

 protected:
  ~CAudDevBase() = default;
};
