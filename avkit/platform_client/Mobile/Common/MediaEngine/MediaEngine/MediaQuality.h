// Media quality estimates: pure functions that turn encoder and network
// figures into scores on a 0.5 to 5 scale, and the fluency meter.
//
// Quality pair: one 32-bit word with the first score in bits 0-7 and the
// second in bits 8-15, each in tenths of a point (5 to 50); 0 means no
// value. The encoder sends a pair in every frame's first packet; the
// receive side recomputes it from the stream, degrades it by playback
// stalls and averages it; the engine's statistics use the audio pair and
// the fluency meter. Only the fluency meter keeps state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class H264HeaderReader;

// Codec type of H.265 streams, whose quantisers map onto H.264's scale.
constexpr int kQualityCodecHevc = 6;

inline uint32_t MakeQualityPair(uint32_t first, uint32_t second) {
  return (first & 0xFF) | ((second & 0xFF) << 8);
}
inline uint32_t QualityFirst(uint32_t pair) { return pair & 0xFF; }
inline uint32_t QualitySecond(uint32_t pair) { return (pair >> 8) & 0xFF; }

// The H.264 quantiser matching an H.265 one (0 to 51; others unchanged).
int HevcToH264Qp(int qp);

// The pair of a frame from its average quantiser (1 to 51) and picture
// size; 0 for another quantiser or a frame under 10 bytes. Frame type and
// frame rate are accepted as the encoder hands them and not used.
uint32_t VideoQualityFromQp(int codecType, int frameType, int averageQp, int frameLength,
                            int frameRate, int width, int height);

// The pair degraded by the time since the previous decoded frame (an
// interval under 50 ms counts as 50); 0 stays 0.
uint32_t StallAdjustedQuality(uint32_t pair, uint32_t intervalMs);

// The mean of the lower half of the samples, per score: 0 when every one
// is 0, 5 | 5 << 8 with fewer than 24 samples.
uint32_t LowHalfQualityAverage(const uint32_t* pairs, size_t count);

// The weighted mean of each score, each at most 45; *hasWeight (when not
// null) tells whether the weights summed to more than 0.
uint32_t WeightedQualityAverage(size_t count, const int32_t* weights, const uint32_t* pairs,
                                bool* hasWeight);

// The audio pair from the sample rate, the bitrate (bit/s), the loss value
// and the second impairment value.
uint32_t AudioQualityEstimate(int sampleRate, int bitrate, int lossValue, int secondValue);

// The last slice quantiser of an H.264 Annex-B frame, read through
// `reader` (whose parameter sets carry over from frame to frame); -1 for a
// frame without NAL units or a unit that cannot be read.
int FrameQuantiser(const uint8_t* frame, size_t length, H264HeaderReader* reader);

// Times frames at one point of the pipeline and scores their regularity.
// Evaluate's word: the smoothness score in bits 0-15 and the frame-rate
// score (hundredths) in bits 16-31.
class CVideoFluencyMeter {
 public:
  // Clears the intervals, the largest interval, the long-interval count
  // and the spread; the last result becomes -1.
  void Reset();
  // The first call remembers t; each later one adds |t - previous| (ms,
  // on the wrapping 32-bit clock).
  void AddFrameTime(uint32_t t);
  int32_t Evaluate();

  // Standard deviation of the intervals x 10, as of the last Evaluate.
  int32_t spread() const { return spread_; }
  // Mean interval (ms), as of the last Evaluate.
  int32_t meanInterval() const { return meanInterval_; }
  uint32_t largestInterval() const { return largestInterval_; }
  uint32_t longIntervals() const { return longIntervals_; }
  uint32_t allTimeLargestInterval() const { return allTimeLargest_; }
  int32_t lastResult() const { return lastResult_; }
  int64_t resultSum() const { return resultSum_; }
  uint32_t resultCount() const { return resultCount_; }
  size_t intervalCount() const { return intervals_.size(); }

 private:
  void computeSpread();

  bool hasPrevious_ = false;
  uint32_t previous_ = 0;
  std::vector<uint32_t> intervals_;
  uint32_t largestInterval_ = 0;
  uint32_t longIntervals_ = 0;
  int32_t spread_ = 0;
  int32_t meanInterval_ = 0;
  int32_t lastResult_ = -1;
  uint32_t allTimeLargest_ = 0;
  int64_t resultSum_ = 0;
  uint32_t resultCount_ = 0;
};
