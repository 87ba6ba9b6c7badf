// CPictureMotionMeter: how much a picture moves, measured the way an H.264
// encoder's lookahead does. It keeps a half-resolution copy of the previous
// luma picture (each sample the rounded mean of a 2 x 2 block, the height
// rounded up to a multiple of 8, a 32-sample border on every side), runs a
// diamond motion search of every inner 8 x 8 block of the current picture
// against it, and reports the block costs summed (Measure) and the mean
// motion-vector length per half-resolution sample (MotionValue).
//
// One per encoder, used on its encode thread; no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CPictureMotionMeter {
 public:
  static constexpr int kBorder = 32;
  static constexpr uint32_t kMaxCost = 1u << 28;
  static constexpr int kMvCostRange = 16384;

  // A meter for W x H input pictures; null when the planes cannot be made.
  static std::unique_ptr<CPictureMotionMeter> Create(int32_t width, int32_t height);

  // Measures one luma plane of `width` x `height` samples (row stride
  // `width`); a new size rebuilds the meter first, so that frame counts as
  // a first frame. Answers the total cost.
  uint32_t Measure(const uint8_t* luma, int32_t width, int32_t height);
  // The motion sum of the last frame over the half-resolution area; 0 when
  // the grid has no blocks.
  float MotionValue() const;

  int32_t HalfWidth() const { return m_nHalfWidth; }
  int32_t HalfHeight() const { return m_nHalfHeight; }
  int32_t Columns() const { return m_nCols; }
  int32_t Rows() const { return m_nRows; }
  // The stored vector of block (c, r) in quarter samples.
  int16_t VectorX(int c, int r) const;
  int16_t VectorY(int c, int r) const;
  // The motion-vector cost of a component difference in quarter samples.
  static uint16_t MvCost(int d);

 private:
  CPictureMotionMeter() = default;
  bool Build(int32_t width, int32_t height);
  void DownScale(const uint8_t* luma);
  void Pad();
  uint32_t IntraCost(int c, int r) const;
  uint32_t Search(int c, int r);
  uint32_t Sad(int c, int r, int mx, int my) const;
  const uint8_t* At(const std::vector<uint8_t>& plane, int x, int y) const {
    return plane.data() + static_cast<size_t>(y + kBorder) * m_nStride + (x + kBorder);
  }
  int32_t& Field(int c, int r) { return m_field[static_cast<size_t>(r) * m_nCols + c]; }

  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_nHalfWidth = 0;
  int32_t m_nHalfHeight = 0;
  int32_t m_nStride = 0;
  int32_t m_nCols = 0;
  int32_t m_nRows = 0;
  bool m_bFirst = true;
  std::vector<uint8_t> m_cur;
  std::vector<uint8_t> m_prev;
  std::vector<int32_t> m_field;
  double m_dMotionSum = 0.0;
  uint32_t m_uTotalCost = 0;
};
