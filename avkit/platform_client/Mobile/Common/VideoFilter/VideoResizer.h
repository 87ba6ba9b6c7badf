// CVideoResizer: changes the size of video frames. ScaleI420 brings an
// I420 frame to a display size of at most 640 x 480 with a cubic-convolution
// plane scaler (the video conversion processor uses it before the display
// conversion). The per-type entries fit an I420 frame into another size by
// centred padding or cropping, scale by the fixed ratios 2:1, 4:3 and 3:2,
// turn NV12 capture frames into I420 and make RGB565 for display.
//
// One owner, one thread; no lock. Init or Configure once after
// construction, Free before destruction.
//
// Frames: I420 is a luma plane of width x height bytes, then U and V planes
// of (width/2) x (height/2); NV12 a luma plane, then interleaved U,V pairs;
// RGB565 16-bit words (red bits 15-11, green 10-5, blue 4-0), width x 2
// bytes a row. A padded decoder frame (the entries' padded flag) has a luma
// stride of width + 64 with the picture 32 rows and 32 columns in, chroma
// strides of (width + 64)/2 with the picture 16 rows and 16 columns in, the
// U plane after (width + 64) x (height + 64) luma bytes and the V plane
// after the U plane's (width + 64) x (height + 64)/4 bytes.
#pragma once

#include <cstdint>

// The table-driven resample: `positions` holds one source offset per output
// luma sample in raster order, then one per output chroma sample (offsets
// within the plane; for NV12 chroma, of the sample's U byte); `weights`
// four unsigned weights per output sample in units of 2^-20 (the chroma
// samples use the first quarter of the quads). Entries answer 1 when they
// wrote the frame, 0 when they did nothing.
using ResizeI420Entry = int (*)(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src,
                                int srcWidth, int srcHeight, const int32_t* positions,
                                const uint32_t* weights, int padded);
using ConvertNV12Entry = int (*)(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src,
                                 int srcWidth, int srcHeight, const int32_t* positions,
                                 const uint32_t* weights);
using ScalePlaneFn = int (*)(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst,
                             int dstWidth, int dstHeight, uint8_t* temp, int cubic);
using ScalePlaneAltFn = int (*)(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst,
                                int dstWidth, int dstHeight, uint8_t* temp);

// Scales one plane whose stride is its width; `temp` holds at least
// dstWidth x srcHeight bytes. Cubic (a = -0.65 enlarging, -0.85 reducing)
// inside a bilinear margin when `cubic` is set, bilinear otherwise. 1.
int ScalePlaneCubic(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst, int dstWidth,
                    int dstHeight, uint8_t* temp, int cubic);
// Bilinear throughout, the last column and row copied. 1.
int ScalePlaneBilinear(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst, int dstWidth,
                       int dstHeight, uint8_t* temp);

// The cubic kernel: 2048 weights, entry k at distance k/1024 times 16384,
// truncated; table 0 for a = -0.65, table 1 for a = -0.85. Built once.
const int32_t* CubicKernelTable(int which);

int ResizeI420Fit(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src, int srcWidth,
                  int srcHeight, const int32_t* positions, const uint32_t* weights, int padded);
int ResizeI420Type7(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src, int srcWidth,
                    int srcHeight, const int32_t* positions, const uint32_t* weights, int padded);
int ConvertI420ToRGB565Fit(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src,
                           int srcWidth, int srcHeight, const int32_t* positions,
                           const uint32_t* weights, int padded);
int ConvertNV12ToI420Fit(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src,
                         int srcWidth, int srcHeight, const int32_t* positions,
                         const uint32_t* weights);
int ConvertNV12ToI420Scaled(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src,
                            int srcWidth, int srcHeight, const int32_t* positions,
                            const uint32_t* weights);

class CVideoResizer {
 public:
  static constexpr int kMaxWidth = 640;
  static constexpr int kMaxHeight = 480;
  // The type whose entries do nothing, and the encoder controller's type.
  static constexpr int kTypeNone = 5;
  static constexpr int kTypeEncoder = 7;
  static constexpr int kWorkBlocks = 5;

  CVideoResizer() = default;
  ~CVideoResizer();
  CVideoResizer(const CVideoResizer&) = delete;
  CVideoResizer& operator=(const CVideoResizer&) = delete;

  // No blocks, both plane scalers installed, entries unset.
  void Init();
  // Installs the entries of `type` (7, 5 or any other) and does what Init does.
  void Configure(int type);
  // Releases temp and the work blocks.
  void Free();

  // Scales an I420 frame; 0 without work for a null frame, an odd size or a
  // destination above 640 x 480, else 1.
  int ScaleI420(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst, int dstWidth,
                int dstHeight);

  // Entries A to D: resize I420, I420 to RGB565, NV12 to I420, and I420 to
  // RGB565 again (the display's).
  ResizeI420Entry m_pfnResizeI420 = nullptr;
  ResizeI420Entry m_pfnI420ToRGB565 = nullptr;
  ConvertNV12Entry m_pfnNV12ToI420 = nullptr;
  ResizeI420Entry m_pfnI420ToRGB565Display = nullptr;
  ScalePlaneFn m_pfnScalePlane = nullptr;
  ScalePlaneAltFn m_pfnScalePlaneAlt = nullptr;

  int TempSize() const { return m_nTempSize; }

 private:
  void clearBlocks();

  uint8_t* m_pTemp = nullptr;
  int m_nTempSize = 0;
  // Released by Free; nothing fills them.
  uint8_t* m_pWorkNew[3] = {nullptr, nullptr, nullptr};
  void* m_pWorkMalloc[2] = {nullptr, nullptr};
};
