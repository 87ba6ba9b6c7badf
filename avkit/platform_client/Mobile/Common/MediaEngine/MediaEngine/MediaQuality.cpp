/*
 * Turns quantisers, picture sizes, stalls and loss figures into packed score pairs through fixed
 * curves, and scores how regular frame times are. On the video path FrameQuantiser recovers a
 * slice quantiser from a stream, VideoQualityFromQp makes a pair from a quantiser,
 * StallAdjustedQuality lowers a pair and the two averaging functions condense many into one. These
 * functions share no state; FrameQuantiser changes the reader passed to it. CVideoFluencyMeter
 * does keep state: AddFrameTime collects intervals, Evaluate scores them and Reset starts the next
 * batch.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaQuality.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264HeaderReader.h"

namespace mediaquality_detail {

// Indexed directly by the H.265 quantiser, so it needs one entry for each value from 0 to 51, the
// range HevcToH264Qp checks before reading.
constexpr int kHevcToH264[52] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                 14, 15, 17, 18, 19, 19, 20, 21, 22, 22, 24, 24, 26,
                                 27, 28, 29, 30, 31, 32, 33, 34, 35, 35, 36, 37, 38,
                                 38, 39, 40, 41, 41, 42, 43, 44, 45, 47, 48, 49, 49};

template <typename T>
T clampTo(T value, T low, T high) {
  return value < low ? low : (value > high ? high : value);
}

// The cast drops the fraction before the clamp, so 38.9 becomes 38. The floor of 5 keeps a
// computed score distinct from 0, which means no value.
int clampScore(double value) { return clampTo(static_cast<int>(value), 5, 50); }

// The size class factor of a picture.
double sizeFactor(int width, int height) {
  struct Bound {
    int width;
    int height;
    double factor;
  };
  // Must stay in ascending order, since the first box that holds both sides wins: 640x360 is too
  // wide for 480x360 and takes the 640x480 factor, 10.
  static constexpr Bound kBounds[] = {{160, 120, 6},  {192, 144, 6.5}, {256, 192, 7},
                                      {320, 240, 8},  {480, 360, 9},   {640, 480, 10},
                                      {960, 540, 11}, {1280, 720, 11.5}};
  for (const Bound& bound : kBounds) {
    if (width <= bound.width && height <= bound.height) return bound.factor;
  }
  return 10;
}

// The fluency polynomial.
double fluencyCurve(double x) {
  return 0.5008 * x - 0.0196 * x * x + 0.0002993 * x * x * x + 0.07667;
}

}  // namespace mediaquality_detail

int HevcToH264Qp(int qp) {
  return qp >= 0 && qp <= 51 ? mediaquality_detail::kHevcToH264[qp] : qp;
}

uint32_t VideoQualityFromQp(int codecType, int /*frameType*/, int averageQp, int frameLength,
                            int /*frameRate*/, int width, int height) {
  using mediaquality_detail::clampScore;
  if (averageQp < 1 || averageQp > 51 || frameLength < 10) return 0;
  int qp = codecType == kQualityCodecHevc ? HevcToH264Qp(averageQp) : averageQp;
  // Worked case, H.264 quantiser 28 at 640x480: g is 39.6, and its whole part 39 times factor 10
  // times 0.1 gives a first score of 39; p is 30 and s about -1.3, so the second score is 38.
  const double q = mediaquality_detail::clampTo(qp, 10, 50);
  const double g = 44.5 + 0.7 * q - 0.0312 * q * q;
  const double e = mediaquality_detail::sizeFactor(width, height);
  const int first = clampScore(std::trunc(g) * e * 0.1);
  // The integer division comes before the cast, so 1280x720 gives 92 and still takes the cubic
  // branch. The 64-bit product keeps large sizes from overflowing.
  const double p = static_cast<double>(static_cast<int64_t>(width) * height / 10000);
  double s = 0;
  if (p <= 92.16) {
    s = 2.0043 * p - 0.0393 * p * p + 0.00023595 * p * p * p - 32.4049;
  } else {
    s = 0.0197 * p + 1.5157;
  }
  const int second = clampScore(g + s);
  return MakeQualityPair(static_cast<uint32_t>(first), static_cast<uint32_t>(second));
}

uint32_t StallAdjustedQuality(uint32_t pair, uint32_t intervalMs) {
  if (pair == 0) return 0;
  const uint32_t x = std::max<uint32_t>(intervalMs, 50);
  const uint32_t d = x / 600;
  const int highThreshold = static_cast<int>(std::min<uint32_t>(10 * d, 25));
  const int lowThreshold = static_cast<int>(std::min<uint32_t>(d / 2, 20));
  uint32_t scores[2] = {QualityFirst(pair), QualitySecond(pair)};
  for (uint32_t& v : scores) {
    const bool high = v > 35;
    const double factor = high ? 0.5 : 0.44;
    const int threshold = high ? highThreshold : lowThreshold;
    // k is the number of tenths of the score that survive, 10 at 50 ms. At 600 ms a score of 40
    // has k = 5 and threshold 10, so 20 - 10 leaves 10; a score of 30 uses the low factor, with k
    // = 6 and threshold 0, and leaves 18.
    const int k = mediaquality_detail::clampTo(
        static_cast<int>((1.89 - std::log10(static_cast<double>(x)) * factor) * 10), 1, 10);
    const double m = v * k * 0.1;
    v = m > threshold ? static_cast<uint32_t>(mediaquality_detail::clampScore(m - threshold)) : 5;
  }
  return MakeQualityPair(scores[0], scores[1]);
}

