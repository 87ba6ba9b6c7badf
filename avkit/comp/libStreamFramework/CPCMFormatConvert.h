// Converts a stream of 16-bit PCM from one sample rate and channel count to
// another, chunk by chunk, keeping the resampler's history and the output
// it could not deliver yet between chunks. SetFormat picks one of five
// convert routines (copy, resample, channels, channels then resample,
// resample then channels), so each chunk costs one indirect call. Used by
// the data observer's taps and the network-stream converter slots; no lock:
// each owner keeps its converters under its own lock or on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CPCMFormatConvertResampler;
struct tagChannelRoutines;

inline constexpr uint32_t kPCMConvertGuardValid = 0x12345678u;
inline constexpr uint32_t kPCMConvertGuardDead = 0xdeadbeefu;

class CPCMFormatConvert {
 public:
  // The scratch size of the converters of the slots and the taps.
  static constexpr int32_t kDefaultScratchBytes = 153600;

  explicit CPCMFormatConvert(int32_t scratchBytes = kDefaultScratchBytes);
  ~CPCMFormatConvert();
  CPCMFormatConvert(const CPCMFormatConvert&) = delete;
  CPCMFormatConvert& operator=(const CPCMFormatConvert&) = delete;

  // Configures the conversion; the same four values again change nothing,
  // others drop the resampler's history and the scratch.
  void SetFormat(int32_t srcRate, int32_t srcChannels, int32_t dstRate, int32_t dstChannels);
  // Converts one chunk: the output bytes written, or -1 (nothing written)
  // when the channel change has no routine.
  int32_t Convert(const uint8_t* in, int32_t inBytes, uint8_t* out, int32_t outCapacity) {
    return convert_(this, in, inBytes, out, outCapacity);
  }
  // With resampling, passes 20 ms of source silence through into a
  // throw-away buffer; otherwise nothing.
  void Flush();
  // Marks the channel stage dead, clears the flags and frees the resampler
  // and the scratch; every Convert afterwards gives -1. The destructor does
  // it too.
  void Destroy();

  int32_t SrcRate() const { return srcRate_; }
  int32_t SrcChannels() const { return srcChannels_; }
  int32_t DstRate() const { return dstRate_; }
  int32_t DstChannels() const { return dstChannels_; }
  bool Resampling() const { return resampling_; }
  bool ChannelsFirst() const { return channelsFirst_; }
  bool ChannelsAfter() const { return channelsAfter_; }
  int32_t MiddleChannels() const { return middleChannels_; }
  uint32_t ChannelGuard() const { return channelGuard_; }
  int32_t ScratchFill() const { return fill_; }

 private:
  using ConvertRoutine = int32_t (*)(CPCMFormatConvert*, const uint8_t*, int32_t, uint8_t*, int32_t);
  static int32_t CopyRoutine(CPCMFormatConvert*, const uint8_t*, int32_t, uint8_t*, int32_t);
  static int32_t ResampleRoutine(CPCMFormatConvert*, const uint8_t*, int32_t, uint8_t*, int32_t);
  static int32_t ChannelsRoutine(CPCMFormatConvert*, const uint8_t*, int32_t, uint8_t*, int32_t);
  static int32_t ChannelsThenResampleRoutine(CPCMFormatConvert*, const uint8_t*, int32_t, uint8_t*,
                                             int32_t);
  static int32_t ResampleThenChannelsRoutine(CPCMFormatConvert*, const uint8_t*, int32_t, uint8_t*,
                                             int32_t);
  static int32_t NoStageRoutine(CPCMFormatConvert*, const uint8_t*, int32_t, uint8_t*, int32_t);

  int32_t srcRate_ = 0;
  int32_t srcChannels_ = 0;
  int32_t dstRate_ = 0;
  int32_t dstChannels_ = 0;
  std::vector<uint8_t> scratch_;
  int32_t capacity_ = 0;
  int32_t fill_ = 0;
  int32_t middleChannels_ = 0;
  bool resampling_ = false;
  bool channelsFirst_ = false;
  bool channelsAfter_ = false;
  std::unique_ptr<CPCMFormatConvertResampler> resampler_;
  // The channel stage (16-bit samples in and out, srcChannels_ to
  // dstChannels_).
  uint32_t channelGuard_ = 0;
  const tagChannelRoutines* routines_ = nullptr;
  ConvertRoutine convert_ = &CPCMFormatConvert::CopyRoutine;
};
