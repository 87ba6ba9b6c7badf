// CClarityFilter: the encoder's luma pre-filter. Every inner pixel of the
// luma plane goes through a tone table indexed by the weighted mean of its
// 3 x 3 neighbourhood and its own value (brightening dark and middle tones,
// raising local contrast, optionally along one of five brightening curves),
// then is pushed away from that mean by a gain that falls as the encoder's
// quantiser rises. The adaptive pass first lifts the pixel through a second
// table by a brightness-dependent share of the mean. Works in place on the
// first width x height bytes of an I420 frame; the chroma is not touched.
//
// Owned by the video encoder controller (one per controller) and used on
// its encode thread only; no lock. Calls answer 1 on success, 0 otherwise.
#pragma once

#include <cstdint>
#include <vector>

class CClarityFilter {
 public:
  CClarityFilter();
  ~CClarityFilter() = default;
  CClarityFilter(const CClarityFilter&) = delete;
  CClarityFilter& operator=(const CClarityFilter&) = delete;

  // Stores the frame size and clears level, gain and the enabled flag; the
  // tables stay as they are.
  void Reset(int width, int height);
  // Level 0..9 (larger values are stored as 9) and the average quantiser of
  // the previously encoded frame, which picks the sharpening gain.
  void SetParams(unsigned level, float qp);
  // Multiplier of the brightness estimate of the adaptive pass; outside
  // 0.2..1.5 (or NaN) it is 0.7.
  void SetBrightnessWeight(float weight);
  // Plain and adaptive passes over the luma plane: 1 when the plane was
  // filtered, 0 (plane untouched) for a null plane, an empty size or a
  // disabled filter.
  int Process(uint8_t* luma);
  int ProcessAdaptive(uint8_t* luma);

  // ---- State, for the encoder's statistics and for tests ----
  int width() const { return width_; }
  int height() const { return height_; }
  unsigned level() const { return level_; }
  unsigned builtLevel() const { return builtLevel_; }
  bool enabled() const { return enabled_ != 0; }
  float gain() const { return gain_; }
  uint8_t gain128() const { return gain128_; }
  float brightnessWeight() const { return brightnessWeight_; }
  uint8_t liftFactor() const { return liftFactor_; }
  // Entry [local mean][input value] and [centre value][subtrahend].
  uint8_t tone(int mean, int value) const { return tone_[mean][value]; }
  uint8_t lift(int centre, int subtrahend) const { return lift_[centre][subtrahend]; }

  // The fixed tables the tone table is built from: reciprocal R (256),
  // exponential X (555), log span S (256) and the brightening curves C0..C4.
  static const int16_t* ReciprocalTable();
  static const uint8_t* ExpTable();
  static const int16_t* LogSpanTable();
  static const uint8_t* Curve(int index);
  // The brightness factor f of the adaptive pass for a plane of this size.
  static float BrightnessFactor(const uint8_t* luma, int width, int height);

 private:
  void BuildToneTable(unsigned level);
  void BuildLiftTable();
  bool Ready(const uint8_t* luma);
  template <bool Adaptive>
  void FilterPlane(uint8_t* luma, float liftShare);

  int width_ = 0;
  int height_ = 0;
  unsigned builtLevel_ = 0;
  uint8_t enabled_ = 0;
  unsigned level_ = 0;
  float gain_ = 0;
  uint8_t gain128_ = 0;
  uint8_t tone_[256][256];
  uint8_t lift_[256][256];
  float liftStrength_ = 0.85f;
  float brightnessWeight_ = 0.7f;
  uint8_t liftFactor_ = 64;
  // The original values of the row being filtered (eight-pixel form).
  std::vector<uint8_t> line_;
};