uint32_t LowHalfQualityAverage(const uint32_t* pairs, size_t count) {
  // Has to come before the count check, so that a short batch of zeros still reads as no value; an
  // empty batch gets 5 and 5.
  if (count > 0 && pairs &&
      std::all_of(pairs, pairs + count, [](uint32_t pair) { return pair == 0; })) {
    return 0;
  }
  if (count < 24 || !pairs) return MakeQualityPair(5, 5);
  std::vector<uint32_t> values(count);
  uint32_t result[2] = {0, 0};
  for (int score = 0; score < 2; ++score) {
    for (size_t i = 0; i < count; ++i) {
      values[i] = score == 0 ? QualityFirst(pairs[i]) : QualitySecond(pairs[i]);
    }
    // Each score is sorted by itself, so the two lower halves may come from different samples.
    std::sort(values.begin(), values.end());
    uint64_t sum = 0;
    for (size_t i = 0; i < count / 2; ++i) {
      uint32_t v = values[i];
      if (v > 50) v = 50;
      if (v >= 1 && v <= 4) v = 5;
      sum += v;
    }
    result[score] = static_cast<uint32_t>(
        mediaquality_detail::clampTo<uint64_t>(sum * 2 / count, 5, 50));
  }
  return MakeQualityPair(result[0], result[1]);
}

