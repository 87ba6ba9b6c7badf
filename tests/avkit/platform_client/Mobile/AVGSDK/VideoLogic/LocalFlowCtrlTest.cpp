/*
 * Drives two bitrate controls, one for the camera and one for the screen share, round by round on
 * a clock that the tests move by hand. A typical test feeds a loss and a ping into CalcQosParam,
 * then compares the result and the target and ceiling left in the control. That state carries over
 * from round to round, so the order of calls and the milliseconds between them are part of what is
 * tested. The screen share tests add the stored picture size and the LimitBitrate watch, which has
 * a time window of its own.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/LocalFlowCtrl.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosTestSupport.h"

namespace localflowctrl_test {

using videoqostest::ClockFixture;

// The camera control's defaults with the fixed FEC, QP and GOP switched off.
tagLocalFlowAdjustParam computedFecParam() {
  // A throwaway control supplies the defaults, so the fields not zeroed here keep the values a
  // real control starts with.
  CVideoLocalFlowCtrl defaults;
  tagLocalFlowAdjustParam p = defaults.GetAdjustParam();
  // Zero means "not fixed": the control then works out the FEC shares from the loss instead of
  // handing out 15 for each.
  p.wFecI = p.wFecP = p.wFecSP = 0;
  p.wQP = 0;
  p.wGop = 0;
  return p;
}

class VideoLocalFlowCtrlTest : public ClockFixture {};

TEST_F(VideoLocalFlowCtrlTest, StartsWithItsDefaultsAndLogsThem) {
  // The recorder has to exist before the control, because the lines counted below are logged while
  // the control is constructed.
  videoqostest::Lines lines;
  CVideoLocalFlowCtrl ctrl;
  const tagLocalFlowAdjustParam& p = ctrl.GetAdjustParam();
  EXPECT_EQ(p.wDefaultRate, 200);
  EXPECT_EQ(p.wHighRate, 320);
  EXPECT_EQ(p.wLowRate, 150);
  EXPECT_EQ(p.wDescendDelay, 250);
  EXPECT_EQ(p.wGop, 30);
  EXPECT_EQ(p.wQP, 40);
  EXPECT_EQ(p.wAscendLostRate, 150);
  EXPECT_EQ(p.wDescendLostRate, 400);
  EXPECT_EQ(p.wUdtUpLoss, 20);
  EXPECT_EQ(p.wUdtDownLoss, 100);
  EXPECT_TRUE(ctrl.IsUdtMode());
  EXPECT_EQ(ctrl.GetBitrateTarget(), 200);
  // The ceiling starts below wHighRate (320). It is a moving limit of its own, and wHighRate only
  // bounds how far it can grow.
  EXPECT_EQ(ctrl.GetBitrateUpLimit(), 300);
  EXPECT_EQ(lines.count("CVideoLocalFlowCtrl::initParam:"), 1);
  EXPECT_EQ(lines.count("CVideoLocalFlowCtrl wDefaultRate[200] wHighRate[320] wLowRate[150] "
                        "wAdjustPeriod[6]"),
            1);
  EXPECT_EQ(lines.count("CVideoLocalFlowCtrl wGop[30] wFecI[15] wFecP[15] wFecSP[15] wQP[40]"), 1);
}

TEST_F(VideoLocalFlowCtrlTest, StepsUpInUdtModeThenGrowsTheCeilingToTheHighRate) {
  videoqostest::Lines lines;
  CVideoLocalFlowCtrl ctrl;
  tagLocalFlowResult r;
  // The first round may step at once, with no period to wait for. In UDT mode the step up is 15,
  // so 200 becomes 215.
  ctrl.CalcQosParam(0, 50, &r);
  EXPECT_EQ(r.nTargetBitrate, 215);
  EXPECT_EQ(r.nFps, 10);
  EXPECT_EQ(ctrl.GetBitrateUpLimit(), 300);
  EXPECT_EQ(lines.count("CVideoLocalFlowCtrl LocalFlowCtrl up bitrate to 215kbps nUpLoss=0 "
                        "nPing=50 uAdjustUnit=15 m_nUpLossSmooth=0"),
            1);

  // Target 280 under a ceiling of 300: 280 + 30 does not fit under it, so
  // the ceiling grows by 5 instead until the step fits; the ceiling stops
  // at the high rate (320).
  tagLocalFlowAdjustParam p = ctrl.GetAdjustParam();
  p.wDefaultRate = 280;
  // Passing false marks the list as new, which restarts the target at wDefaultRate and the ceiling
  // at w1stDescendRate. Without that the target would stay at 215.
  ctrl.SetAdjustParam(p, false);
  ASSERT_EQ(ctrl.GetBitrateTarget(), 280);
  ASSERT_EQ(ctrl.GetBitrateUpLimit(), 300);
  const struct {
    int32_t target;
    int32_t ceiling;
  } rounds[] = {{280, 305}, {280, 310}, {280, 315}, {295, 315}, {295, 320}, {295, 320}};
  // The room needed is twice the step of 15, and it must lie strictly under the ceiling. In the
  // third round 280 + 30 equals the ceiling of 310 and still does not fit, so the ceiling goes to
  // 315; the fourth round then steps to 295. After that 295 + 30 = 325 is too much again, and the
  // ceiling ends at 320.
  for (const auto& round : rounds) {
    advance(6000);
    tagLocalFlowResult step;
    ctrl.CalcQosParam(0, 50, &step);
    EXPECT_EQ(step.nTargetBitrate, round.target);
    EXPECT_EQ(ctrl.GetBitrateUpLimit(), round.ceiling);
  }
}

// One round on a fresh control: the inputs, the mode, and the target and ceiling expected
// afterwards. The starting point is a target of 200 under a ceiling of 300.
struct DownCase {
  int32_t loss;
  int32_t ping;
  bool udt;
  int32_t target;
  int32_t ceiling;
};

class VideoLocalFlowCtrlDownTest : public ClockFixture,
                                   public ::testing::WithParamInterface<DownCase> {};

TEST_P(VideoLocalFlowCtrlDownTest, StepsDownByCause) {
  const DownCase c = GetParam();
  CVideoLocalFlowCtrl ctrl;
  // The mode has to be set before the round, since it selects both the loss thresholds and the
  // size of the step up.
  ctrl.SetUdtMode(c.udt);
  tagLocalFlowResult r;
  ctrl.CalcQosParam(c.loss, c.ping, &r);
  EXPECT_EQ(r.nTargetBitrate, c.target);
  EXPECT_EQ(ctrl.GetBitrateUpLimit(), c.ceiling);
}

// A loss step from 200 would give 200 - 60 = 140, which is under wLowRate, so the target stops at
// 150. The ceiling then drops to 200, the target from before the step.
INSTANTIATE_TEST_SUITE_P(Causes, VideoLocalFlowCtrlDownTest,
                         ::testing::Values(
                             // Loss over the UDT threshold: down by 60 to the floor, the ceiling
                             // remembers the target.
                             DownCase{500, 50, true, 150, 200},
                             // Ping: down by 30, the ceiling stays.
                             DownCase{0, 300, true, 170, 300},
                             // Ping at the threshold counts as too high.
                             DownCase{0, 250, true, 170, 300},
                             // Without UDT the loss threshold is wDescendLostRate (400).
                             DownCase{400, 50, false, 150, 200},
                             // Below it and above the step-up threshold (150): nothing moves.
                             DownCase{399, 50, false, 200, 300},
                             // Without UDT the step up is 30.
                             DownCase{0, 50, false, 230, 300},
                             // UDT step-up threshold 20: a loss of 20 neither steps up nor down.
                             DownCase{20, 50, true, 200, 300}));

TEST_F(VideoLocalFlowCtrlTest, AtTheFloorALossStillLetsNoStepUpThrough) {
  CVideoLocalFlowCtrl ctrl;
  tagLocalFlowResult r;
  ctrl.CalcQosParam(500, 50, &r);
  ASSERT_EQ(r.nTargetBitrate, 150);
  // Without this wait the second round would fall inside the adjust period and prove nothing about
  // the floor.
  advance(6000);
  // At the floor a step down is called for but cannot happen; the loss is
  // too high for a step up, so target and ceiling stay.
  ctrl.CalcQosParam(500, 50, &r);
  EXPECT_EQ(r.nTargetBitrate, 150);
  // The ceiling takes over the old target only when the target really falls; otherwise it would
  // have dropped to 150 here.
  EXPECT_EQ(ctrl.GetBitrateUpLimit(), 200);
}

TEST_F(VideoLocalFlowCtrlTest, WithinTheAdjustPeriodKeepsTheTargetButRecomputesTheRest) {
  CVideoLocalFlowCtrl ctrl;
  tagLocalFlowResult r;
  ctrl.CalcQosParam(0, 50, &r);
  ASSERT_EQ(r.nTargetBitrate, 215);

  advance(5949);  // one ms short of 6 x 1000 - 50
  tagLocalFlowResult held;
  ctrl.CalcQosParam(2000, 50, &held);
  EXPECT_EQ(held.nTargetBitrate, 215);
  EXPECT_EQ(held.nFps, 10);
  EXPECT_EQ(held.nIFec, 15);  // smoothed 200: past both UDT tiers, fixed shares
  EXPECT_EQ(held.nPFec, 15);
  EXPECT_EQ(held.nMaxQP, 40);
  EXPECT_EQ(held.nMinQP, 40);
  EXPECT_EQ(held.nGop, 30);
  // Smoothing runs in held rounds too: 0 x 9 / 10 + 2000 / 10 = 200.
  EXPECT_EQ(ctrl.GetUpLossSmooth(), 200);

  // This makes exactly 5950 ms since the first round, and the limit is inclusive. The held call in
  // between did not restart the period, otherwise no step could happen now. The step is 215 - 60 =
  // 155, just above the floor.
  advance(1);
  tagLocalFlowResult stepped;
  ctrl.CalcQosParam(2000, 50, &stepped);
  EXPECT_EQ(stepped.nTargetBitrate, 155);
}

// One round on a fresh control, with the three FEC shares expected from it. As smoothing starts
// from 0, smooth is simply a tenth of loss, cut to a whole number; fixed tells whether the default
// shares of 15 stay in force.
struct FecCase {
  bool udt;
  bool fixed;
  int32_t loss;
  int32_t smooth;
  int32_t iFec;
  int32_t pFec;
  int32_t spFec;
};

class VideoLocalFlowCtrlFecTest : public ClockFixture,
                                  public ::testing::WithParamInterface<FecCase> {};

TEST_P(VideoLocalFlowCtrlFecTest, SharesFollowLossAndSmoothedLoss) {
  const FecCase c = GetParam();
  CVideoLocalFlowCtrl ctrl;
  // The flag true swaps the list without restarting target and ceiling, so the round differs from
  // the default one only in the values zeroed by the helper.
  if (!c.fixed) ctrl.SetAdjustParam(computedFecParam(), true);
  ctrl.SetUdtMode(c.udt);
  tagLocalFlowResult r;
  ctrl.CalcQosParam(c.loss, 0, &r);
  ASSERT_EQ(ctrl.GetUpLossSmooth(), c.smooth);
  EXPECT_EQ(r.nIFec, c.iFec);
  EXPECT_EQ(r.nPFec, c.pFec);
  EXPECT_EQ(r.nSPFec, c.spFec);
  if (!c.fixed) {
    // Without fixed values QP and GOP stay as the caller zeroed them.
    EXPECT_EQ(r.nMaxQP, 0);
    EXPECT_EQ(r.nMinQP, 0);
    EXPECT_EQ(r.nGop, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Tiers, VideoLocalFlowCtrlFecTest,
                         ::testing::Values(FecCase{true, false, 30, 3, 5, 0, 0},
                                           FecCase{true, false, 500, 50, 10, 15, 10},
                                           FecCase{true, false, 1000, 100, 10, 30, 10},
                                           FecCase{true, false, 1800, 180, 50, 50, 50},
                                           FecCase{true, false, 1010, 101, 30, 30, 30},
                                           FecCase{false, false, 30, 3, 15, 15, 15},
                                           FecCase{false, false, 1000, 100, 30, 30, 30},
                                           FecCase{false, false, 1799, 179, 30, 30, 30},
                                           // Fixed shares, then the UDT tiers over them.
                                           FecCase{true, true, 30, 3, 5, 0, 0},
                                           FecCase{false, true, 1800, 180, 15, 15, 15}));

// Both terms are cut separately, so a loss under 10 adds nothing and the old value simply decays
// by a tenth.
TEST_F(VideoLocalFlowCtrlTest, SmoothsTheLossWithTruncatedTenths) {
  CVideoLocalFlowCtrl ctrl;
  tagLocalFlowResult r;
  ctrl.CalcQosParam(1000, 300, &r);
  EXPECT_EQ(ctrl.GetUpLossSmooth(), 100);
  ctrl.CalcQosParam(9, 300, &r);  // 100 x 9 / 10 + 9 / 10
  EXPECT_EQ(ctrl.GetUpLossSmooth(), 90);
}

TEST_F(VideoLocalFlowCtrlTest, APeerSizedLossSmoothsWithoutOverflow) {
  CVideoLocalFlowCtrl ctrl;
  tagLocalFlowResult r;
  int32_t previous = 0;
  // The smoothed value approaches the input from below, reaching 1 - 0.9^n of it after n rounds.
  // About 22 rounds pass 90 %, so 60 leave ample room. A 32-bit product with 9 would wrap long
  // before that and show up as a drop between two rounds.
  for (int i = 0; i < 60; ++i) {
    ctrl.CalcQosParam(INT32_MAX, 0, &r);
    ASSERT_GE(ctrl.GetUpLossSmooth(), previous);
    previous = ctrl.GetUpLossSmooth();
  }
  // Dividing before multiplying keeps the expected bound itself within int32_t.
  EXPECT_GT(previous, INT32_MAX / 10 * 9);
  EXPECT_EQ(r.nIFec, 15);  // fixed shares; past both UDT tiers
}

TEST_F(VideoLocalFlowCtrlTest, OnlyANewListRestartsTargetAndCeiling) {
  videoqostest::Lines lines;
  CVideoLocalFlowCtrl ctrl;
  tagLocalFlowResult r;
  // Moving the target off its default first makes a kept target (215) distinguishable from a
  // restarted one.
  ctrl.CalcQosParam(0, 50, &r);
  ASSERT_EQ(ctrl.GetBitrateTarget(), 215);

  tagLocalFlowAdjustParam p = ctrl.GetAdjustParam();
  p.wDefaultRate = 250;
  p.w1stDescendRate = 400;
  ctrl.SetAdjustParam(p, true);
  EXPECT_EQ(ctrl.GetBitrateTarget(), 215);
  EXPECT_EQ(ctrl.GetBitrateUpLimit(), 300);
  // The list itself is stored whatever the flag says; the flag decides only about target and
  // ceiling.
  EXPECT_EQ(ctrl.GetAdjustParam(), p);
  EXPECT_EQ(lines.count("CVideoLocalFlowCtrl::SetAdjustParam:bIsSame[1]"), 1);

  // The list is identical to the one already stored, yet the restart happens: the control goes by
  // the caller's flag and does not compare contents.
  ctrl.SetAdjustParam(p, false);
  EXPECT_EQ(ctrl.GetBitrateTarget(), 250);
  EXPECT_EQ(ctrl.GetBitrateUpLimit(), 400);
  EXPECT_EQ(lines.count("CVideoLocalFlowCtrl::SetAdjustParam:m_nBitrateTarget[215],"
                        "wDefaultRate[250],m_nBitrateUpLimit[300],w1stDescendRate[400]"),
            1);
  EXPECT_EQ(lines.count("CVideoLocalFlowCtrl::SetAdjustParam:bIsSame[0]"), 1);
}

// ---- screen share ----

class SubVideoLocalFlowCtrlTest : public ClockFixture {};

TEST_F(SubVideoLocalFlowCtrlTest, StartsAt480x640AndItsDefaults) {
  videoqostest::Lines lines;
  CSubVideoLocalFlowCtrl ctrl;
  tagSubVideoParam size;
  ASSERT_TRUE(ctrl.GetVideoParam(&size));
  EXPECT_EQ(size.uiWidth, 480u);
  EXPECT_EQ(size.uiHeight, 640u);
  EXPECT_EQ(size.uiFrameRate, 5u);
  EXPECT_EQ(size.uiMode, 1u);
  EXPECT_FALSE(ctrl.GetVideoParam(nullptr));
  EXPECT_EQ(ctrl.GetBitrateTarget(), 160);
  EXPECT_EQ(ctrl.GetBitrateUpLimit(), 250);
  EXPECT_EQ(ctrl.GetAdjustParam().wQP, 35);
  EXPECT_EQ(ctrl.GetAdjustParam().wGop, 120);
  // These marks are whole percents, far smaller than the camera's 150 and 400, so the loss values
  // passed in the tests below are on another scale.
  EXPECT_EQ(ctrl.GetAdjustParam().wAscendLostRate, 1);
  EXPECT_EQ(ctrl.GetAdjustParam().wDescendLostRate, 3);
  EXPECT_EQ(lines.count("Init VideoParams:"), 1);
}

TEST_F(SubVideoLocalFlowCtrlTest, StepsDownByAShareOfTheTargetDownToTheFloor) {
  videoqostest::Lines lines;
  CSubVideoLocalFlowCtrl ctrl;
  tagLocalFlowResult r;
  // A loss of 20 asks for 20 % of 160 = 32. That would give 128, but the floor holds the target at
  // 140, and the ceiling takes over the old target of 160.
  ctrl.CalcQosParam(20, 0, &r);
  EXPECT_EQ(r.nTargetBitrate, 140);
  EXPECT_EQ(ctrl.GetBitrateUpLimit(), 160);
  EXPECT_EQ(lines.count("LocalFlowCtrl down bitrate to 140kbps nUpLoss=20 nPing=0 uAdjustUnit=32"),
            1);
}

struct SubDownCase {
  int32_t loss;
  int32_t ping;
  uint16_t descendRate;
  int32_t target;
};

class SubVideoLocalFlowCtrlDownTest : public ClockFixture,
                                      public ::testing::WithParamInterface<SubDownCase> {};

TEST_P(SubVideoLocalFlowCtrlDownTest, TheShareDependsOnTheLoss) {
  const SubDownCase c = GetParam();
  CSubVideoLocalFlowCtrl ctrl;
  tagLocalFlowAdjustParam p = ctrl.GetAdjustParam();
  // With the default floor of 140 most of these cases would end at the same value; a floor of 0
  // lets the plain step show.
  p.wLowRate = 0;
  p.wDescendRate = c.descendRate;
  ctrl.SetAdjustParam(p);
  tagLocalFlowResult r;
  ctrl.CalcQosParam(c.loss, c.ping, &r);
  EXPECT_EQ(r.nTargetBitrate, c.target);
}

// The step is a percentage of the target of 160: a loss of 5 falls back on wDescendRate and takes
// 16, while a loss of 20 takes 32. With wDescendRate at 0 the loss no longer sets the share, and a
// flat 60 comes off.
INSTANTIATE_TEST_SUITE_P(Shares, SubVideoLocalFlowCtrlDownTest,
                         ::testing::Values(SubDownCase{5, 0, 10, 144},    // wDescendRate 10 %
                                           SubDownCase{20, 0, 10, 128},   // the loss, 20 %
                                           SubDownCase{49, 0, 10, 82},    // 49 %: 78.4 → 78
                                           SubDownCase{60, 0, 10, 80},    // at most 50 %
                                           SubDownCase{0, 300, 10, 144},  // ping: 10 %
                                           SubDownCase{20, 0, 0, 100}));  // fixed 60

TEST_F(SubVideoLocalFlowCtrlTest, StepsUpOncePerPeriodMinus500Ms) {
  CSubVideoLocalFlowCtrl ctrl;
  tagLocalFlowResult r;
  ctrl.CalcQosParam(0, 0, &r);
  EXPECT_EQ(r.nTargetBitrate, 176);  // 160 x 10 %
  // A period of 6 gives 6 x 1000 - 500 = 5500 ms, so this stops one short of it.
  advance(5499);
  ctrl.CalcQosParam(0, 0, &r);
  EXPECT_EQ(r.nTargetBitrate, 176);
  advance(1);
  ctrl.CalcQosParam(0, 0, &r);
  EXPECT_EQ(r.nTargetBitrate, 193);  // + 17.6, truncated
  advance(6000);
  ctrl.CalcQosParam(0, 0, &r);
  // The step is 10 % of 193, cut to 19. Twice that, 193 + 38 = 231, still fits under the ceiling
  // of 250.
  EXPECT_EQ(r.nTargetBitrate, 212);
  advance(6000);
  // 212 + 2 x 21 is past the ceiling 250, which is above w1stDescendRate
  // (200) and so does not grow.
  ctrl.CalcQosParam(0, 0, &r);
  EXPECT_EQ(r.nTargetBitrate, 212);
  EXPECT_EQ(ctrl.GetBitrateUpLimit(), 250);
}

TEST_F(SubVideoLocalFlowCtrlTest, TheFrameRateFollowsTheTargetWithinItsLimit) {
  CSubVideoLocalFlowCtrl ctrl;
  // A target that never moves (160), and marks moved around it.
  tagLocalFlowAdjustParam p = ctrl.GetAdjustParam();
  // A step up needs a loss strictly below this mark, and a loss of 0 is not below 0. Together with
  // the raised marks for stepping down this keeps the target still.
  p.wAscendLostRate = 0;
  p.wDescendLostRate = 100;
  p.wDescendDelay = 1000;
  ctrl.SetAdjustParam(p);
  // Zeros leave the stored width, height and mode as they are; only the frame rate limit changes,
  // from 5 to 15.
  ASSERT_TRUE(ctrl.SetVideoParam(0, 0, 15, 0));

  const struct {
    uint16_t tenMark;
    uint16_t fiveMark;
    int32_t fps;
  } steps[] = {
      {180, 140, 15},  // between the marks: the current rate
      {180, 160, 5},   // at most the five mark
      {180, 140, 5},   // between again: the rate stays where it was
      {150, 140, 10},  // at least the ten mark
      {150, 0, 10},    // without both marks the current rate holds
  };
  // The rows share one control and depend on their order. Rows one and three have the same marks
  // but give 15 and 5, because between the marks the rate left by the row before holds.
  for (const auto& step : steps) {
    p.w10AscendRate = step.tenMark;
    p.w5DescendRate = step.fiveMark;
    ctrl.SetAdjustParam(p);
    tagLocalFlowResult r;
    ctrl.CalcQosParam(0, 0, &r);
    ASSERT_EQ(r.nTargetBitrate, 160);
    EXPECT_EQ(r.nFps, step.fps) << step.tenMark << " " << step.fiveMark;
  }
  // The limit bounds both caps.
  ASSERT_TRUE(ctrl.SetVideoParam(0, 0, 4, 0));
  p.w10AscendRate = 150;
  p.w5DescendRate = 140;
  ctrl.SetAdjustParam(p);
  tagLocalFlowResult r;
  ctrl.CalcQosParam(0, 0, &r);
  // The target of 160 is past the ten mark, which alone would give 10; the limit of 4 wins.
  EXPECT_EQ(r.nFps, 4);
}

// A requested size and the size expected to be stored. A zero asks for the current value to be
// kept.
struct SizeCase {
  uint32_t width;
  uint32_t height;
  uint32_t storedWidth;
  uint32_t storedHeight;
};

class SubVideoLocalFlowCtrlSizeTest : public ClockFixture,
                                      public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SubVideoLocalFlowCtrlSizeTest, StoresTheCappedRoundedSize) {
  const SizeCase c = GetParam();
  CSubVideoLocalFlowCtrl ctrl;
  EXPECT_TRUE(ctrl.SetVideoParam(c.width, c.height, 0, 0));
  tagSubVideoParam size;
  ctrl.GetVideoParam(&size);
  EXPECT_EQ(size.uiWidth, c.storedWidth);
  EXPECT_EQ(size.uiHeight, c.storedHeight);
  EXPECT_EQ(size.uiFrameRate, 5u);
  EXPECT_EQ(size.uiMode, 1u);
}

// The width is rounded up to a multiple of 16 and capped at 480: 100 becomes 7 x 16 = 112, 470
// becomes 480. The height is only capped at 640, so 600 stays although it is no multiple of 16.
INSTANTIATE_TEST_SUITE_P(Sizes, SubVideoLocalFlowCtrlSizeTest,
                         ::testing::Values(SizeCase{500, 600, 480, 600},
                                           SizeCase{470, 600, 480, 600},
                                           SizeCase{100, 600, 112, 600},
                                           SizeCase{320, 700, 320, 640},
                                           SizeCase{0, 360, 480, 360}));

TEST_F(SubVideoLocalFlowCtrlTest, TheSameSizeIsNoChange) {
  CSubVideoLocalFlowCtrl ctrl;
  EXPECT_FALSE(ctrl.SetVideoParam(480, 640, 5, 1));
  // A new mode on its own counts as a change, even with the same size and rate.
  EXPECT_TRUE(ctrl.SetVideoParam(480, 640, 5, 3));
  EXPECT_FALSE(ctrl.SetVideoParam(480, 640, 5, 3));
  tagSubVideoParam size;
  ctrl.GetVideoParam(&size);
  EXPECT_EQ(size.uiMode, 3u);
}

struct QpGopCase {
  uint32_t width;
  uint32_t height;
  int32_t maxQP;
  int32_t minQP;
  int32_t gop;
};

class SubVideoLocalFlowCtrlQpGopTest : public ClockFixture,
                                       public ::testing::WithParamInterface<QpGopCase> {};

TEST_P(SubVideoLocalFlowCtrlQpGopTest, ComputedQpByWidthAndGopByPixels) {
  const QpGopCase c = GetParam();
  // The constructor's sizes raise the cap from 480 x 640; otherwise the larger cases would be cut
  // down before the QP and GOP are worked out.
  CSubVideoLocalFlowCtrl ctrl(1920, 1200);
  tagLocalFlowAdjustParam p = ctrl.GetAdjustParam();
  p.wQP = 0;
  p.wGop = 0;
  ctrl.SetAdjustParam(p);
  ctrl.SetVideoParam(c.width, c.height, 0, 0);
  tagLocalFlowResult r;
  ctrl.CalcQosParam(5, 0, &r);
  EXPECT_EQ(r.nMaxQP, c.maxQP);
  EXPECT_EQ(r.nMinQP, c.minQP);
  EXPECT_EQ(r.nGop, c.gop);
  EXPECT_EQ(r.nWidth, static_cast<int32_t>(c.width));
  EXPECT_EQ(r.nHeight, static_cast<int32_t>(c.height));
}

// QP goes by width, so both 960 wide cases share 42 and 25. GOP goes by the pixel count: 960 x 720
// = 691200 still gives 60, while 960 x 736 gives 80.
INSTANTIATE_TEST_SUITE_P(Sizes, SubVideoLocalFlowCtrlQpGopTest,
                         ::testing::Values(QpGopCase{480, 640, 42, 25, 60},
                                           QpGopCase{960, 720, 42, 25, 60},  // 691200
                                           QpGopCase{960, 736, 42, 25, 80},  // 706560
                                           QpGopCase{1280, 720, 36, 36, 80},
                                           QpGopCase{1600, 900, 37, 37, 80}));

TEST_F(SubVideoLocalFlowCtrlTest, FecSharesByLossPercent) {
  const struct {
    int32_t loss;
    int32_t fec;
  } cases[] = {{9, 15}, {10, 30}, {17, 30}, {18, 50}};
  for (const auto& c : cases) {
    // A new control for each loss keeps one case's target and timing out of the next.
    CSubVideoLocalFlowCtrl ctrl;
    tagLocalFlowAdjustParam p = ctrl.GetAdjustParam();
    // Zeroing wFecI alone switches all three shares to computed values.
    p.wFecI = 0;
    ctrl.SetAdjustParam(p);
    tagLocalFlowResult r;
    ctrl.CalcQosParam(c.loss, 0, &r);
    EXPECT_EQ(r.nIFec, c.fec) << c.loss;
    EXPECT_EQ(r.nPFec, c.fec) << c.loss;
    EXPECT_EQ(r.nSPFec, c.fec) << c.loss;
  }
  CSubVideoLocalFlowCtrl fixed;
  tagLocalFlowResult r;
  // A loss of 30 would compute a share of 50, so the 15 below shows that fixed values take
  // precedence.
  fixed.CalcQosParam(30, 0, &r);
  EXPECT_EQ(r.nIFec, 15);
  EXPECT_EQ(r.nMaxQP, 35);
  EXPECT_EQ(r.nMinQP, 35);
  EXPECT_EQ(r.nGop, 120);
}

TEST_F(SubVideoLocalFlowCtrlTest, TwoFallsBelowTheFloorCapTheRateUntilTheHoldEnds) {
  videoqostest::Lines lines;
  CSubVideoLocalFlowCtrl ctrl;
  int32_t bitrate = -1;
  int32_t fms = -1;
  EXPECT_FALSE(ctrl.LimitBitrate(480, 640, 100, &bitrate, &fms));
  EXPECT_EQ(lines.count("CConferenceQosStrategy::GetEncTable,idx=0"), 1);
  EXPECT_FALSE(ctrl.LimitBitrate(480, 640, 70, &bitrate, &fms));  // first fall
  advance(60000);
  // The rate has to recover before another fall can count, which is why 100 comes between the two
  // calls with 70.
  EXPECT_FALSE(ctrl.LimitBitrate(480, 640, 100, &bitrate, &fms));
  advance(60000);
  EXPECT_TRUE(ctrl.LimitBitrate(480, 640, 70, &bitrate, &fms));  // second, within 180 s
  EXPECT_EQ(bitrate, 50);
  EXPECT_EQ(fms, 0);
  EXPECT_EQ(ctrl.GetBitrateTarget(), 50);

  advance(29999);
  // Clearing the variable shows that a call during the hold writes the cap again, and not that an
  // old 50 was left over.
  bitrate = -1;
  EXPECT_TRUE(ctrl.LimitBitrate(480, 640, 60, &bitrate, &fms));
  EXPECT_EQ(bitrate, 50);
  advance(1);
  EXPECT_FALSE(ctrl.LimitBitrate(480, 640, 60, &bitrate, &fms));  // 30 s: the watch resets

  // One further fall alone caps nothing.
  EXPECT_FALSE(ctrl.LimitBitrate(480, 640, 100, &bitrate, &fms));
  // This is the first fall of a new count. Had the 60 passed at the end of the hold counted as
  // one, this call would be the second and would cap the rate.
  EXPECT_FALSE(ctrl.LimitBitrate(480, 640, 70, &bitrate, &fms));
}

TEST_F(SubVideoLocalFlowCtrlTest, FallsFurtherApartThanTheWindowStartANewCount) {
  CSubVideoLocalFlowCtrl ctrl;
  int32_t bitrate = 0;
  int32_t fms = 0;
  ctrl.LimitBitrate(480, 640, 100, &bitrate, &fms);
  EXPECT_FALSE(ctrl.LimitBitrate(480, 640, 70, &bitrate, &fms));
  ctrl.LimitBitrate(480, 640, 100, &bitrate, &fms);
  // One millisecond past the 180 s window, so the next fall becomes the first of a new count. The
  // fall at 79 comes 1000 ms after it and completes the pair.
  advance(180001);
  EXPECT_FALSE(ctrl.LimitBitrate(480, 640, 70, &bitrate, &fms));
  ctrl.LimitBitrate(480, 640, 100, &bitrate, &fms);
  advance(1000);
  EXPECT_TRUE(ctrl.LimitBitrate(480, 640, 79, &bitrate, &fms));
  EXPECT_EQ(bitrate, 50);
}

TEST_F(SubVideoLocalFlowCtrlTest, ASizeBeyondTheTableIsNotWatched) {
  CSubVideoLocalFlowCtrl ctrl;
  int32_t bitrate = 0;
  int32_t fms = 0;
  // Four falls in quick succession would be capped from the second on for a size in the table.
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(ctrl.LimitBitrate(2560, 1440, 100, &bitrate, &fms));
    EXPECT_FALSE(ctrl.LimitBitrate(2560, 1440, 70, &bitrate, &fms));
  }
}

}  // namespace localflowctrl_test
