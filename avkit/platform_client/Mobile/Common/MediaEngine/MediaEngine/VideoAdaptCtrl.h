// CVideoAdaptCtrl: the encoder's rate adapter. For every captured frame it
// decides the encoded picture size and frame rate from the picture's
// complexity, the target bitrate and a running model of what a unit of
// complexity costs at a quantiser; it also measures the real capture rate,
// which caps the decided frame rate. Owned by one encoder controller and
// used on its encode thread.
#pragma once

#include <cstdint>

struct tagVideoAdaptDecision {
  int32_t nWidth;
  int32_t nHeight;
  int32_t nFps;
};

class CVideoAdaptCtrl {
 public:
  static constexpr int32_t kWarmUpFrames = 10;
  static constexpr int32_t kCaptureIntervals = 10;

  CVideoAdaptCtrl(int32_t maxWidth, int32_t maxHeight, int32_t maxFps);

  void SetMaxSize(int32_t width, int32_t height);
  void SetMaxFps(int32_t fps);
  // Decides size and frame rate for one frame into *decision.
  void Step(float complexity, int32_t inWidth, int32_t inHeight, int32_t targetBitrate,
            tagVideoAdaptDecision* decision, bool adjust, uint32_t captureTimeMs, float motion);
  // Teaches the model what an encoded frame cost.
  void UpdateModel(float complexity, int32_t bits, int32_t qp);
  // The capture rate once every ten intervals (capped at the maximum);
  // 0 in between.
  int32_t MeasureCaptureFps(uint32_t captureTimeMs);

  // The quantiser step of a QP: 0.85 x 2^((qp - 12) / 6).
  static float QpStep(int32_t qp);

  int32_t MinFps() const { return m_nMinFps; }
  int32_t CurrentFps() const { return m_nCurFps; }
  int32_t OutputWidth() const { return m_nOutWidth; }
  int32_t OutputHeight() const { return m_nOutHeight; }

 private:
  static int32_t MinFpsOf(int32_t maxFps);
  // Input pixels over output pixels.
  float SizeRatio() const;
  float PredictBits(float complexity, float motion) const;
  void ClipToMax();

  int32_t m_nMaxWidth;
  int32_t m_nMaxHeight;
  int32_t m_nInWidth;
  int32_t m_nInHeight;
  int32_t m_nOutWidth;
  int32_t m_nOutHeight;
  int32_t m_nWarmUp = 0;
  float m_fTargetStep;
  int32_t m_nUpVotes = 0;
  int32_t m_nDownVotes = 0;
  float m_fNumerator = 1.0f;
  float m_fDenominator = 1.0f;
  float m_fDecay = 0.95f;
  float m_fOffset = 0.0f;
  int32_t m_nMaxFps;
  int32_t m_nMinFps;
  int32_t m_nCurFps;
  int32_t m_nCaptureCap = 10;
  int32_t m_nIntervals = 0;
  bool m_bHasLastCapture = false;
  uint32_t m_uiLastCapture = 0;
  uint32_t m_uiIntervalSum = 0;
};
