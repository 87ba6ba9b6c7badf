#include "avkit/platform_client/AVGSDK/Common/AVGEncoderOverride.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/AppPaths.h"

namespace avgencoverride_test {

constexpr int32_t kUnset = -1;

tagAVGMainEncParam unsetMain() {
  tagAVGMainEncParam p;
  p.Codec = p.Width = p.Height = p.BR = p.FPS = p.GopType = p.GOP = p.Revuz = p.HwEnc = p.MINQP =
      p.MAXQP = p.RcVbvRate = kUnset;
  return p;
}
tagAVGMiniEncParam unsetMini() {
  tagAVGMiniEncParam p;
  p.Width = p.Height = p.BR = p.FPS = p.GopType = p.HwEnc = kUnset;
  return p;
}

bool sameMain(const tagAVGMainEncParam& a, const tagAVGMainEncParam& b) {
  return a.Codec == b.Codec && a.Width == b.Width && a.Height == b.Height && a.BR == b.BR &&
         a.FPS == b.FPS && a.GopType == b.GopType && a.GOP == b.GOP && a.Revuz == b.Revuz &&
         a.HwEnc == b.HwEnc && a.MINQP == b.MINQP && a.MAXQP == b.MAXQP &&
         a.RcVbvRate == b.RcVbvRate;
}
bool sameMini(const tagAVGMiniEncParam& a, const tagAVGMiniEncParam& b) {
  return a.Width == b.Width && a.Height == b.Height && a.BR == b.BR && a.FPS == b.FPS &&
         a.GopType == b.GopType && a.HwEnc == b.HwEnc;
}

struct OverrideCase {
  const char* name;
  std::string file;
  // What the records hold afterwards, starting from all kUnset.
  tagAVGMainEncParam main;
  tagAVGMiniEncParam mini;
};

OverrideCase make(const char* name, std::string file, void (*edit)(tagAVGMainEncParam&,
                                                                   tagAVGMiniEncParam&)) {
  OverrideCase c{name, std::move(file), unsetMain(), unsetMini()};
  edit(c.main, c.mini);
  return c;
}

class AVGEncoderOverrideTest : public ::testing::TestWithParam<OverrideCase> {
 protected:
  plat::ScopedTestHome home_;
};

TEST_P(AVGEncoderOverrideTest, AppliesTheFile) {
  const OverrideCase& c = GetParam();
  {
    std::ofstream out(plat::AppPaths::documents() + "/aConfig.txt", std::ios::binary);
    out << c.file;
  }
  tagAVGMainEncParam main = unsetMain();
  tagAVGMiniEncParam mini = unsetMini();
  EXPECT_EQ(ApplyEncoderOverrideFile({&main, &mini}), 1);
  EXPECT_TRUE(sameMain(main, c.main));
  EXPECT_TRUE(sameMini(mini, c.mini));
  EXPECT_EQ(main.BR, c.main.BR);
  EXPECT_EQ(mini.BR, c.mini.BR);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AVGEncoderOverrideTest,
    ::testing::Values(
        make("BitRate", "BR=800\n", [](tagAVGMainEncParam& m, tagAVGMiniEncParam&) { m.BR = 800; }),
        make("EmptyValueIsZero", "BR=\n",
             [](tagAVGMainEncParam& m, tagAVGMiniEncParam&) { m.BR = 0; }),
        make("LowerCaseKeyIgnored", "br=800\n", [](tagAVGMainEncParam&, tagAVGMiniEncParam&) {}),
        make("SmallStreamOnly", "MINIBR=200\n",
             [](tagAVGMainEncParam&, tagAVGMiniEncParam& s) { s.BR = 200; }),
        make("LastShortLineWithoutLineFeedSkipped", "BR=800\nQ=",
             [](tagAVGMainEncParam& m, tagAVGMiniEncParam&) { m.BR = 800; }),
        make("LastShortLineWithLineFeedParsedAndIgnored", "FPS=15\nQ=\n",
             [](tagAVGMainEncParam& m, tagAVGMiniEncParam&) { m.FPS = 15; }),
        make("LastLineWithoutLineFeedParsed", "GOP=4",
             [](tagAVGMainEncParam& m, tagAVGMiniEncParam&) { m.GOP = 4; }),
        make("DecimalConversion", "Width= 640px\nHeight=abc\nMAXQP=-3\nNoEquals\n",
             [](tagAVGMainEncParam& m, tagAVGMiniEncParam&) {
               m.Width = 640;
               m.Height = 0;
               m.MAXQP = -3;
             }),
        make("EveryMainKey",
             "Codec=5\nWidth=1\nHeight=2\nBR=3\nFPS=4\nGopType=6\nGOP=7\nRevuz=8\nHwEnc=9\n"
             "MINQP=10\nMAXQP=11\nRcVbvRate=12\n",
             [](tagAVGMainEncParam& m, tagAVGMiniEncParam&) {
               m = {5, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12};
             }),
        make("EverySmallKey",
             "MINIWidth=1\nMINIHeight=2\nMINIBR=3\nMINIFPS=4\nMINIGopType=5\nMINIHwEnc=6\n",
             [](tagAVGMainEncParam&, tagAVGMiniEncParam& s) { s = {1, 2, 3, 4, 5, 6}; }),
        make("LongLineReadInPieces", std::string(255, 'x') + "BR=7\n",
             [](tagAVGMainEncParam& m, tagAVGMiniEncParam&) { m.BR = 7; }),
        make("LaterLineWins", "BR=1\r\nBR=2\n",
             [](tagAVGMainEncParam& m, tagAVGMiniEncParam&) { m.BR = 2; })),
    [](const ::testing::TestParamInfo<OverrideCase>& info) { return std::string(info.param.name); });

TEST(AVGEncoderOverrideFileTest, AbsentRecordsAndAMissingFileAreLeftAlone) {
  plat::ScopedTestHome home;
  tagAVGMainEncParam main = unsetMain();
  tagAVGMiniEncParam mini = unsetMini();
  EXPECT_EQ(ApplyEncoderOverrideFile({&main, &mini}), 1);
  EXPECT_TRUE(sameMain(main, unsetMain()));
  EXPECT_TRUE(sameMini(mini, unsetMini()));

  {
    std::ofstream out(plat::AppPaths::documents() + "/aConfig.txt");
    out << "BR=800\nMINIBR=200\n";
  }
  EXPECT_EQ(ApplyEncoderOverrideFile({nullptr, &mini}), 1);
  EXPECT_EQ(mini.BR, 200);
  EXPECT_EQ(ApplyEncoderOverrideFile({&main, nullptr}), 1);
  EXPECT_EQ(main.BR, 800);
  EXPECT_EQ(ApplyEncoderOverrideFile({}), 1);
}

}  // namespace avgencoverride_test
