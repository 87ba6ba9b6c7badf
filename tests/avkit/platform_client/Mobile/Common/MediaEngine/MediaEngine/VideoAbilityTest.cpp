// The video ability table: the capabilities of this terminal's codecs per
// family and codec type, the model-code limits of the hardware codecs, the
// system-version gate and the fixed entries 0 and 1, and the engine's
// client strings.
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoAbility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Enc.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H265Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Enc.h"
#include "platform/BuildSettings.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineTestSupport.h"

namespace videoability_test {

using Row = std::vector<uint32_t>;

Row RowOf(const VideoAbilityTable t, int i) { return Row(t[i], t[i] + kVideoAbilityWords); }

// A codec whose capability is scripted.
class FixedCapability final : public VCodec {
 public:
  explicit FixedCapability(tagVCodecCapability c) : c_(c) {}
  int Init(const void*) override { return 1; }
  int Uninit() override { return 1; }
  void SetCallback(void*, VCodecOutputFn, uintptr_t) override {}
  int GetCapability(tagVCodecCapability* c) override {
    *c = c_;
    ++asked;
    return 1;
  }
  int Process(const uint8_t*, int32_t, uint32_t, int32_t) override { return 0; }
  int Param(int32_t, int32_t*) override { return 0; }
  int asked = 0;

