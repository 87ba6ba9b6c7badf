/*
 * Checks the screen share's quality strategy, which wraps the flow control and turns its results
 * into encoder settings. GetVideoQosParam chooses between local and server control; under local
 * control, hello ends and new capture sizes run further rounds and return 1 only if there is
 * something new to apply. Pushes change the parameters for later rounds but return 0 themselves.
 * The last tests cover the engine settings, the ability masks and the capture size.
 */
#include <gtest/gtest.h>

#include <string>

#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/SubScreenQosStrategy.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosTestSupport.h"

namespace subscreenqos_test {

using videoqostest::Bytes;
using videoqostest::ClockFixture;
using videoqostest::Counted;
using videoqostest::OptionPtr;
using videoqostest::putLe16;
using videoqostest::setBuf;
using videoqostest::TierCase;

// Writes down the encoder settings it is given, in order.
class RecordingEngine : public CMultiMediaEngine {
 public:
  RecordingEngine() : CMultiMediaEngine(tag_bi_stru16(u"/data")) {}
  // The overrides note the call and then pass it on to the base class, so the engine's getters
  // still return what was really set.
  int32_t SetEncFitInside(uint8_t value) override {
    calls += "A=" + std::to_string(value) + " ";
    return CMultiMediaEngine::SetEncFitInside(value);
  }
  int32_t EnableOptionBlock() override {
    calls += "B ";
    return CMultiMediaEngine::EnableOptionBlock();
  }
  int32_t SetSmoothSend(bool value) override {
    calls += "C=" + std::to_string(value) + " ";
    return CMultiMediaEngine::SetSmoothSend(value);
  }
  int32_t SetEncRateValue(uint32_t value) override {
    calls += "D=" + std::to_string(value) + " ";
    return CMultiMediaEngine::SetEncRateValue(value);
  }
  std::string calls;
};

void expectTier(const tagVideoQosParam& out, uint32_t iPkg, uint32_t spPkg, uint32_t pPkg,
                uint32_t iSize, uint32_t spSize, uint32_t pSize) {
  videoqostest::expectTier(out, TierCase{0, iPkg, spPkg, pPkg, iSize, spSize, pSize});
}

// The strategy starts without local control. A test that expects hello ends or pushes to reach the
// flow control must first call GetVideoQosParam with false.
class ConferenceQosTest : public ClockFixture {
 protected:
  Counted<CConferenceQosStrategy> strategy;
};

TEST_F(ConferenceQosTest, GettingTheSettingsTurnsLocalControlOnAtTierFive) {
  tagVideoQosParam out;
  ASSERT_EQ(strategy->GetVideoQosParam(&out, false), 1);
  EXPECT_TRUE(strategy->IsLocalControl());
  expectTier(out, 2, 1, 1, 500, 450, 400);
  EXPECT_EQ(out.uiIMtu, 1300u);
  EXPECT_EQ(out.uiSPMtu, 1350u);
  EXPECT_EQ(out.uiPMtu, 1350u);
  EXPECT_EQ(out.uiFecType, 0u);
  // The flow control's first round at 5 % loss: 160 down by 10 % to 144.
  EXPECT_EQ(out.big.uiCodec, tagVideoQosParam::kCodecH264);
  EXPECT_EQ(out.big.uiWidth, 480u);
  EXPECT_EQ(out.big.uiHeight, 640u);
  EXPECT_EQ(out.big.uiBitRate, 144u);
  EXPECT_EQ(out.big.uiFps, 5u);
  EXPECT_EQ(out.big.uiGopType, 5u);
  EXPECT_EQ(out.big.uiMinQP, 35u);
  EXPECT_EQ(out.big.uiMaxQP, 35u);
  EXPECT_EQ(out.uiGop, 120u);
  EXPECT_EQ(out.uiIFecPrecent, 15u);
  EXPECT_EQ(out.uiEncMode, 0u);
  EXPECT_EQ(out.uiRcVbvRate, 30u);

  // Asking for server control also returns 1, but it switches local control off again.
  EXPECT_EQ(strategy->GetVideoQosParam(&out, true), 1);
  EXPECT_FALSE(strategy->IsLocalControl());
}

class ConferenceQosTierTest : public ConferenceQosTest,
                              public ::testing::WithParamInterface<TierCase> {};

TEST_P(ConferenceQosTierTest, HelloEndsUseTheWholePercentTier) {
  const TierCase c = GetParam();
  tagVideoQosParam out;
  strategy->GetVideoQosParam(&out, false);
  // The call above has already used up one round at 5 %. Without this wait the 500 case would
  // repeat the same loss and result, and OnHelloEnd would return 0; after it the target moves from
  // 144 to the floor of 140.
  advance(6000);
  tagVideoQosParam next;
  ASSERT_EQ(strategy->OnHelloEnd(0, c.upLoss, &next), 1);
  videoqostest::expectTier(next, c);
}

// The loss arrives in hundredths of a percent and is cut to whole percents before the tier is
// chosen: 499 becomes 4 and stays in the lowest tier, 500 becomes 5 and moves up, and 1000 and
// 1999 become 10 and 19 and share one.
INSTANTIATE_TEST_SUITE_P(Tiers, ConferenceQosTierTest,
                         ::testing::Values(TierCase{499, 2, 1, 0, 600, 550, 500},
                                           TierCase{500, 2, 1, 1, 500, 450, 400},
                                           TierCase{1000, 3, 2, 1, 500, 450, 400},
                                           TierCase{1999, 3, 2, 1, 500, 450, 400},
                                           TierCase{2500, 4, 3, 2, 500, 450, 400}));

TEST_F(ConferenceQosTest, AHelloEndLogsItsNewSettingsAndRepeatsNothing) {
  videoqostest::Lines lines;
  tagVideoQosParam out;
  strategy->GetVideoQosParam(&out, false);
  advance(6000);
  tagVideoQosParam next;
  ASSERT_EQ(strategy->OnHelloEnd(0, 2500, &next), 1);
  EXPECT_EQ(next.big.uiBitRate, 140u);  // 144 down 25 %, held at the floor
  EXPECT_EQ(lines.count("CConferenceQosStrategy::OnHelloEnd New CtrlByLocalFlow:"), 1);
  EXPECT_EQ(lines.count("m_nUpLoss[25] nTargetBitrate[140] nFps[5] nIFec[15] nPFec[15] "
                        "nSPFec[15] nMaxQP[35] nMinQP[35] nGop[120] nFms[0], nWidth[480] "
                        "nHeight[640]"),
            1);

  tagVideoQosParam untouched;
  // An arbitrary marker: if it survives, a return of 0 really left the caller's settings alone.
  untouched.big.uiWidth = 4321;
  EXPECT_EQ(strategy->OnHelloEnd(0, 2500, &untouched), 0);  // same loss, same result
  EXPECT_EQ(untouched.big.uiWidth, 4321u);
  // 2550 is cut to 25 like 2500, so the round sees the same loss and yields the same result.
  EXPECT_EQ(strategy->OnHelloEnd(0, 2550, &untouched), 0);  // still 25 %
}

TEST(ConferenceQosFillTest, LargePicturesSwitchTheEncodeMode) {
  // The mode switches on the pixel count, above 960 x 720 = 691200. One more line, 960 x 721 =
  // 692160, is enough for mode 1.
  const struct {
    int32_t width, height;
    uint32_t mode;
  } cases[] = {{1280, 720, 1}, {960, 720, 0}, {960, 721, 1}, {480, 640, 0}};
  for (const auto& c : cases) {
    tagLocalFlowResult r;
    r.nWidth = c.width;
    r.nHeight = c.height;
    r.nTargetBitrate = 300;
    r.nFps = 10;
    // Different numbers for the three shares make a mix-up between I, P and SP visible.
    r.nIFec = 11;
    r.nPFec = 12;
    r.nSPFec = 13;
    r.nMaxQP = 36;
    r.nMinQP = 30;
    r.nGop = 80;
    tagVideoQosParam out;
    // Set to a nonzero value so that the 0 expected below proves the field is written, not
    // skipped.
    out.uiFms = 9;
    CConferenceQosStrategy::FillFromResult(r, 0, &out);
    EXPECT_EQ(out.uiEncMode, c.mode) << c.width << "x" << c.height;
    EXPECT_EQ(out.big.uiWidth, static_cast<uint32_t>(c.width));
    EXPECT_EQ(out.big.uiBitRate, 300u);
    EXPECT_EQ(out.big.uiFps, 10u);
    EXPECT_EQ(out.big.uiMinQP, 30u);
    EXPECT_EQ(out.big.uiMaxQP, 36u);
    EXPECT_EQ(out.uiIFecPrecent, 11u);
    EXPECT_EQ(out.uiPFecPercent, 12u);
    EXPECT_EQ(out.uiSPFecPercent, 13u);
    EXPECT_EQ(out.uiGop, 80u);
    EXPECT_EQ(out.uiFms, 0u);
    expectTier(out, 2, 1, 0, 600, 550, 500);
  }
}

// Builds a block of 16-bit little-endian values, two bytes each, so five values make the ten bytes
// that the log line reports.
Bytes subBlock(std::initializer_list<uint16_t> values) {
  Bytes b;
  size_t offset = 0;
  for (uint16_t v : values) {
    putLe16(b, offset, v);
    offset += 2;
  }
  return b;
}

TEST_F(ConferenceQosTest, ATenByteBlockSuppliesFiveFieldsAndZerosForTheRest) {
  videoqostest::Lines lines;
  tagVideoQosParam out;
  strategy->GetVideoQosParam(&out, false);
  OptionPtr option;
  setBuf(option->bufSubVideoQos, subBlock({300, 400, 100, 8, 2}));
  // A return of 0 means no settings to apply right now; the new parameters are stored all the same
  // and count from the next round.
  EXPECT_EQ(strategy->OnRecv0x1BScPush(option.get(), &out), 0);

  // Fields not named here stay zero, and the comparison covers them. A short block therefore
  // clears values such as the GOP of 120 and the QP of 35 instead of keeping them.
  tagLocalFlowAdjustParam want;
  want.wDefaultRate = 300;
  want.wHighRate = 400;
  want.wLowRate = 100;
  want.wAdjustPeriod = 8;
  want.wAscendLostRate = 2;
  EXPECT_EQ(strategy->LocalFlowCtrl().GetAdjustParam(), want);
  EXPECT_EQ(strategy->LastSubVideoParam(), want);
  EXPECT_EQ(strategy->LocalFlowCtrl().GetBitrateTarget(), 144);  // target kept
  EXPECT_EQ(lines.count("CConferenceQosStrategy::OnRecv0x1BScPush bufSubVideoQosParam"), 1);
  EXPECT_EQ(lines.count("CConferenceQosStrategy::Handle0x1BScPush_SubVideoQosParam ulen[10]"), 1);
  EXPECT_EQ(lines.count("CSubVideoLocalFlowCtrl::SetAdjustParam:"), 1);
}

TEST_F(ConferenceQosTest, AWholeBlockMovesTheLossRatesToTheEnd) {
  tagVideoQosParam out;
  strategy->GetVideoQosParam(&out, false);
  // The block's order: default, high, low, period, ascend loss, descend
  // loss, ascend delay, descend delay, ascend rate, descend rate, first
  // descend, ten ascend, five descend, GOP, FEC I, P, SP, QP.
  const Bytes block = subBlock({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
  strategy->Handle0x1BScPush_SubVideoQosParam(block.data(), static_cast<uint32_t>(block.size()));
  const tagLocalFlowAdjustParam& p = strategy->LocalFlowCtrl().GetAdjustParam();
  const uint16_t got[] = {p.wDefaultRate,  p.wHighRate,       p.wLowRate,
                          p.wAdjustPeriod, p.wAscendDelay,    p.wDescendDelay,
                          p.wAscendRate,   p.wDescendRate,    p.w1stDescendRate,
                          p.w10AscendRate, p.w5DescendRate,   p.wGop,
                          p.wFecI,         p.wFecP,           p.wFecSP,
                          p.wQP,           p.wAscendLostRate, p.wDescendLostRate,
                          p.wUdtUpLoss,    p.wUdtDownLoss};
  // The loss rates, fifth and sixth in the block, come after the QP in this list. The two UDT
  // marks have no place in the block and end up as 0.
  const uint16_t want[] = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 5, 6, 0, 0};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(got[i], want[i]) << i;
}

TEST_F(ConferenceQosTest, WithoutLocalControlABlockIsKeptNotApplied) {
  const tagLocalFlowAdjustParam defaults = strategy->LocalFlowCtrl().GetAdjustParam();
  OptionPtr option;
  setBuf(option->bufSubVideoQos, subBlock({300, 400, 100, 8, 2}));
  tagVideoQosParam out;
  EXPECT_EQ(strategy->OnRecv0x1BScPush(option.get(), &out), 0);
  EXPECT_EQ(strategy->LocalFlowCtrl().GetAdjustParam(), defaults);
  // The block is remembered even though the flow control still has its defaults.
  EXPECT_EQ(strategy->LastSubVideoParam().wDefaultRate, 300);
  EXPECT_EQ(strategy->OnHelloEnd(0, 2500, &out), 0);

  // Server control asked for explicitly: the same.
  strategy->GetVideoQosParam(&out, true);
  EXPECT_EQ(strategy->OnHelloEnd(0, 2500, &out), 0);
}

TEST_F(ConferenceQosTest, APushWithoutTheBlockDoesNothing) {
  videoqostest::Lines lines;
  tagVideoQosParam out;
  strategy->GetVideoQosParam(&out, false);
  OptionPtr option;
  option->dwFlag = EAOF_H264ENC;
  // A codec selection is the camera's business; without a sub-video block this strategy ignores
  // the push, and it treats a null push the same way.
  setBuf(option->bufCodec[1], {0x30});
  EXPECT_EQ(strategy->OnRecv0x1BScPush(option.get(), &out), 0);
  EXPECT_EQ(strategy->OnRecv0x1BScPush(nullptr, &out), 0);
  EXPECT_EQ(lines.count("CConferenceQosStrategy::OnRecv0x1BScPush bufSubVideoQosParam"), 0);
}

TEST_F(ConferenceQosTest, ADecodedPushCarriesTheBlockToTheFlowControl) {
  tagVideoQosParam out;
  strategy->GetVideoQosParam(&out, false);
  // count 0; tag 19 (sub-video block), 4 bytes: default 200, high 300.
  const Bytes body = roomtest::hex("0000 0013 0004 c800 2c01");
  OptionPtr option(videoqostest::decodeOption(body));
  ASSERT_NE(option.get(), nullptr);
  EXPECT_EQ(strategy->OnRecv0x1BScPush(option.get(), &out), 0);
  EXPECT_EQ(strategy->LocalFlowCtrl().GetAdjustParam().wDefaultRate, 200);
  EXPECT_EQ(strategy->LocalFlowCtrl().GetAdjustParam().wHighRate, 300);
  EXPECT_EQ(strategy->LocalFlowCtrl().GetAdjustParam().wLowRate, 0);
}

TEST(ConferenceQosEngineTest, SetsTheFourEncoderSettingsInOrder) {
  Counted<CConferenceQosStrategy> strategy;
  Counted<RecordingEngine> engine;
  strategy->SetVideoLogic(engine.get());
  // The settings are applied as soon as the engine is handed over. The string compares order as
  // well as values, and the trailing space belongs to the last entry.
  EXPECT_EQ(engine->calls, "B A=1 D=200 C=1 ");

  EXPECT_EQ(engine->OptionBlock(), 1);
  EXPECT_EQ(engine->EncFitInside(), 1);
  EXPECT_EQ(engine->SmoothSend(), 1);
  EXPECT_EQ(engine->EncRateValue(), 200u);

  // Anything but an engine is left alone.
  strategy->SetVideoLogic(nullptr);
  Counted<CAVGVideoLogic> logic;
  // There is nothing to compare here; the call just has to cope with an object that is not an
  // engine.
  strategy->SetVideoLogic(logic.get());
}

TEST(ConferenceQosEngineTest, FillsTheOpenMasks) {
  Counted<CConferenceQosStrategy> strategy;
  EXPECT_EQ(strategy->FillVideoLimit(nullptr, nullptr, nullptr), 0);
  OptionPtr option;
  ASSERT_EQ(strategy->FillVideoLimit(nullptr, option.get(), nullptr), 1);
  // The bytes are a count of 4, then a tag, a length and a mask for each of the tags 2 to 5.
  EXPECT_EQ(videoqostest::encodeOption(option.get()), roomtest::hex("0004"
                                                                    "0002 0002 ffff"
                                                                    "0003 0004 ffff0f00"
                                                                    "0004 0002 ffff"
                                                                    "0005 0004 ffffffff"));
  // Abilities are not the screen share's concern.
  strategy->SetCameraAbility(2);
  strategy->SetCPUVideoAbility(40);
  OptionPtr again;
  strategy->FillVideoLimit(nullptr, again.get(), nullptr);
  // Slot 1 belongs to tag 3 and still holds the mask from above, so the two ability calls had no
  // influence.
  EXPECT_EQ(videoqostest::bytesOf(again->bufCodec[1]), roomtest::hex("ffff0f00"));
}

TEST_F(ConferenceQosTest, ANewCaptureSizeRefillsTheSettings) {
  tagVideoQosParam out;
  strategy->GetVideoQosParam(&out, false);

  tagVideoQosParam same;
  // These are the values the flow control starts with, so nothing changes and there is nothing to
  // apply.
  EXPECT_EQ(strategy->UpdateEncodeSize(tagVideoEncodeSize{480, 640, 5, 1}, &same), 0);

  tagVideoQosParam resized;
  // The adjust period has not passed, so the bitrate holds; the new size alone makes the result
  // differ.
  ASSERT_EQ(strategy->UpdateEncodeSize(tagVideoEncodeSize{320, 480, 8, 3}, &resized), 1);
  EXPECT_EQ(resized.big.uiWidth, 320u);
  EXPECT_EQ(resized.big.uiHeight, 480u);
  expectTier(resized, 2, 1, 1, 500, 450, 400);  // the last up-loss, 5 %

  uint32_t state = 0;
  EXPECT_EQ(strategy->GetAdjustState(&state), 1);
  // The state handed out is the mode from the last size update.
  EXPECT_EQ(state, 3u);
  tagVideoQosParam size;
  EXPECT_EQ(strategy->GetEncodeSize(&size), 1);
  EXPECT_EQ(size.big.uiWidth, 320u);
  EXPECT_EQ(size.big.uiHeight, 480u);

  // A change that leaves the result as it was (only the mode, within the
  // adjust period) gives nothing to apply.
  tagVideoQosParam modeOnly;
  EXPECT_EQ(strategy->UpdateEncodeSize(tagVideoEncodeSize{320, 480, 8, 2}, &modeOnly), 0);
  // Outside mode 3 the size is not handed out.
  tagVideoQosParam notHanded;
  // The mode 2 from the update above was stored although that call returned 0, which is why the
  // size stays at zero here.
  strategy->GetEncodeSize(&notHanded);
  EXPECT_EQ(notHanded.big.uiWidth, 0u);
}

}  // namespace subscreenqos_test
