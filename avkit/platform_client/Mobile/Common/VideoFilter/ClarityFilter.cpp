#include "avkit/platform_client/Mobile/Common/VideoFilter/ClarityFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr int kCurveCount = 5;
constexpr int kExpSize = 555;

// Falls from 485 to 0: the span of the logarithm by input value, in the
// fixed point the tone table's exponent uses.
constexpr int16_t kLogSpan[256] = {
    485, 485, 444, 415, 393, 375, 360, 334, 324, 306, 290, 277, 265, 255, 245, 236,
    228, 221, 214, 208, 201, 196, 190, 190, 188, 183, 180, 178, 173, 171, 169, 167,
    165, 163, 161, 159, 157, 155, 153, 152, 150, 148, 145, 143, 141, 140, 138, 138,
    137, 135, 134, 132, 131, 131, 129, 128, 126, 126, 125, 124, 122, 122, 121, 120,
    118, 117, 117, 116, 115, 113, 113, 112, 111, 111, 110, 109, 108, 108, 106, 105,
    105, 104, 103, 102, 102, 101, 100, 99, 99, 98, 97, 96, 96, 95, 94, 93,
    93, 92, 91, 90, 89, 89, 88, 87, 86, 85, 84, 84, 83, 82, 81, 81,
    80, 79, 79, 78, 77, 76, 75, 75, 74, 74, 73, 73, 72, 71, 70, 70,
    70, 69, 67, 67, 66, 65, 64, 64, 63, 62, 61, 61, 60, 59, 58, 57,
    56, 56, 55, 54, 54, 54, 53, 52, 52, 51, 50, 50, 49, 49, 48, 48,
    47, 47, 46, 45, 45, 44, 44, 43, 43, 42, 42, 41, 41, 40, 39, 39,
    39, 38, 38, 37, 37, 36, 35, 35, 35, 34, 34, 33, 33, 32, 32, 31,
    30, 30, 29, 29, 29, 28, 28, 27, 27, 26, 26, 25, 25, 24, 24, 23,
    23, 22, 22, 21, 20, 20, 19, 19, 18, 18, 18, 17, 17, 16, 16, 15,
    15, 14, 14, 13, 13, 13, 12, 12, 11, 10, 10, 9, 9, 8, 8, 7,
    7, 6, 6, 6, 5, 4, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0,
};

// The brightening curves at inputs 0, 16, 32, ..., 240 and 255.
constexpr int kCurveKnots = 17;
constexpr uint8_t kCurvePoints[kCurveCount][kCurveKnots] = {
    {0, 16, 33, 52, 71, 90, 109, 126, 142, 157, 171, 184, 197, 210, 225, 240, 255},
    {0, 16, 33, 53, 73, 93, 113, 131, 147, 161, 174, 186, 199, 211, 225, 240, 255},
    {0, 15, 33, 54, 76, 98, 119, 138, 153, 167, 179, 190, 200, 212, 224, 239, 255},
    {0, 15, 33, 55, 78, 102, 124, 143, 158, 171, 182, 192, 202, 212, 224, 239, 255},
    {0, 15, 33, 56, 81, 106, 130, 148, 163, 175, 185, 194, 203, 213, 224, 239, 255},
};

struct FixedTables {
  int16_t reciprocal[256];
  uint8_t exp[kExpSize];
  uint8_t curves[kCurveCount][256];

  FixedTables() {
    for (int j = 0; j < 256; ++j) {
      reciprocal[j] = static_cast<int16_t>(std::lround(65536.0 / (std::max(j, 1) + 16)));
    }
    for (int k = 0; k < kExpSize; ++k) {
      exp[k] = static_cast<uint8_t>(std::lround(std::exp(k / 100.0)));
    }
    for (int c = 0; c < kCurveCount; ++c) BuildCurve(kCurvePoints[c], curves[c]);
  }