 private:
  tagVCodecCapability c_;
};

tagVCodecCapability Cap(int32_t w, int32_t h, int32_t rate, int32_t fps, int32_t cls) {
  tagVCodecCapability c;
  c.maxWidth = w;
  c.maxHeight = h;
  c.rate = rate;
  c.frameRate = fps;
  c.codecClass = cls;
  return c;
}

TEST(VideoAbilityTest, TheReportedCodecTypeFillsItsEntryAndTheLowerOnes) {
  Hd264Dec hwDec;
  FixedCapability swEnc(Cap(480, 360, 10125, 15, 4));
  FixedCapability swDec(Cap(1920, 1200, 270000, 30, 7));
  FixedCapability hevc(Cap(1, 1, 1, 1, 5));
  tagVideoAbilityCodecs codecs;
  codecs.pSwEnc = &swEnc;
  codecs.pSwDec = &swDec;
  codecs.pHevcDec = &hevc;
  codecs.pHwDec = &hwDec;
  VideoAbilityTable t = {};
  ASSERT_EQ(FillVideoAbility(codecs, 12, 10, t), 1);
  // The hardware decoder reports type 5: entries 12, 11, 10.
  EXPECT_EQ(RowOf(t, 12), (Row{5, 2, 1200, 1920, 30, 5120, 270000, 1, 1}));
  EXPECT_EQ(RowOf(t, 11), (Row{4, 2, 1200, 1920, 30, 5120, 270000, 1, 1}));
  EXPECT_EQ(RowOf(t, 10), (Row{3, 2, 1200, 1920, 30, 5120, 270000, 1, 1}));
  // Type 4 fills 4 and 2, not 6; a type beyond 5 fills only the entry for 3.
  EXPECT_EQ(RowOf(t, 4), (Row{4, 1, 360, 480, 15, 5120, 10125, 1, 0}));
  EXPECT_EQ(RowOf(t, 2), (Row{3, 1, 360, 480, 15, 5120, 10125, 1, 0}));
  EXPECT_EQ(RowOf(t, 6), Row(9, 0));
  EXPECT_EQ(RowOf(t, 3), (Row{3, 2, 1200, 1920, 30, 5120, 270000, 1, 0}));
  EXPECT_EQ(RowOf(t, 5), Row(9, 0));
  EXPECT_EQ(RowOf(t, 7), Row(9, 0));
  // The HEVC decoder owns no entry; 8 and 9 stay empty, and so do the
  // hardware encoder's without an encoder.
  EXPECT_EQ(hevc.asked, 0);
  for (int i : {8, 9, 13, 14, 15}) EXPECT_EQ(RowOf(t, i), Row(9, 0)) << i;
  EXPECT_EQ(RowOf(t, 0), (Row{2, 1, 480, 640, 20, 1024, 24000, 1, 0}));
  EXPECT_EQ(RowOf(t, 1), (Row{2, 2, 480, 640, 20, 1024, 24000, 1, 0}));
}

TEST(VideoAbilityTest, HardwareEntriesFollowTheModelCodeAndTheSystemVersion) {
  struct {
    int32_t model;
    int32_t system;
    Row dec12;
    Row enc15;
  } cases[] = {
      // Below version 8 no hardware entry.
      {12, 7, Row(9, 0), Row(9, 0)},
      // Model 11: the encoder gets 1280 x 720 at 20.
      {11, 10, Row{5, 2, 1200, 1920, 30, 5120, 270000, 1, 1}, Row{5, 1, 720, 1280, 20, 5120, 0, 1, 1}},
      // Model 12 keeps what the encoder reports for its empty record: nothing.
      {12, 10, Row{5, 2, 1200, 1920, 30, 5120, 270000, 1, 1}, Row(9, 0)},
      // Below 8 the decoder is held to 1920 x 1080; below 9 the encoder to
      // 640 x 480 at 15.
      {7, 8, Row{5, 2, 1080, 1920, 30, 5120, 270000, 1, 1}, Row{5, 1, 480, 640, 15, 5120, 0, 1, 1}},
      {102, 9, Row{5, 2, 1200, 1920, 30, 5120, 270000, 1, 1}, Row{5, 1, 480, 640, 15, 5120, 0, 1, 1}},
      {500, 9, Row{5, 2, 1200, 1920, 30, 5120, 270000, 1, 1}, Row{5, 1, 720, 1280, 20, 5120, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    Hd264Dec hwDec;
    Hd264Enc hwEnc;
    tagVideoAbilityCodecs codecs;
    codecs.pHwDec = &hwDec;
    codecs.pHwEnc = &hwEnc;
    VideoAbilityTable t = {};
    FillVideoAbility(codecs, c.model, c.system, t);
    EXPECT_EQ(RowOf(t, 12), c.dec12) << c.model << " " << c.system;
    EXPECT_EQ(RowOf(t, 15), c.enc15) << c.model << " " << c.system;
    Row enc13 = c.enc15;
    if (!enc13.empty() && enc13[0] != 0) enc13[0] = 3;
    EXPECT_EQ(RowOf(t, 13), enc13) << c.model << " " << c.system;
  }
}

class VideoAbilityEngineTest : public ::testing::Test {
 protected:
  void TearDown() override { plat::BuildSettings::shared().resetForTesting(); }
  mediaenginetest::FakeFactory factory_;
};

TEST_F(VideoAbilityEngineTest, TheEngineFillsTheTableAndTheClientStrings) {
  plat::BuildSettings::shared().overrideForTesting("device.model", "iPhone9,1");
  plat::BuildSettings::shared().overrideForTesting("device.systemVersion", "10.3");
  mediaenginetest::EngineRef engine(0);
  tagQualityStat q{};
  ASSERT_EQ(engine->GetQualityStat(&q), 1);
  EXPECT_EQ(std::u16string(q.strVendor.c_str()), u"apple");
  EXPECT_EQ(std::u16string(q.strOs.c_str()), u"ios");
  EXPECT_EQ(std::u16string(q.strOsType.c_str()), u"ios");
  EXPECT_EQ(std::u16string(q.strMachine.c_str()), u"iPhone9,1");
  EXPECT_EQ(std::u16string(q.strOsVersion.c_str()), u"10.3");
  EXPECT_EQ(q.stVideoAbility[0][0], 2u);
  EXPECT_EQ(q.stVideoAbility[12][0], 5u);
  EXPECT_EQ(q.stVideoAbility[12][8], 1u);
  EXPECT_EQ(q.stVideoAbility[2][0], 3u);
  EXPECT_EQ(q.stVideoAbility[3][1], 2u);

  plat::BuildSettings::shared().overrideForTesting("device.systemVersion", "7.1");
  mediaenginetest::EngineRef old(0);
  tagQualityStat q7{};
  ASSERT_EQ(old->GetQualityStat(&q7), 1);
  for (int i = 10; i < 16; ++i) EXPECT_EQ(q7.stVideoAbility[i][0], 0u) << i;
  EXPECT_EQ(q7.stVideoAbility[6][0], 5u);
}

}  // namespace videoability_test
