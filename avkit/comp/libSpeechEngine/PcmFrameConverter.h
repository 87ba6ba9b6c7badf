// Turns a stream of 16-bit PCM frames of any (rate, channels) into whole
// 20 ms frames of one target format: the frames go through a
// CPCMFormatConvert and a FIFO, so a resampler that hands out a little more
// or less per call still yields exact frames. A change of the source
// format starts the conversion afresh. Used on one thread by its owner.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CPCMFormatConvert;

class PcmFrameConverter {
 public:
  PcmFrameConverter();
  ~PcmFrameConverter();
  PcmFrameConverter(const PcmFrameConverter&) = delete;
  PcmFrameConverter& operator=(const PcmFrameConverter&) = delete;

  // The target format; a change drops what is queued.
  void SetTarget(int32_t rate, int32_t channels);
  // Converts `bytes` of PCM in (rate, channels) into the FIFO; a source
  // format without a conversion is dropped.
  void Push(const uint8_t* data, int32_t bytes, int32_t rate, int32_t channels);
  // Takes one whole target frame into `out` (capacity at least FrameBytes):
  // true, or false while less than a frame is queued.
  bool Pop(uint8_t* out);
  // Drops what is queued and the conversion's history.
  void Reset();

  int32_t TargetRate() const { return rate_; }
  int32_t TargetChannels() const { return channels_; }
  int32_t FrameBytes() const { return rate_ * channels_ / 25; }
  int32_t QueuedBytes() const { return fill_; }

 private:
  std::unique_ptr<CPCMFormatConvert> convert_;
  int32_t rate_ = 0;
  int32_t channels_ = 0;
  int32_t srcRate_ = 0;
  int32_t srcChannels_ = 0;
  std::vector<uint8_t> fifo_;
  int32_t fill_ = 0;
  std::vector<uint8_t> scratch_;
};
