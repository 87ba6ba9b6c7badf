// The device face of the audio engine's capture and render nodes: device
// listing and selection, and the volume and level controls both device
// bases share. A user volume on [volume minimum, volume maximum] (0..65535)
// maps onto the device's level scale and decibels; what lies above the
// maximum becomes a software gain on the samples. The meter level is kept
// by the device thread and read by the engine's control thread.
#pragma once

#include <atomic>
#include <cstdint>

class CAudDevBase {
 public:
  virtual int32_t GetDeviceCount() = 0;
  // Name and id of device `index`, each cut to its size; -1 when there is
  // no such device.
  virtual int32_t GetDevName(int32_t index, char* name, int32_t nameSize, char* id, int32_t idSize) = 0;
  virtual int32_t SelDev(int32_t index) = 0;
  virtual int32_t GetSelectedDevice() = 0;

  // The user volume from the device level and the software gain, at most
  // the volume clamp.
  virtual uint32_t GetVolume();
  // Sets device level and software gain from a user volume; the OR of both
  // results.
  virtual int32_t SetVolume(uint32_t volume);
  // The meter level on the meter scale.
  virtual uint32_t GetMeterLevel();
  virtual int32_t SetOption(uint8_t option);
  // The device's own gain in dB: the base has none (sets nothing, answers 0).
  virtual int32_t SetDeviceGainDb(float dB);
  virtual float GetDeviceGainDb();
  // A level on [level minimum, level maximum] as device gain in dB (the
  // decibel floor for the minimum).
  virtual int32_t SetDeviceLevel(uint32_t level);
  virtual uint32_t GetDeviceLevel();
  virtual int32_t SetSoftwareGain(float gain);
  virtual float GetSoftwareGain();

  uint8_t Option() const { return option_.load(); }
  float MeterLevel() const { return meterLevel_.load(); }
  float DecibelFloor() const { return decibelFloor_; }
  // The user volume's clamp (65535 at creation).
  void SetVolumeClamp(int32_t clamp) { volumeClamp_ = clamp; }
  void SetRememberRatio(bool on) { rememberRatio_ = on ? 1 : 0; }

 protected:
  CAudDevBase() = default;
  ~CAudDevBase() = default;

  static constexpr int32_t kMeterPeriods = 5;
  static constexpr int32_t kBlocksPerMeterPeriod = 100;
  // The peak meter of one block of 16-bit samples: the level decays by the
  // meter decay and rises to the block's largest absolute sample, and the
  // current period's maximum to the level. Every 100 blocks the next of
  // five periods begins; after the fifth, `maxima` gets the five maxima
  // (which start again from 0) and the answer is true.
  bool FeedMeter(const int16_t* samples, int32_t count, int16_t* maxima);

  std::atomic<uint8_t> option_{1};
  int32_t meterDivisor_ = 32768;
  std::atomic<float> softwareGain_{1.0f};
  std::atomic<float> volumeRatio_{1.0f};
  std::atomic<float> meterLevel_{0.0f};
  int32_t volumeMin_ = 0;
  int32_t volumeMax_ = 65535;
  int32_t volumeClamp_ = 65535;
  int32_t levelMin_ = 0;
  int32_t levelMax_ = 65535;
  float decibelFloor_ = -100.0f;
  float meterDecay_ = 0.94f;
  int32_t meterScale_ = 65535;
  uint8_t rememberRatio_ = 0;

 private:
  int32_t meterBlocks_ = 0;
  int16_t periodMax_[kMeterPeriods] = {};
  int32_t periodIndex_ = 0;
};
