// CSkinBeautyFilter: smooths skin in camera frames before preview and
// encoding, in place on the luma plane of an NV12 or I420 frame. Frames
// lower than 640 rows are smoothed only where a chroma test (with luma
// limits) finds skin; frames of 640 rows or more, and 1280 x 720, are
// smoothed over the whole plane. The smoothing is an edge-preserving
// recursive filter run both ways along rows and then along columns; the
// level (0..9) picks its width and, from 6 on, a much wider skin test.
// The chroma is never changed. Messages go to standard output.
//
// Owned by the camera device, used on its capture thread one frame at a
// time; no lock. The skin-test set in use is process-wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class CSkinBeautyFilter {
 public:
  static constexpr int kFormatNV12 = 1;
  static constexpr int kFormatI420 = 2;

  // Smoothing weights w(d) = floor(256 exp(-d^2 / (2 sigma^2))) as bytes:
  // kSkinWeights row 0 has sigma 4, row n (1..10) sigma 6 + n;
  // kWholeWeights row n (0..9) sigma 4 + n.
  static const uint8_t (&kSkinWeights)[11][256];
  static const uint8_t (&kWholeWeights)[10][256];

  // The two skin tests: narrow (levels 0..5) and wide (6..9).
  struct SkinParams {
    int32_t coeffs[2][2];
    int32_t offsetP;
    int32_t offsetQ;
    int32_t outer;
    int32_t inner;
  };
  static const SkinParams kSkinParams[2];
  // The set the last Process call selected (0 narrow, 1 wide).
  static int CurrentSkinParams();
  static void ResetSkinParamsForTesting();

  CSkinBeautyFilter() = default;
  ~CSkinBeautyFilter();
  CSkinBeautyFilter(const CSkinBeautyFilter&) = delete;
  CSkinBeautyFilter& operator=(const CSkinBeautyFilter&) = delete;

  // Level 0..9; 10 or more is stored as 9.
  void SetLevel(unsigned level);
  // Stores the frame size and makes sure the blocks hold a frame of it:
  // they are obtained for the first size and grown for a larger one.
  void Prepare(int width, int height);
  // 1 when the frame was handled (or its format is neither NV12 nor I420
  // on the skin path), 0 when it was refused; a refused frame is unchanged.
  int Process(uint8_t* frame, int format);

  int width() const { return width_; }
  int height() const { return height_; }
  unsigned level() const { return level_; }

  // Tests: every block is obtained through `allocate` (malloc when empty);
  // it may answer null to act out a lack of memory.
  void setAllocatorForTesting(std::function<void*(size_t)> allocate);

 private:
  struct Block {
    uint8_t* data = nullptr;
    size_t size = 0;
  };
  bool Obtain(Block& block, size_t size);
  void WholePlane(uint8_t* luma);
  void SkinPath(uint8_t* luma, const uint8_t* u, const uint8_t* v, bool small);

  int width_ = 0;
  int height_ = 0;
  uint8_t level_ = 0;
  Block scratch_;  // row and column lines
  Block work_;     // the skin mask
  Block planar_;   // the I420 form of an NV12 frame
  std::function<void*(size_t)> allocate_;
};
