#include <gtest/gtest.h>

#include <memory>

#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/RateWindow.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/RecvQosStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoAdaptCtrl.h"
#include "platform/Clock.h"

namespace ratefigures_test {

// ---- CRateWindow ----

TEST(RateWindowTest, AddedBytesStayForTheWindowAndLeaveAfterIt) {
  CRateWindow window(400, 0.9765625f);
  window.Add(1000, 0);
  EXPECT_EQ(window.Value(0), 2u);  // 1000 x 0.9765625 / 400 = 2.44
  EXPECT_EQ(window.Value(400), 2u);
  EXPECT_EQ(window.Value(401), 0u);
  // Added before the window now covers: ignored.
  window.Add(5000, 0);
  EXPECT_EQ(window.Value(401), 0u);
}

TEST(RateWindowTest, SumsSlotsAndDropsTheOldestOneByOne) {
  CRateWindow window(400, 0.9765625f);
  window.Add(1024, 10);
  window.Add(1024, 10);
  window.Add(2048, 300);
  EXPECT_EQ(window.Value(300), 10u);  // 4096 / 400 x 0.9765625
  EXPECT_EQ(window.Value(410), 10u);
  EXPECT_EQ(window.Value(411), 5u);   // the two at 10 have left
  EXPECT_EQ(window.Value(700), 5u);
  EXPECT_EQ(window.Value(701), 0u);
}

TEST(RateWindowTest, RoundsToTheNearest) {
  CRateWindow window(4, 1.0f);
  window.Add(10, 0);
  EXPECT_EQ(window.Value(0), 3u);  // 2.5 rounds up
  window.Add(1, 1);
  EXPECT_EQ(window.Value(1), 3u);  // 2.75
  window.Add(1, 2);
  EXPECT_EQ(window.Value(2), 3u);  // 3.0
}

TEST(RateWindowTest, KeepsCountingAcrossTheTickWrap) {
  CRateWindow window(400, 0.9765625f);
  const uint32_t nearEnd = 0xFFFFFF00u;
  window.Add(1000, nearEnd);
  window.Add(1000, nearEnd + 0x100);  // wraps to 0
  EXPECT_EQ(window.Value(0), 5u);
  EXPECT_EQ(window.Value(300), 2u);
  // A jump far ahead empties the window without walking every index.
  EXPECT_EQ(window.Value(0x7FFFFFFFu), 0u);
  window.Add(400, 0x7FFFFFFFu);
  EXPECT_EQ(window.Value(0x7FFFFFFFu), 1u);
}

// ---- CalQosParam ----

class RecvQosTest : public ::testing::Test {
 protected:
  RecvQosTest() { ResetRecvQosStat(&stat_); }
  void advance(int64_t ms) { clock_->advance(plat::millis(ms)); }
  // One window: sequence numbers `first` to `last` except `missing`, 20 ms
  // apart, the last one 200 ms after the first.
  void window(uint32_t first, uint32_t last, uint32_t missing) {
    const uint32_t step = 200 / (last - first);
    for (uint32_t seq = first; seq <= last; ++seq) {
      if (seq != first) advance(step);
      if (seq == missing) continue;
      CalQosParam(&stat_, seq, capture_ + (seq - first) * step);
    }
    capture_ += 1000;
    advance(10);
  }

  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped_{clock_};
  tagRecvQosStat stat_;
  uint32_t capture_ = 5000;
};

TEST_F(RecvQosTest, AWindowCountsReceivedAgainstExpected) {
  window(10, 20, 15);
  EXPECT_EQ(stat_.nIndex, 1);
  EXPECT_TRUE(stat_.bFirstPacket);
  EXPECT_EQ(stat_.windows[0].uiReceived, 10u);
  EXPECT_EQ(stat_.windows[0].uiExpected, 11u);
  EXPECT_EQ(stat_.windows[0].uiDurationMs, 200u);
  EXPECT_EQ(stat_.uiLastSeq, 20u);
  // Arrival and capture kept step: no jitter.
  EXPECT_EQ(stat_.jitters[0], 0u);
}

TEST_F(RecvQosTest, FiveWindowsGiveTheLoss) {
  for (int i = 0; i < 5; ++i) window(10 + 20 * i, 20 + 20 * i, 15 + 20 * i);
  EXPECT_EQ(stat_.nIndex, 0);
  EXPECT_EQ(stat_.uiSumExpected, 55u);
  EXPECT_EQ(stat_.uiSumReceived, 50u);
  EXPECT_NEAR(stat_.fLoss, 9.0909f, 0.001f);
  EXPECT_NEAR(stat_.fPrevLoss, 9.0909f, 0.001f);
  EXPECT_EQ(stat_.windows[0].uiExpected, 0u);  // records cleared
}

TEST_F(RecvQosTest, ACountAboveTheExpectedIsAnEmptyWindow) {
  // Sequence numbers going backwards: 10 received of 1 expected.
  for (int i = 0; i < 10; ++i) {
    CalQosParam(&stat_, 50 - i, capture_);
    advance(20);
  }
  CalQosParam(&stat_, 50, capture_);
  EXPECT_EQ(stat_.nIndex, 1);
  EXPECT_EQ(stat_.windows[0].uiReceived, 0u);
  EXPECT_EQ(stat_.windows[0].uiExpected, 0u);
}

TEST_F(RecvQosTest, NegligibleLossCountsAsNone) {
  for (int i = 0; i < 5; ++i) window(10 + 20 * i, 20 + 20 * i, 0);
  EXPECT_EQ(stat_.fLoss, 0.0f);
  EXPECT_EQ(stat_.uiSumExpected, 55u);
  EXPECT_EQ(stat_.uiSumReceived, 55u);
}

TEST_F(RecvQosTest, JitterIsTheArrivalGapAgainstTheCaptureGap) {
  CalQosParam(&stat_, 1, 1000);
  advance(50);
  CalQosParam(&stat_, 2, 1020);  // 50 ms apart, captured 20 ms apart: 30
  EXPECT_EQ(stat_.uiLastJitter, 30u);
  advance(10);
  CalQosParam(&stat_, 3, 1060);  // 10 against 40: 30
  advance(40);
  CalQosParam(&stat_, 4, 1070);  // 40 against 10
  EXPECT_EQ(stat_.uiMaxJitter, 30u);
  advance(100);
  CalQosParam(&stat_, 5, 1170);  // 100 against 100: 0, and the window closes
  EXPECT_EQ(stat_.nIndex, 1);
  EXPECT_EQ(stat_.jitters[0], 15u);  // (0 + 30) / 2
}

// A sender's capture time jumping by half its range: the gap difference
// needs 33 bits, and the sample is the true distance, kept to the largest a
// record holds, never a wrapped small number.
TEST_F(RecvQosTest, ACaptureTimeJumpOfHalfTheRangeIsTheLargestJitter) {
  CalQosParam(&stat_, 1, 0x80000001u);
  advance(1);
  CalQosParam(&stat_, 2, 1);  // 1 ms apart, captured -2^31 apart
  EXPECT_EQ(stat_.uiLastJitter, 0x80000001u);
  advance(1);
  CalQosParam(&stat_, 3, 0x80000000u);  // 1 against 2^31 - 1
  EXPECT_EQ(stat_.uiLastJitter, 0x7FFFFFFEu);
  EXPECT_EQ(stat_.uiMaxJitter, 0x80000001u);
  advance(200);
  CalQosParam(&stat_, 4, 0x80000000u + 201);  // 200 against 201, and the window closes
  EXPECT_EQ(stat_.uiLastJitter, 1u);
  EXPECT_EQ(stat_.nIndex, 1);
  EXPECT_EQ(stat_.jitters[0], 0x40000001u);  // (1 + 2^31 + 1) / 2
}

// ---- CVideoAdaptCtrl ----

TEST(VideoAdaptCtrlTest, MinimumFrameRateFollowsTheMaximum) {
  struct {
    int32_t max, min;
  } cases[] = {{15, 7}, {6, 4}, {3, 3}, {8, 4}, {30, 15}, {7, 4}};
  for (const auto& c : cases) {
    CVideoAdaptCtrl ctrl(640, 480, c.max);
    EXPECT_EQ(ctrl.MinFps(), c.min) << c.max;
    EXPECT_EQ(ctrl.CurrentFps(), c.max);
    CVideoAdaptCtrl other(640, 480, 20);
    other.SetMaxFps(c.max);
    EXPECT_EQ(other.MinFps(), c.min) << c.max;
    EXPECT_EQ(other.CurrentFps(), 20);
  }
}

TEST(VideoAdaptCtrlTest, WarmUpDecidesByTheBitrateBucket) {
  struct {
    int32_t maxWidth, bitrate, fps;
  } cases[] = {{640, 400000, 8}, {640, 0, 3}, {640, 45, 5}, {640, 55, 6}, {640, 69, 8},
               {192, 400000, 10}, {192, 15, 4}, {192, 35, 6}, {192, 55, 8}};
  for (const auto& c : cases) {
    CVideoAdaptCtrl ctrl(c.maxWidth, 480, 15);
    tagVideoAdaptDecision decision{0, 0, 0};
    ctrl.Step(100.0f, c.maxWidth, 480, c.bitrate, &decision, true, 0, 0.0f);
    EXPECT_EQ(decision.nFps, c.fps) << c.maxWidth << " " << c.bitrate;
    EXPECT_EQ(decision.nWidth, c.maxWidth);
    EXPECT_EQ(decision.nHeight, 480);
  }
}

TEST(VideoAdaptCtrlTest, TenCaptureIntervalsMeasureTheRate) {
  CVideoAdaptCtrl ctrl(640, 480, 30);
  uint32_t t = 1000;
  EXPECT_EQ(ctrl.MeasureCaptureFps(t), 0);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(ctrl.MeasureCaptureFps(t += 66), 0) << i;
  EXPECT_EQ(ctrl.MeasureCaptureFps(t += 66), 15);
  // The next ten start over; a rate above the maximum is capped.
  CVideoAdaptCtrl capped(640, 480, 10);
  t = 0;
  capped.MeasureCaptureFps(t);
  int32_t last = 0;
  for (int i = 0; i < 10; ++i) last = capped.MeasureCaptureFps(t += 40);
  EXPECT_EQ(last, 10);
}

// Drives a controller past its warm-up.
void WarmUp(CVideoAdaptCtrl* ctrl, int32_t width, int32_t height, uint32_t* t) {
  tagVideoAdaptDecision decision{0, 0, 0};
  for (int i = 0; i < CVideoAdaptCtrl::kWarmUpFrames; ++i) {
    ctrl->Step(1000.0f, width, height, 400000, &decision, false, *t += 66, 0.0f);
  }
}

TEST(VideoAdaptCtrlTest, FiveExpensiveFramesLowerTheSize) {
  CVideoAdaptCtrl ctrl(640, 480, 15);
  uint32_t t = 0;
  WarmUp(&ctrl, 640, 480, &t);
  tagVideoAdaptDecision decision{0, 0, 0};
  // Model 1/1, QP 28 step 0.85 x 2^(16/6) = 5.40; 1e6 complexity predicts
  // about 1.3e5 bits a frame, far above 400000 / 7 / 7.
  for (int i = 0; i < 4; ++i) {
    ctrl.Step(1.0e6f, 640, 480, 400000, &decision, false, t += 66, 0.0f);
    EXPECT_EQ(decision.nWidth, 640) << i;
  }
  ctrl.Step(1.0e6f, 640, 480, 400000, &decision, false, t += 66, 0.0f);
  EXPECT_EQ(decision.nWidth, 480);
  EXPECT_EQ(decision.nHeight, 360);
  for (int i = 0; i < 5; ++i) ctrl.Step(1.0e6f, 640, 480, 400000, &decision, false, t += 66, 0.0f);
  EXPECT_EQ(decision.nWidth, 320);
  EXPECT_EQ(decision.nHeight, 240);
  for (int i = 0; i < 5; ++i) ctrl.Step(1.0e6f, 640, 480, 400000, &decision, false, t += 66, 0.0f);
  EXPECT_EQ(decision.nWidth, 320);
}

TEST(VideoAdaptCtrlTest, CheapFramesRaiseTheSizeOnlyWithTheAdjustFlag) {
  CVideoAdaptCtrl ctrl(640, 480, 15);
  uint32_t t = 0;
  WarmUp(&ctrl, 640, 480, &t);
  tagVideoAdaptDecision decision{0, 0, 0};
  for (int i = 0; i < 5; ++i) ctrl.Step(1.0e6f, 640, 480, 400000, &decision, false, t += 66, 0.0f);
  ASSERT_EQ(decision.nWidth, 480);
  // Cheap frames vote for a larger picture; without the flag nothing moves.
  for (int i = 0; i < 12; ++i) ctrl.Step(1.0f, 640, 480, 400000, &decision, false, t += 66, 0.0f);
  EXPECT_EQ(decision.nWidth, 480);
  ctrl.Step(1.0f, 640, 480, 400000, &decision, true, t += 66, 0.0f);
  EXPECT_EQ(decision.nWidth, 640);
  EXPECT_EQ(decision.nHeight, 480);
}

TEST(VideoAdaptCtrlTest, TheRateChangesOnlyByTwoOrMoreOrAtSixAndBelow) {
  // At 640 x 480 with R = 1 and the model at 1/1: P = C / 5.40 x 0.7 and
  // E = B / P / 8. Complexity is chosen for the candidate wanted.
  const float step = CVideoAdaptCtrl::QpStep(28);
  auto complexityFor = [&](float candidate) { return 400000.0f / 8.0f / (candidate + 0.5f) * step / 0.7f; };
  CVideoAdaptCtrl ctrl(640, 480, 30);
  uint32_t t = 0;
  WarmUp(&ctrl, 640, 480, &t);
  tagVideoAdaptDecision decision{0, 0, 0};
  ctrl.Step(complexityFor(20), 640, 480, 400000, &decision, true, t += 33, 0.0f);
  ASSERT_EQ(ctrl.CurrentFps(), 20);
  ctrl.Step(complexityFor(21), 640, 480, 400000, &decision, true, t += 33, 0.0f);
  EXPECT_EQ(ctrl.CurrentFps(), 20);
  ctrl.Step(complexityFor(22), 640, 480, 400000, &decision, true, t += 33, 0.0f);
  EXPECT_EQ(ctrl.CurrentFps(), 22);
  // Below the minimum the candidate is raised to it (15), a change of 2+.
  ctrl.Step(complexityFor(5), 640, 480, 400000, &decision, true, t += 33, 0.0f);
  EXPECT_EQ(ctrl.CurrentFps(), 15);
  // The decision is capped by the measured capture rate (10 until measured).
  EXPECT_EQ(decision.nFps, 10);
}

TEST(VideoAdaptCtrlTest, TheModelLearnsFromEncodedFrames) {
  CVideoAdaptCtrl ctrl(640, 480, 30);
  uint32_t t = 0;
  WarmUp(&ctrl, 640, 480, &t);
  tagVideoAdaptDecision decision{0, 0, 0};
  // Too little complexity teaches nothing: the cheap picture still gets
  // the maximum rate.
  ctrl.UpdateModel(5.0f, 400000, 28);
  ctrl.Step(1.0e4f, 640, 480, 400000, &decision, true, t += 33, 0.0f);
  ASSERT_EQ(ctrl.CurrentFps(), 30);
  // Frames that cost far more than predicted bring the rate down to the
  // minimum.
  for (int i = 0; i < 30; ++i) ctrl.UpdateModel(1.0e4f, 400000, 28);
  ctrl.Step(1.0e4f, 640, 480, 400000, &decision, true, t += 33, 0.0f);
  EXPECT_EQ(ctrl.CurrentFps(), 15);
}

}  // namespace ratefigures_test
