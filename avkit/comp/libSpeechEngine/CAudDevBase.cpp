/*
 * Converts a user volume to a device level and then to decibels, and back again, and tracks sample
 * peaks. SetVolume splits its ratio: the part up to 1 goes through SetDeviceLevel to
 * SetDeviceGainDb, and the excess becomes software gain. GetVolume multiplies both parts together
 * again, so the two directions must use the same level bounds and decibel floor.
 */
#include "avkit/comp/libSpeechEngine/CAudDevBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

uint32_t CAudDevBase::GetVolume() {
  const uint32_t level = GetDeviceLevel();
  const double span = static_cast<double>(levelMax_ - levelMin_);
  const double w = span == 0 ? 0.0 : (static_cast<double>(level) - levelMin_) / span;
  // A gain below 1 counts as 1, because SetVolume expresses reductions through the device level
  // alone.
  const double gain = std::max(static_cast<double>(GetSoftwareGain()), 1.0);
  // Adding 0.5 makes the truncating cast below round to the nearest integer.
  const double v = w * gain * (volumeMax_ - volumeMin_) + volumeMin_ + 0.5;
  const uint32_t out = v <= 0 ? 0u : static_cast<uint32_t>(std::min(v, 4294967295.0));
  return std::min(out, static_cast<uint32_t>(std::max(volumeClamp_, 0)));
}

// With the clamp raised to 131070 and the default ranges, volume 131070 gives w = 2: level 65535
// and software gain 2.0.
int32_t CAudDevBase::SetVolume(uint32_t volume) {
  const double v = std::min<double>(volume, std::max(volumeClamp_, 0));
  const double span = static_cast<double>(volumeMax_ - volumeMin_);
  const double w = span == 0 ? 0.0 : (v - volumeMin_) / span;
  const double w1 = std::min(w, 1.0);
  int32_t result = SetSoftwareGain(static_cast<float>(std::max(w, 1.0)));
  uint32_t level = 0;
  if (levelMin_ != levelMax_) {
    const double l = (levelMax_ - levelMin_) * w1 + levelMin_ + 0.5;
    level = l <= 0 ? 0u : static_cast<uint32_t>(l);
  }
  result |= SetDeviceLevel(level);
  if (rememberRatio_ != 0) volumeRatio_.store(static_cast<float>(w1));
  return result;
}

// With a ratio of 1 and the default scale, meter level 16384 gives 16384 * 65535 / 32768, cut to
// 32767.
uint32_t CAudDevBase::GetMeterLevel() {
  const double v = static_cast<double>(volumeRatio_.load()) * meterLevel_.load() * meterScale_ / meterDivisor_;
  return v <= 0 ? 0u : static_cast<uint32_t>(v);
}

int32_t CAudDevBase::SetOption(uint8_t option) {
  option_.store(option);
  return 0;
}

int32_t CAudDevBase::SetDeviceGainDb(float) { return 0; }

float CAudDevBase::GetDeviceGainDb() { return 0.0f; }

int32_t CAudDevBase::SetDeviceLevel(uint32_t level) {
  float dB = decibelFloor_;
  // Levels at or below the minimum must not reach log10. On the default scale, level 32768 is
  // about half, or -6 dB.
  if (static_cast<int64_t>(level) > levelMin_ && levelMax_ != levelMin_) {
    const double ratio = (static_cast<double>(level) - levelMin_) / (levelMax_ - levelMin_);
    dB = std::max(decibelFloor_, static_cast<float>(20.0 * std::log10(ratio)));
  }
  return SetDeviceGainDb(dB);
}

uint32_t CAudDevBase::GetDeviceLevel() {
  const float dB = GetDeviceGainDb();
  // The negated comparison also sends a NaN gain to the minimum level.
  if (!(dB > decibelFloor_)) return static_cast<uint32_t>(std::max(levelMin_, 0));
  const double l = (levelMax_ - levelMin_) * std::pow(10.0, dB * 0.05) + levelMin_ + 0.5;
  return l <= 0 ? 0u : static_cast<uint32_t>(std::min(l, 4294967295.0));
}

int32_t CAudDevBase::SetSoftwareGain(float gain) {
  softwareGain_.store(gain);
  return 0;
}

float CAudDevBase::GetSoftwareGain() { return softwareGain_.load(); }

bool CAudDevBase::FeedMeter(const int16_t* samples, int32_t count, int16_t* maxima) {
  int32_t peak = 0;
  // Null samples leave the peak at 0, so the level just decays. Sample -32768 gives 32768, which
  // is capped only for the stored maximum.
  for (int32_t i = 0; samples != nullptr && i < count; ++i) peak = std::max(peak, std::abs(int32_t{samples[i]}));
  const float level = std::max(meterLevel_.load() * meterDecay_, static_cast<float>(peak));
  meterLevel_.store(level);
  int16_t& slot = periodMax_[periodIndex_];
  slot = static_cast<int16_t>(std::max<int32_t>(slot, std::min(static_cast<int32_t>(level), 32767)));
  // Both counters must wrap before the answer is true, so `maxima` is written on every 500th call
  // only.
  if (++meterBlocks_ < kBlocksPerMeterPeriod) return false;
  meterBlocks_ = 0;
  if (++periodIndex_ < kMeterPeriods) return false;
  periodIndex_ = 0;
  for (int32_t i = 0; i < kMeterPeriods; ++i) {
    maxima[i] = periodMax_[i];
    periodMax_[i] = 0;
  }
  return true;
}
