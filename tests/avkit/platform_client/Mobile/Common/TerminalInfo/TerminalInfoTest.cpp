/*
 * Feeds a device description into the shared platform settings and checks what the terminal-info
 * calls make of it: model code, table row, CPU data, carrier class, network text and copied
 * strings. A machine name leads to a model code, and the code leads to a row of speed, cores and
 * flags. Device overrides go through DeviceFixture, whose destructor takes them back, because the
 * settings, reachability and radio state are shared by the whole process. The debug-switch tests
 * instead write a real aConfig.txt inside a scoped home directory.
 */
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Telephony.h"
#include "platform/net/Reachability.h"

namespace terminalinfo_test {

// Puts device settings in place for one test and takes them back.
class DeviceFixture : public ::testing::Test {
 protected:
  // Runs after the test body even when an ASSERT ended it early, so a failed test cannot leave its
  // overrides to the next one.
  ~DeviceFixture() override {
    plat::BuildSettings::shared().resetForTesting();
    plat::net::Reachability::sharedInstance().clearStatusForTesting();
    plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::nullopt);
  }
  // Keys are given without their prefix: set("model", ...) overrides "device.model".
  void set(const char* key, const Json::Value& value) {
    plat::BuildSettings::shared().overrideForTesting(std::string("device.") + key, value);
  }
};

struct ModelCase {
  const char* machine;
  int32_t code;
};

class DeviceModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(DeviceModelTest, NamesTheModel) {
  EXPECT_EQ(CDeviceModel(GetParam().machine).Code(), GetParam().code) << GetParam().machine;
}

// The number after the comma matters as well: iPad2,4 is 101, iPad2,5 to iPad2,7 are 102, and
// iPad2,8 falls out of the range to 0. Names with no entry, the empty one included, also give 0.
INSTANTIATE_TEST_SUITE_P(
    Machines, DeviceModelTest,
    ::testing::Values(ModelCase{"iPhone1,1", 1}, ModelCase{"iPhone1,2", 2}, ModelCase{"iPhone2,1", 3},
                      ModelCase{"iPhone3,3", 4}, ModelCase{"iPhone4,1", 5}, ModelCase{"iPhone5,2", 6},
                      ModelCase{"iPhone5,4", 7}, ModelCase{"iPhone6,2", 8}, ModelCase{"iPhone7,2", 9},
                      ModelCase{"iPhone7,1", 10}, ModelCase{"iPhone8,1", 11}, ModelCase{"iPhone9,1", 11},
                      ModelCase{"iPod1,1", 50}, ModelCase{"iPod2,1", 51}, ModelCase{"iPod3,1", 52},
                      ModelCase{"iPod4,1", 53}, ModelCase{"iPod5,1", 54}, ModelCase{"iPod7,1", 53},
                      ModelCase{"iPad1,1", 100}, ModelCase{"iPad2,4", 101}, ModelCase{"iPad2,5", 102},
                      ModelCase{"iPad2,7", 102}, ModelCase{"iPad3,1", 103}, ModelCase{"iPad3,6", 104},
                      ModelCase{"iPad4,3", 105}, ModelCase{"iPad4,4", 106}, ModelCase{"iPad4,8", 107},
                      ModelCase{"iPad5,3", 108}, ModelCase{"iPad6,7", 0}, ModelCase{"iPad2,8", 0},
                      ModelCase{"i386", 500}, ModelCase{"x86_64", 500}, ModelCase{"AppleTV5,3", 0},
                      ModelCase{"", 0}));

// For a case with found false the three numbers are not compared with a row; the flags must then
// read as 0.
struct RowCase {
  int32_t code;
  bool found;
  int32_t mhz, cores, flags;
};

class DeviceRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(DeviceRowTest, ReadsTheRow) {
  const RowCase& c = GetParam();
  // No expected row holds -1, so a field that GetTableRow leaves unwritten fails even where the
  // right value is 0.
  CDeviceModel::tagDeviceRow row{-1, -1, -1, -1};
  ASSERT_EQ(CDeviceModel::GetTableRow(c.code, &row), c.found);
  EXPECT_EQ(CDeviceModel::GetCpuFlags(c.code), c.found ? c.flags : 0);
  if (!c.found) return;
  EXPECT_EQ(row.nModel, c.code);
  EXPECT_EQ(row.nCpuMHz, c.mhz);
  EXPECT_EQ(row.nCpuCores, c.cores);
  EXPECT_EQ(row.nCpuFlags, c.flags);
}

