// A sampling-rate converter for 16-bit interleaved PCM: a polyphase
// windowed-sinc filter for the rational ratio of its two rates. It keeps
// the filter's history and its phase from one call to the next, so a
// stream converted in chunks of any size gives the same samples as the
// whole stream converted at once. The output lags the input by half the
// filter (DelayFrames). All memory is taken by Init; Process does not
// allocate. One owner, one thread.
//
// The input is taken a block at a time into one float plane per channel
// behind that channel's history, and each output is the dot product of a
// phase's taps, stored newest last and padded to a multiple of eight,
// with the contiguous samples they weigh: an eight-lane vector of running
// sums (the compiler's vector extension), added up in a fixed order, and
// rounded half away from zero into 16 bits, clipped. The loop is built
// twice, for the baseline and for eight-float registers without fused
// multiply-add, chosen at Init; both give the same samples.
#pragma once

#include <cstdint>
#include <vector>

namespace rate_converter_detail {
struct OutputPass;
struct OutputState;
using FilterPass = void (*)(const OutputPass&, OutputState*);
}  // namespace rate_converter_detail

class CKavoRateConverter {
 public:
  // Highest rate accepted, and the finest ratio (output rate over the rates'
  // greatest common divisor) a filter is built for.
  static constexpr int32_t kMaxRate = 192000;
  static constexpr int32_t kMaxPhases = 1024;
  static constexpr int32_t kMaxChannels = 8;
  // Input frames converted to float at a time.
  static constexpr int32_t kBlockFrames = 256;

  CKavoRateConverter() = default;

  // Builds the filter for the rate pair and clears the history; 0, or -1
  // for a channel count or rate out of range (the converter is then not
  // ready).
  int32_t Init(int32_t channels, int32_t inRate, int32_t outRate);
  // Clears the history and the phase; the filter stays.
  void Reset();
  bool IsReady() const { return ready_; }

  // Converts up to `frames` input frames into at most `outCapacity` output
  // frames. The frames written, or -1 when not ready; *consumed (when
  // given) receives the input frames taken, which is `frames` unless the
  // output was full first.
  int32_t Process(const int16_t* in, int32_t frames, int16_t* out, int32_t outCapacity,
                  int32_t* consumed = nullptr);

  // Output frames that `frames` more input frames give from the present
  // state, and the input frames needed for `outFrames` more output frames.
  int32_t OutputFramesFor(int32_t frames) const;
  int32_t InputFramesFor(int32_t outFrames) const;
  // The filter's delay in input frames.
  int32_t DelayFrames() const { return taps_ / 2; }
  // Taps per phase as computed (DelayFrames is half of it) and as stored.
  int32_t Taps() const { return taps_; }
  int32_t PaddedTaps() const { return padded_; }

  int32_t Channels() const { return channels_; }
  int32_t InRate() const { return inRate_; }
  int32_t OutRate() const { return outRate_; }

 private:
  // The outputs of one input block: built for eight-float registers when
  // the processor has them, else for the baseline (the same bits).
  rate_converter_detail::FilterPass filter_ = nullptr;

  bool ready_ = false;
  int32_t channels_ = 1;
  int32_t inRate_ = 0;
  int32_t outRate_ = 0;
  int32_t up_ = 1;    // L: output rate / gcd
  int32_t down_ = 1;  // M: input rate / gcd
  int32_t taps_ = 1;    // per phase
  int32_t padded_ = 8;  // taps_ rounded up to a multiple of eight
  // Phase-major, oldest sample first: coeffs_[p * padded_ + k] weighs the
  // input padded_ - 1 - k frames before the newest for phase p; the
  // padding weighs nothing.
  std::vector<float> coeffs_;
  // Per channel a plane of padded_ - 1 history frames followed by room
  // for kBlockFrames input frames.
  std::vector<float> work_;
  int32_t plane_ = 0;  // floats per channel plane
  // The next output's position in 1/L input frames from the next input.
  int64_t position_ = 0;
};