  // A monotone cubic through the knots (Fritsch-Carlson slopes), so the
  // curve never overshoots between two points.
  static void BuildCurve(const uint8_t* points, uint8_t* out) {
    double xs[kCurveKnots];
    double ys[kCurveKnots];
    for (int i = 0; i < kCurveKnots; ++i) {
      xs[i] = i == kCurveKnots - 1 ? 255.0 : 16.0 * i;
      ys[i] = points[i];
    }
    double delta[kCurveKnots - 1];
    for (int i = 0; i + 1 < kCurveKnots; ++i) delta[i] = (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
    double slope[kCurveKnots];
    slope[0] = delta[0];
    slope[kCurveKnots - 1] = delta[kCurveKnots - 2];
    for (int i = 1; i + 1 < kCurveKnots; ++i) {
      slope[i] = delta[i - 1] * delta[i] <= 0 ? 0 : (delta[i - 1] + delta[i]) / 2;
    }
    for (int i = 0; i + 1 < kCurveKnots; ++i) {
      if (delta[i] == 0) {
        slope[i] = slope[i + 1] = 0;
        continue;
      }
      const double a = slope[i] / delta[i];
      const double b = slope[i + 1] / delta[i];
      const double r = a * a + b * b;
      if (r > 9) {
        const double t = 3 / std::sqrt(r);
        slope[i] = t * a * delta[i];
        slope[i + 1] = t * b * delta[i];
      }
    }
    int seg = 0;
    for (int x = 0; x < 256; ++x) {
      while (seg + 2 < kCurveKnots && x > xs[seg + 1]) ++seg;
      const double h = xs[seg + 1] - xs[seg];
      const double t = (x - xs[seg]) / h;
      const double t2 = t * t;
      const double t3 = t2 * t;
      const double y = (2 * t3 - 3 * t2 + 1) * ys[seg] + (t3 - 2 * t2 + t) * h * slope[seg] +
                       (-2 * t3 + 3 * t2) * ys[seg + 1] + (t3 - t2) * h * slope[seg + 1];
      out[x] = static_cast<uint8_t>(std::clamp(std::lround(y), 0L, 255L));
    }
  }
};

const FixedTables& Fixed() {
  static const FixedTables tables;
  return tables;
}

constexpr float kDefaultBrightnessWeight = 0.7f;
constexpr uint8_t kDefaultLiftFactor = 64;
constexpr unsigned kMaxLevel = 9;
constexpr int kNarrowestFiltered = 320;

inline int LocalMean(const uint8_t* up, const uint8_t* mid, const uint8_t* dn, int x) {
  return (up[x - 1] + 2 * up[x] + up[x + 1] + 2 * mid[x - 1] + 4 * mid[x] + 2 * mid[x + 1] +
          dn[x - 1] + 2 * dn[x] + dn[x + 1]) >>
         4;
}

}  // namespace

CClarityFilter::CClarityFilter() {
  BuildToneTable(0);
  BuildLiftTable();
}

const int16_t* CClarityFilter::ReciprocalTable() { return Fixed().reciprocal; }
const uint8_t* CClarityFilter::ExpTable() { return Fixed().exp; }
const int16_t* CClarityFilter::LogSpanTable() { return kLogSpan; }
const uint8_t* CClarityFilter::Curve(int index) {
  return index >= 0 && index < kCurveCount ? Fixed().curves[index] : nullptr;
}

void CClarityFilter::BuildToneTable(unsigned level) {
  const FixedTables& f = Fixed();
  const uint8_t* curve = level >= 1 && level <= kMaxLevel ? f.curves[level / 2] : nullptr;
  for (int m = 0; m < 256; ++m) {
    for (int v = 0; v < 256; ++v) {
      const int r = ((m + 24) * f.reciprocal[v]) >> 8;
      const int a = std::max(554 - ((r * kLogSpan[v]) >> 8), 0);
      const uint8_t t = f.exp[a];
      tone_[m][v] = curve ? curve[t] : t;
    }
  }
  builtLevel_ = level;
}

void CClarityFilter::BuildLiftTable() {
  if (!(liftStrength_ >= 0.2f && liftStrength_ <= 1.5f)) liftStrength_ = 0.7f;
  const float inverse = 1.0f / liftStrength_;
  for (int c = 0; c < 256; ++c) {
    for (int j = 0; j < 256; ++j) {
      // Past the pole (j / s > 255) the quotient turns negative, and at it
      // the division gives an infinity or NaN: all are clamped before the
      // conversion to an integer.
      const float q = static_cast<float>(c - j) * 255.0f / (255.0f - static_cast<float>(j) * inverse) +
                      0.5f;
      uint8_t out = 0;
      if (q >= 255.0f) {
        out = 255;
      } else if (q > 0.0f) {
        out = static_cast<uint8_t>(q);
      }
      lift_[c][j] = out;
    }
  }
}

void CClarityFilter::Reset(int width, int height) {
  width_ = width;
  height_ = height;
  level_ = 0;
  gain_ = 0;
  gain128_ = 0;
  enabled_ = 0;
  brightnessWeight_ = kDefaultBrightnessWeight;
  liftFactor_ = kDefaultLiftFactor;
}