// Codes 0 and 500 do have rows, filled with zeros, so found is true for them. Codes 12 and -1 have
// none, which is a different result from a row of zeros.
INSTANTIATE_TEST_SUITE_P(Rows, DeviceRowTest,
                         ::testing::Values(RowCase{9, true, 1300, 2, 10}, RowCase{11, true, 1500, 2, 10},
                                           RowCase{0, true, 0, 0, 0}, RowCase{500, true, 0, 0, 0},
                                           RowCase{1, true, 412, 1, 2}, RowCase{51, true, 533, 1, 2},
                                           RowCase{103, true, 1000, 2, 10}, RowCase{104, true, 1400, 2, 10},
                                           RowCase{106, true, 1200, 2, 10}, RowCase{12, false, 0, 0, 0},
                                           RowCase{-1, false, 0, 0, 0}));

TEST(DeviceTableTest, HoldsEveryCodeOnce) {
  for (size_t i = 0; i < CDeviceModel::kTableRows; ++i) {
    // Starting at i + 1 compares each pair once and keeps a row from being compared with itself.
    for (size_t j = i + 1; j < CDeviceModel::kTableRows; ++j) {
      EXPECT_NE(CDeviceModel::kTable[i].nModel, CDeviceModel::kTable[j].nModel);
    }
  }
  EXPECT_EQ(CDeviceModel::kTable[0].nModel, 0);
  EXPECT_EQ(CDeviceModel::kTable[CDeviceModel::kTableRows - 1].nModel, 500);
}

TEST_F(DeviceFixture, TheRunningDeviceIsTheMachineSetting) {
  set("model", "iPhone7,2");
  EXPECT_EQ(CTerminalInfo::GetMachine(), "iPhone7,2");
  EXPECT_EQ(CDeviceModel().Code(), 9);
  set("model", "");
  // An empty model setting reads back as "i386", which the model table maps to 500.
  EXPECT_EQ(CTerminalInfo::GetMachine(), "i386");
  EXPECT_EQ(CDeviceModel().Code(), 500);
}

TEST_F(DeviceFixture, CpuFrequencyFallsBackToTheTableRow) {
  set("model", "iPhone6,1");
  set("cpuFrequencyMax", 0);
  // A maximum frequency of 0 counts as not known, so the MHz figure comes from the model's row.
  // The two machines that follow resolve to codes 500 and 0, whose rows hold 0 MHz.
  EXPECT_EQ(CTerminalInfo::GetCpuFrequency(), "1300");
  set("model", "x86_64");
  EXPECT_EQ(CTerminalInfo::GetCpuFrequency(), "0");
  set("model", "AppleTV5,3");
  EXPECT_EQ(CTerminalInfo::GetCpuFrequency(), "0");
  set("cpuFrequencyMax", Json::Value::UInt64(2400999999ull));
  // The setting is in Hz and the result in whole MHz, cut rather than rounded: 2400999999 gives
  // 2400, not 2401. The value does not fit a signed 32-bit integer, hence the UInt64.
  EXPECT_EQ(CTerminalInfo::GetCpuFrequency(), "2400");
}

TEST_F(DeviceFixture, CpuCountsAndTypeComeFromTheDevice) {
  set("physicalCpuCount", 2);
  set("logicalCpuCount", 4);
  EXPECT_EQ(GetPhysicalCpuCount(), 2);
  EXPECT_EQ(GetLogicalCpuCount(), 4);
  // Adding 0x01000000 to 7 or 12 does not change the resulting type; values outside these two
  // pairs give 0.
  struct {
    int64_t cputype;
    int32_t type;
  } cases[] = {{7, 1}, {0x01000007, 1}, {12, 2}, {0x0100000C, 2}, {18, 0}, {0, 0}};
  for (const auto& c : cases) {
    set("cpuType", Json::Value::Int64(c.cputype));
    EXPECT_EQ(GetCpuType(), c.type) << c.cputype;
  }
}

