#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/AppPaths.h"

namespace terminalinfo_test {

struct CpuInfoCase {
  const char* name;
  std::string text;
  uint64_t mhz;
};

class CpuInfoTest : public ::testing::TestWithParam<CpuInfoCase> {};

TEST_P(CpuInfoTest, ReadsTheHighestFrequency) {
  EXPECT_EQ(CTerminalInfo::CpuMhzFromCpuInfo(GetParam().text), GetParam().mhz);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CpuInfoTest,
    ::testing::Values(
        CpuInfoCase{"TwoCores", "processor\t: 0\ncpu MHz\t\t: 1800.250\nprocessor\t: 1\ncpu MHz\t\t: 2400.999\n", 2400},
        CpuInfoCase{"NoFrequency", "processor\t: 0\nBogoMIPS\t: 50.00\n", 0},
        CpuInfoCase{"BrokenLine", "cpu MHz without colon\ncpu MHz\t: abc\n", 0}),
    [](const ::testing::TestParamInfo<CpuInfoCase>& info) { return std::string(info.param.name); });

TEST(TerminalInfoTest, DocumentDirIsTheDocumentsFolderAndTooLongCopiesNothing) {
  plat::ScopedTestHome home;
  char buffer[256];
  memset(buffer, 0, sizeof buffer);
  GetDocumentDir(buffer);
  EXPECT_EQ(std::string(buffer), plat::AppPaths::documents());

  plat::AppPaths::setHome(home.path() + "/" + std::string(250, 'h'));
  ASSERT_GT(plat::AppPaths::documents().size(), 255u);
  memset(buffer, 0, sizeof buffer);
  GetDocumentDir(buffer);
  EXPECT_EQ(buffer[0], '\0');
  GetDocumentDir(nullptr);
}

TEST(TerminalInfoTest, KeepsItsTextsAndNumber) {
  CTerminalInfo* info = CTerminalInfo::Instance();
  ASSERT_EQ(info, CTerminalInfo::Instance());
  info->SetFirstText("one");
  info->SetSecondText("two");
  info->SetNumber(-5);
  EXPECT_EQ(info->GetFirstText(), "one");
  EXPECT_EQ(info->GetSecondText(), "two");
  EXPECT_EQ(info->GetNumber(), -5);
}

}  // namespace terminalinfo_test