void CClarityFilter::SetParams(unsigned level, float qp) {
  level_ = std::min(level, kMaxLevel);
  double k = 0;
  if (level == 0) {
    k = 1.0;
  } else if (level <= 9) {
    k = 1.1 - level / 10.0;
  } else if (level <= 18) {
    k = 1.1 + level / 10.0;
  }
  struct Band {
    float below;
    double gain;
    double gain128;
  };
  static constexpr Band kBands[] = {{18, 0.375, 48}, {22, 0.3125, 40}, {26, 0.25, 32},
                                    {30, 0.1875, 24}, {34, 0.125, 16},  {38, 0.0625, 8},
                                    {45, 0, 0}};
  gain_ = 0;
  gain128_ = 0;
  enabled_ = 0;
  for (const Band& band : kBands) {
    if (qp < band.below) {
      gain_ = static_cast<float>(band.gain * k);
      gain128_ = static_cast<uint8_t>(static_cast<int>(band.gain128 * k + 0.5));
      enabled_ = 1;
      break;
    }
  }
  if (width_ <= kNarrowestFiltered) {
    gain_ = 0;
    gain128_ = 0;
    enabled_ = 0;
  }
}

void CClarityFilter::SetBrightnessWeight(float weight) {
  brightnessWeight_ = weight >= 0.2f && weight <= 1.5f ? weight : kDefaultBrightnessWeight;
}

float CClarityFilter::BrightnessFactor(const uint8_t* luma, int width, int height) {
  const int b = height / 9;
  const int d = width / 9;
  int sum = 0;
  if (b > 0 && d > 0) {
    for (int k = 1; k <= 8; ++k) {
      for (int n = 1; n <= 8; ++n) sum += luma[static_cast<size_t>(k * b) * width + n * d];
    }
  }
  const float mean = static_cast<float>(sum) / 16320.0f;
  if (mean < 0.4f) return 0.6f * mean;
  if (mean <= 0.8f) return 1.15f * mean - 0.22f;
  return 0.7f;
}

bool CClarityFilter::Ready(const uint8_t* luma) {
  if (!luma || width_ <= 0 || height_ <= 0 || !enabled_) return false;
  if (builtLevel_ != level_) BuildToneTable(level_);
  return true;
}

int CClarityFilter::Process(uint8_t* luma) {
  if (!Ready(luma)) return 0;
  FilterPlane<false>(luma, 0);
  return 1;
}

int CClarityFilter::ProcessAdaptive(uint8_t* luma) {
  if (!Ready(luma)) return 0;
  const float share = std::min(BrightnessFactor(luma, width_, height_) * brightnessWeight_, 0.9f);
  FilterPlane<true>(luma, share);
  return 1;
}

template <bool Adaptive>
void CClarityFilter::FilterPlane(uint8_t* luma, float liftShare) {
  const int w = width_;
  const int h = height_;
  if (w < 3 || h < 3) return;
  const size_t stride = static_cast<size_t>(w);
  if (w % 8 == 0) {
    // Eight-pixel form: the row's own neighbours are its original values,
    // the sharpening and lift factors are in 1/128 steps.
    if (Adaptive) liftFactor_ = static_cast<uint8_t>(liftShare * 128.0f);
    const int lf = liftFactor_;
    const int g = gain128_;
    const bool sharpen = gain_ != 0;
    line_.resize(stride);
    for (int y = 1; y < h - 1; ++y) {
      uint8_t* row = luma + y * stride;
      const uint8_t* up = row - stride;
      const uint8_t* dn = row + stride;
      std::memcpy(line_.data(), row, stride);
      const uint8_t* mid = line_.data();
      for (int x = 1; x < w - 1; ++x) {
        const int m = LocalMean(up, mid, dn, x);
        const int v = mid[x];
        int k;
        if (Adaptive) {
          const int j = std::min((m * lf) >> 7, v);
          k = tone_[m][lift_[v][j]];
        } else {
          k = tone_[m][v];
        }
        if (sharpen) {
          const int t = k * (128 + g) - m * g;
          k = t <= 0 ? 0 : std::min(t >> 7, 255);
        }
        row[x] = static_cast<uint8_t>(k);
      }
    }
    return;
  }
  // Scalar floating form, pixel by pixel in place: the left neighbour is
  // already filtered.
  const float e = gain_;
  for (int y = 1; y < h - 1; ++y) {
    uint8_t* row = luma + y * stride;
    const uint8_t* up = row - stride;
    const uint8_t* dn = row + stride;
    for (int x = 1; x < w - 1; ++x) {
      const int m = LocalMean(up, row, dn, x);
      const int v = row[x];
      int k;
      if (Adaptive) {
        const int j = std::min(static_cast<int>(liftShare * static_cast<float>(m) + 0.5f), v);
        k = tone_[m][lift_[v][j]];
      } else {
        k = tone_[m][v];
      }
      if (e != 0) {
        const float t = static_cast<float>(k) * (1.0f + e) - e * static_cast<float>(m);
        k = t <= 0.0f ? 0 : (t >= 255.0f ? 255 : static_cast<int>(t));
      }
      row[x] = static_cast<uint8_t>(k);
    }
  }
}