TEST_F(DeviceFixture, MachineAndSystemTextsFitTheirBuffers) {
  set("model", "iPhone9,1");
  set("systemName", "iOS");
  set("systemVersion", "10.3");
  char buffer[16];
  memset(buffer, 0, sizeof buffer);
  GetMachineText(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "iPhone9,1");
  // Cleared between calls so that the tail of "iPhone9,1" cannot stand behind the shorter "10.3".
  memset(buffer, 0, sizeof buffer);
  GetSystemVersionText(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "10.3");
  EXPECT_EQ(GetSystemNameVersion(), "iOS10.3");
  // A short buffer keeps its terminator.
  char small[4];
  memset(small, 0, sizeof small);
  GetMachineText(small, sizeof small);
  // Four bytes hold three characters and the terminating zero.
  EXPECT_STREQ(small, "iPh");
  // Nothing to compare here: the test passes if the null buffer is tolerated.
  GetMachineText(nullptr, 10);
}

struct CarrierCase {
  const char* country;
  const char* network;
  int32_t carrierClass;
};

TEST(CarrierClassTest, ChinaNetworksHaveTheirClasses) {
  // Both codes count. Network "00" is class 1 under country 460 but 0 under 310, and a non-digit
  // in either code gives 0.
  const CarrierCase cases[] = {{"460", "00", 1}, {"460", "02", 1}, {"460", "07", 1}, {"460", "01", 2},
                               {"460", "06", 2}, {"460", "03", 3}, {"460", "05", 3}, {"460", "20", 4},
                               {"460", "04", 0}, {"310", "00", 0}, {"", "", 0},      {"460", "", 0},
                               {"46x", "00", 0}, {"460", "1a", 0}};
  for (const CarrierCase& c : cases) {
    EXPECT_EQ(CarrierClass(c.country, c.network), c.carrierClass) << c.country << "/" << c.network;
  }
}

struct AccessCase {
  int32_t carrierClass;
  const char* technology;
  const char* text;
};

TEST(AccessPointTextTest, ClassAndTechnologyName) {
  namespace rat = plat::RadioAccessTechnology;
  // The class picks the middle of the text and the technology its end, independently of each
  // other: class 2 with a CDMA EVDO technology is still "AP_UN3G". Classes 0 and 4 give
  // "AP_UNKNOWN" whatever the technology.
  const AccessCase cases[] = {
      {1, rat::kLTE, "AP_CMLTE"},       {2, rat::kLTE, "AP_UNLTE"},       {3, rat::kLTE, "AP_CTLTE"},
      {1, rat::kWCDMA, "AP_CM3G"},      {2, rat::kWCDMA, "AP_UN3G"},      {3, rat::kEHRPD, "AP_CTNET"},
      {2, rat::kHSDPA, "AP_UN3G"},      {2, rat::kCDMAEVDORevB, "AP_UN3G"}, {1, rat::kEdge, "AP_CMNET"},
      {2, rat::kEdge, "AP_UNINET"},     {3, rat::kGPRS, "AP_CTNET"},      {0, rat::kLTE, "AP_UNKNOWN"},
      {4, rat::kLTE, "AP_UNKNOWN"},     {4, rat::kEdge, "AP_UNKNOWN"},
  };
  for (const AccessCase& c : cases) {
    EXPECT_EQ(AccessPointText(c.carrierClass, c.technology), c.text) << c.carrierClass << " " << c.technology;
  }
}

TEST_F(DeviceFixture, NetworkTextOfTheDevice) {
  namespace rat = plat::RadioAccessTechnology;
  auto& reach = plat::net::Reachability::sharedInstance();
  set("carrier.mobileCountryCode", "460");
  set("carrier.mobileNetworkCode", "01");
  // Carrier and radio technology count only on a cellular connection, so this status has to be in
  // place before the texts are read.
  reach.setStatusForTesting(plat::net::NetworkStatus::ReachableViaWWAN);
  plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::string(rat::kLTE));
  EXPECT_EQ(GetNetworkTypeText(), "AP_UNLTE");
  EXPECT_EQ(GetNetworkType(), 4);
  plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::string(rat::kWCDMA));
  EXPECT_EQ(GetNetworkTypeText(), "AP_UN3G");
  EXPECT_EQ(GetNetworkType(), 3);
  plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::string(rat::kEdge));
  EXPECT_EQ(GetNetworkTypeText(), "AP_UNINET");
  EXPECT_EQ(GetNetworkType(), 2);
  plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::nullopt);
  EXPECT_EQ(GetNetworkTypeText(), "AP_UNKNOWN");
  // Without a radio technology the text becomes unknown while the number stays at 2, the same as
  // for Edge.
  EXPECT_EQ(GetNetworkType(), 2);

  // Without carrier codes the class is 0.
  set("carrier.mobileCountryCode", "");
  set("carrier.mobileNetworkCode", "");
  plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::string(rat::kLTE));
  EXPECT_EQ(GetNetworkTypeText(), "AP_UNKNOWN");

  // LTE is still set at this point, so the result shows that Wi-Fi goes before the radio
  // technology.
  reach.setStatusForTesting(plat::net::NetworkStatus::ReachableViaWiFi);
  EXPECT_EQ(GetNetworkTypeText(), "AP_WIFI");
  EXPECT_EQ(GetNetworkType(), 1);
  reach.setStatusForTesting(plat::net::NetworkStatus::NotReachable);
  EXPECT_EQ(GetNetworkType(), 0);
}