uint32_t WeightedQualityAverage(size_t count, const int32_t* weights, const uint32_t* pairs,
                                bool* hasWeight) {
  int64_t weightSum = 0;
  int64_t firstSum = 0;
  int64_t secondSum = 0;
  // A null array skips the loop, which leaves the weight sum at 0 and so returns 0 with *hasWeight
  // false.
  for (size_t i = 0; weights && pairs && i < count; ++i) {
    weightSum += weights[i];
    firstSum += static_cast<int64_t>(weights[i]) * QualityFirst(pairs[i]);
    secondSum += static_cast<int64_t>(weights[i]) * QualitySecond(pairs[i]);
  }
  if (hasWeight) *hasWeight = weightSum > 0;
  if (weightSum == 0) return 0;
  const int64_t a = std::clamp<int64_t>(firstSum / weightSum, 0, 45);
  const int64_t b = std::clamp<int64_t>(secondSum / weightSum, 0, 45);
  return MakeQualityPair(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
}

uint32_t AudioQualityEstimate(int sampleRate, int bitrate, int lossValue, int secondValue) {
  // Both impairments saturate at 20, where the factor 3 reaches the cap of 60, and negative input
  // counts as 0. With both at 0, r is about 4.33 and the first score 43.
  const double l = std::min(3.0 * std::max(lossValue, 0), 60.0);
  const double j = std::min(3.0 * std::max(secondValue, 0), 60.0);
  double r = (431.9825 + 21.3218 * std::sqrt(l) - 92.9072 * l + 53.1527 * std::pow(l, 1.5) -
              14.4042 * l * l + 1.847 * std::pow(l, 2.5) - 0.0899 * l * l * l -
              0.5 * (250.1736 * std::log10(j + 8.0048) - 228.0361)) /
             100;
  r = std::clamp(r, 0.0, 4.5);
  const uint32_t first = static_cast<uint32_t>(std::trunc(r * 10));
  const double b = static_cast<double>(bitrate / 1000);
  // Carries the impairment into the bitrate curves, as about 1 when r is 4.33. At 16000 Hz, 24000
  // bit/s and no impairment c is about 4.17, so the second score is 41. Where no curve applies, c
  // stays r and both scores are equal.
  const double m = r >= 4.34 ? 1.0 : r / 4.33;
  double c = r;
  if ((sampleRate == 8000 || sampleRate == 12000) && bitrate >= 1000) {
    c = m * (1.2479 - 0.3306 + 0.3322 * b - 0.0144 * b * b + 0.00027059 * b * b * b -
             0.0000018545 * b * b * b * b);
  } else if (sampleRate == 16000 && bitrate >= 1000) {
    c = m * (3.0029 + 0.069 * b - 0.000848 * b * b);
  }
  // The curves turn negative at high bitrates, such as 128000 bit/s at 16000 Hz, and converting a
  // negative double to unsigned is undefined, hence the test first.
  const uint32_t second = c < 0 ? 0 : static_cast<uint32_t>(std::trunc(std::min(c, 4.5) * 10));
  return MakeQualityPair(first, second);
}

int FrameQuantiser(const uint8_t* frame, size_t length, H264HeaderReader* reader) {
  if (!frame || !reader) return -1;
  // Start of each unit: the byte after a 00 00 01 start code.
  bool found = false;
  size_t unitStart = 0;
  // A unit's end is known only when the next start code or the end of the frame is reached, so
  // each unit is read one step late. Stream order matters: parameter sets must reach the reader
  // before the slices that depend on them.
  auto readUnit = [&](size_t end) {
    if (reader->Unescape(frame + unitStart, end - unitStart) != 0) return false;
    const size_t bits = reader->payloadBits();
    switch (reader->nalUnitType()) {
      case 1: case 2: case 5:
        reader->ParseSliceHeader(bits);
        break;
      case 7:
        reader->ParseSps(bits);
        break;
      case 8:
        reader->ParsePps(bits);
        break;
      default:
        break;
    }
    return true;
  };
  // Adding to i rather than subtracting from length avoids unsigned underflow for frames shorter
  // than three bytes.
  for (size_t i = 0; i + 2 < length; ++i) {
    if (frame[i] != 0 || frame[i + 1] != 0 || frame[i + 2] != 1) continue;
    if (found && !readUnit(i)) return -1;
    found = true;
    unitStart = i + 3;
    i += 2;
  }
  if (!found) return -1;
  if (!readUnit(length)) return -1;
  return reader->lastSliceQp();
}

// Keeps hasPrevious_ and previous_, so the first frame after a Reset still yields an interval from
// the last frame before it. The all-time maximum and the result totals also survive.
void CVideoFluencyMeter::Reset() {
  intervals_.clear();
  largestInterval_ = 0;
  longIntervals_ = 0;
  spread_ = 0;
  lastResult_ = -1;
}

void CVideoFluencyMeter::AddFrameTime(uint32_t t) {
  if (hasPrevious_) {
    // The signed difference survives the clock's wrap: from 0xFFFFFFF0 to 0x10 it is 32. The
    // absolute value is taken in 64 bits because that of the lowest 32-bit integer would not fit.
    const int32_t difference = static_cast<int32_t>(t - previous_);
    intervals_.push_back(static_cast<uint32_t>(std::abs(static_cast<int64_t>(difference))));
  }
  hasPrevious_ = true;
  previous_ = t;
}

// Besides the spread, this updates the largest interval and adds the long intervals of the whole
// batch to their count, so a second run without a Reset counts them again.
void CVideoFluencyMeter::computeSpread() {
  const size_t n = intervals_.size();
  if (n < 2) {
    spread_ = 0;
    return;
  }
  uint64_t sum = 0;
  for (uint32_t interval : intervals_) sum += interval;
  const int64_t mean = static_cast<int64_t>(sum / n);
  double squares = 0;
  for (uint32_t interval : intervals_) {
    // Zero intervals add nothing to the squares but still count in n and in the mean.
    if (interval == 0) continue;
    largestInterval_ = std::max(largestInterval_, interval);
    if (interval > 500) ++longIntervals_;
    const double deviation = static_cast<double>(static_cast<int64_t>(interval) - mean);
    squares += deviation * deviation;
  }
  spread_ = static_cast<int32_t>(std::sqrt(squares / static_cast<double>(n - 1)) * 10);
  allTimeLargest_ = std::max(allTimeLargest_, largestInterval_);
}

int32_t CVideoFluencyMeter::Evaluate() {
  computeSpread();
  const size_t n = intervals_.size();
  uint64_t sum = 0;
  for (uint32_t interval : intervals_) sum += interval;
  const int64_t b = n ? static_cast<int64_t>(sum / n) : 0;
  meanInterval_ = static_cast<int32_t>(b);
  // Returns before the bookkeeping, so such a batch changes neither lastResult_ nor the totals; it
  // also prevents a division by a zero mean.
  if (spread_ == 0 || b == 0) return 0;
  const double r = 1000.0 / static_cast<double>(b);
  double g = std::clamp(mediaquality_detail::fluencyCurve(r), 0.0, 5.0);
  if (g < 0.0001) g = 0;
  // d is 100 less the spread relative to the mean. With 25 intervals, mean 50 ms and spread_ 500:
  // 500 / 5 / 50 = 2, so d = 98; r = 20 gives g = 4.647 and h = 455, and y = 19.6 gives a fluency
  // of 461. A negative d scores 0 but is still counted.
  const int64_t d =
      100 - static_cast<int64_t>(std::trunc(spread_ / std::sqrt(static_cast<double>(n)))) / b;
  int32_t result = 0;
  if (d >= 0) {
    const int64_t h = static_cast<int64_t>(std::trunc(static_cast<double>(d) * g));
    const double y = static_cast<double>(d) * std::min(std::max(r, 0.01), 25.0) / 100;
    const double f = std::min(mediaquality_detail::fluencyCurve(y), 5.0);
    const int64_t fluency = f < 0.001 ? 0 : static_cast<int64_t>(std::trunc(f * 100));
    result = static_cast<int32_t>((h & 0xFFFF) | ((fluency & 0xFFFF) << 16));
  }
  lastResult_ = result;
  resultSum_ += result;
  ++resultCount_;
  return result;
}
