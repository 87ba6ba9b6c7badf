/*
 * Chooses output size and frame rate so that the predicted cost of a frame fits the target
 * bitrate. Step runs per captured frame: after a warm-up with table rates it predicts the cost,
 * collects votes, changes size after a run of equal votes and then derives the frame rate.
 * UpdateModel feeds the size and quantiser of an encoded frame back into the model that
 * PredictBits reads. It relies on the picture sizes left by the last Step, so a frame's result
 * belongs in before the next Step.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoAdaptCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace videoadapt_detail {
// Warm-up frame rates by bitrate bucket, for the small picture (maximum
// width 192) and for the others.
constexpr int32_t kWarmUpFpsSmall[8] = {3, 4, 4, 6, 6, 8, 10, 10};
constexpr int32_t kWarmUpFps[8] = {3, 3, 4, 4, 5, 6, 8, 8};
constexpr int32_t kSmallWidth = 192;
constexpr int32_t kDownVotes = 5;
constexpr int32_t kUpVotes = 10;
constexpr float kHighMotion = 0.5f;
constexpr float kMinComplexity = 10.0f;
constexpr float kModelBand = 1.5f;
// One step of the output size, by the current width.
struct SizeStep {
  int32_t fromWidth;
  int32_t width;
  int32_t height;
};
constexpr SizeStep kDownSteps[] = {{640, 480, 360}, {480, 320, 240}};
constexpr SizeStep kUpSteps[] = {{480, 640, 480}, {320, 480, 360}, {192, 320, 240}};

template <size_t N>
void StepSize(const SizeStep (&steps)[N], int32_t* width, int32_t* height) {
  for (const SizeStep& step : steps) {
    if (*width != step.fromWidth) continue;
    *width = step.width;
    *height = step.height;
    // Stops after one step; otherwise 640 would become 480, match the next row and drop to 320 in
    // a single call. A width that is in no row stays as it is.
    return;
  }
}
}  // namespace videoadapt_detail

namespace vad = videoadapt_detail;

CVideoAdaptCtrl::CVideoAdaptCtrl(int32_t maxWidth, int32_t maxHeight, int32_t maxFps)
    : m_nMaxWidth(maxWidth),
      m_nMaxHeight(maxHeight),
      m_nInWidth(maxWidth),
      m_nInHeight(maxHeight),
      m_nOutWidth(maxWidth),
      m_nOutHeight(maxHeight),
      m_fTargetStep(QpStep(28)),
      m_nMaxFps(maxFps),
      m_nMinFps(MinFpsOf(maxFps)),
      m_nCurFps(maxFps) {}

float CVideoAdaptCtrl::QpStep(int32_t qp) {
  // The step doubles every 6 quantiser values: 12 gives 0.85, 18 gives 1.7 and 30 gives 6.8.
  return 0.85f * std::pow(2.0f, static_cast<float>(qp - 12) / 6.0f);
}

// 15 gives 7 and 6 gives 4; the outer minimum keeps the floor from passing a very low maximum, so
// 3 gives 3.
int32_t CVideoAdaptCtrl::MinFpsOf(int32_t maxFps) { return std::min(maxFps, maxFps < 8 ? 4 : maxFps / 2); }

void CVideoAdaptCtrl::SetMaxSize(int32_t width, int32_t height) {
  m_nMaxWidth = width;
  m_nMaxHeight = height;
  ClipToMax();
}

void CVideoAdaptCtrl::SetMaxFps(int32_t fps) {
  m_nMaxFps = fps;
  m_nMinFps = MinFpsOf(fps);
}

void CVideoAdaptCtrl::ClipToMax() {
  // Each side is cut separately, so the aspect ratio changes when only one side exceeds its limit.
  if (m_nOutWidth > m_nMaxWidth) m_nOutWidth = m_nMaxWidth;
  if (m_nOutHeight > m_nMaxHeight) m_nOutHeight = m_nMaxHeight;
}

float CVideoAdaptCtrl::SizeRatio() const {
  const float out = static_cast<float>(m_nOutWidth) * static_cast<float>(m_nOutHeight);
  if (out <= 0) return 1.0f;
  // Input area over output area: 640x480 sent as 320x240 gives 4, which divides the complexity to
  // match the smaller picture.
  return static_cast<float>(m_nInWidth) * static_cast<float>(m_nInHeight) / out;
}

float CVideoAdaptCtrl::PredictBits(float complexity, float motion) const {
  const float ratio = SizeRatio();
  // The numerator over the denominator is the decayed mean that UpdateModel maintains; dividing by
  // the target step turns it into a cost at the wanted quantiser.
  const float perUnit = (ratio > 0 ? complexity / ratio : 0.0f) * m_fNumerator /
                        (m_fTargetStep * m_fDenominator);
  return (perUnit + m_fOffset) * (motion > vad::kHighMotion ? 1.1f : 0.7f);
}

void CVideoAdaptCtrl::Step(float complexity, int32_t inWidth, int32_t inHeight, int32_t targetBitrate,
                           tagVideoAdaptDecision* decision, bool adjust, uint32_t captureTimeMs,
                           float motion) {
  m_nInWidth = inWidth;
  m_nInHeight = inHeight;
  const float bitrate = static_cast<float>(targetBitrate);

  if (m_nWarmUp < kWarmUpFrames) {
    const int32_t bucket = std::clamp(targetBitrate / 10, 0, 7);
    m_nCurFps = m_nMaxWidth == vad::kSmallWidth ? vad::kWarmUpFpsSmall[bucket] : vad::kWarmUpFps[bucket];
    ++m_nWarmUp;
    if (decision) *decision = tagVideoAdaptDecision{m_nOutWidth, m_nOutHeight, m_nCurFps};
    // Warm-up frames leave before voting and before the capture measurement, so both begin with
    // the first frame after it.
    return;
  }

  if (targetBitrate <= 60000) {
    m_fTargetStep = QpStep(35);
  } else if (targetBitrate <= 130000) {
    m_fTargetStep = QpStep(31);
  } else {
    m_fTargetStep = QpStep(28);
  }

  float predicted = PredictBits(complexity, motion);
  // At a target of 90000 with rates 15 and 7, a prediction under 667 votes up and one over 1837
  // votes down. Anything between clears both counts, so only an unbroken run of votes changes the
  // size.
  if (m_nMaxFps > 0 && predicted < bitrate / static_cast<float>(m_nMaxFps) / 9.0f) {
    ++m_nUpVotes;
    m_nDownVotes = 0;
  } else if (m_nMinFps > 0 && predicted > bitrate / static_cast<float>(m_nMinFps) / 7.0f) {
    ++m_nDownVotes;
    m_nUpVotes = 0;
  } else {
    m_nUpVotes = 0;
    m_nDownVotes = 0;
  }

  const int32_t captured = MeasureCaptureFps(captureTimeMs);
  // A rate appears only on the frame that completes a measurement; 0 means none yet, and the last
  // cap stays in force.
  if (captured != 0) m_nCaptureCap = captured;

  const bool down = m_nDownVotes >= vad::kDownVotes;
  // Shrinking does not wait for adjust, growing does; up votes gathered meanwhile are kept until a
  // frame allows the change.
  if (down || (adjust && m_nUpVotes >= vad::kUpVotes)) {
    if (down) {
      vad::StepSize(vad::kDownSteps, &m_nOutWidth, &m_nOutHeight);
    } else {
      vad::StepSize(vad::kUpSteps, &m_nOutWidth, &m_nOutHeight);
    }
    m_nUpVotes = 0;
    m_nDownVotes = 0;
  }
  ClipToMax();

  if (adjust) {
    // Predicted again because the output size may just have changed. The bound of 1.0e6 keeps a
    // tiny prediction from overflowing the integer cast.
    predicted = PredictBits(complexity, motion);
    int32_t candidate = predicted > 0 ? static_cast<int32_t>(std::min(bitrate / predicted / 8.0f, 1.0e6f))
                                      : m_nMaxFps;
    candidate = std::min(candidate, m_nMaxFps);
    candidate = std::max(candidate, m_nMinFps);
    // Ignores a change of one frame per second to avoid flicker between neighbouring rates, except
    // at 6 or less, where one frame matters more.
    if (candidate <= 6 || std::abs(candidate - m_nCurFps) >= 2) m_nCurFps = candidate;
  }

  if (decision) {
    *decision = tagVideoAdaptDecision{m_nOutWidth, m_nOutHeight, std::min(m_nCurFps, m_nCaptureCap)};
  }
}

void CVideoAdaptCtrl::UpdateModel(float complexity, int32_t bits, int32_t qp) {
  const float ratio = SizeRatio();
  const float c = ratio > 0 ? complexity / ratio : 0.0f;
  // Skips nearly flat frames, whose ratio would be unreliable, and keeps the division by c away
  // from 0.
  if (c < vad::kMinComplexity) return;
  const float d = static_cast<float>(bits) * QpStep(qp);
  const float g = d / c;
  const float mean = m_fNumerator / m_fDenominator;
  // Limits one frame's pull on the mean. With mean 1 and c = 100, d = 200 gives g = 2 and h = 1.5,
  // and the remaining 50 becomes the offset; d = 50 gives g = 0.5, below the band, so g itself is
  // used and the offset is 0.
  const float h = std::clamp(g, mean / vad::kModelBand, mean * vad::kModelBand);
  if (d - c * h < 0) {
    m_fNumerator = m_fNumerator * m_fDecay + g;
    m_fOffset = 0;
  } else {
    m_fNumerator = m_fNumerator * m_fDecay + h;
    m_fOffset = d - c * h;
  }
  // Decays together with the numerator, so their quotient remains a weighted mean that favours
  // recent frames.
  m_fDenominator = m_fDenominator * m_fDecay + 1.0f;
}

int32_t CVideoAdaptCtrl::MeasureCaptureFps(uint32_t captureTimeMs) {
  int32_t result = 0;
  if (m_bHasLastCapture && m_nIntervals < kCaptureIntervals) {
    m_uiIntervalSum += captureTimeMs - m_uiLastCapture;
    ++m_nIntervals;
    if (m_nIntervals == kCaptureIntervals) {
      const uint32_t sum = m_uiIntervalSum;
      // Half the sum is added to round to the nearest: a sum of 667 gives 10333 / 667 = 15. A zero
      // sum yields 0, which Step treats as no measurement.
      const int32_t rate = sum == 0 ? 0 : static_cast<int32_t>((10000 + sum / 2) / sum);
      m_uiIntervalSum = 0;
      m_nIntervals = 0;
      result = std::min(rate, m_nMaxFps);
    }
  }
  m_uiLastCapture = captureTimeMs;
  m_bHasLastCapture = true;
  return result;
}