TEST(TerminalInfoTest, DocumentDirIsTheDocumentsFolderAndTooLongCopiesNothing) {
  plat::ScopedTestHome home;
  // GetDocumentDir is given no size. The longest path that fits here is 255 characters plus the
  // terminator, the limit the second half of the test goes beyond.
  char buffer[256];
  memset(buffer, 0, sizeof buffer);
  GetDocumentDir(buffer);
  EXPECT_EQ(std::string(buffer), plat::AppPaths::documents());

  plat::AppPaths::setHome(home.path() + "/" + std::string(250, 'h'));
  // Makes sure the path really is too long; otherwise the check for an empty buffer would prove
  // nothing.
  ASSERT_GT(plat::AppPaths::documents().size(), 255u);
  memset(buffer, 0, sizeof buffer);
  GetDocumentDir(buffer);
  EXPECT_EQ(buffer[0], '\0');
  GetDocumentDir(nullptr);
}

TEST(TerminalInfoTest, KeepsItsTextsAndNumber) {
  CTerminalInfo* info = CTerminalInfo::Instance();
  ASSERT_EQ(info, CTerminalInfo::Instance());
  // Instance() hands out one object for the process, so this 0 holds only as long as nothing has
  // called SetNumber before.
  EXPECT_EQ(info->GetNumber(), 0);
  info->SetFirstText("one");
  info->SetSecondText("two");
  info->SetNumber(-5);
  EXPECT_EQ(info->GetFirstText(), "one");
  EXPECT_EQ(info->GetSecondText(), "two");
  EXPECT_EQ(info->GetNumber(), -5);
}

class DebugSwitchesTest : public ::testing::Test {
 protected:
  // Opening the stream truncates the file, so each call replaces the earlier text. The stream
  // closes on return, which puts the whole text on disk before the switches are read.
  void write(const std::string& text) {
    std::ofstream file(plat::AppPaths::documents() + "/aConfig.txt", std::ios::binary);
    file << text;
  }
  plat::ScopedTestHome home_;
  // Distinct non-zero starting values, so an untouched switch can be told from one set to 0 or 1,
  // and from the other switch.
  int32_t yuv_ = 7;
  int32_t h264_ = 8;
};

TEST_F(DebugSwitchesTest, MissingFileKeepsBoth) {
  // A missing file still returns 1; callers cannot use the result to learn whether a file was
  // there.
  EXPECT_EQ(ReadDebugSwitches(&yuv_, &h264_), 1);
  EXPECT_EQ(yuv_, 7);
  EXPECT_EQ(h264_, 8);
}

TEST_F(DebugSwitchesTest, KeysSetTheirSwitches) {
  // "RECENCYUV" without "=" is not an assignment, so yuv_ keeps 7.
  write("RECENC264=1\nRECENCYUV\n");
  EXPECT_EQ(ReadDebugSwitches(&yuv_, &h264_), 1);
  EXPECT_EQ(h264_, 1);
  EXPECT_EQ(yuv_, 7);

  // The comment, the unknown key, the line with an empty key and the short line are passed over
  // without ending the read. h264_ is 1 from the step before, so the 0 below shows it was written.
  write("# debug\nRECENCYUV=12\nRECENC264=x\nOTHER=5\n=3\nab\n");
  ReadDebugSwitches(&yuv_, &h264_);
  EXPECT_EQ(yuv_, 12);
  EXPECT_EQ(h264_, 0);  // atoi of "x"

  // The last line needs no newline; a later line wins.
  write("RECENCYUV=1\nRECENCYUV=3");
  ReadDebugSwitches(&yuv_, &h264_);
  EXPECT_EQ(yuv_, 3);
}

}  // namespace terminalinfo_test
