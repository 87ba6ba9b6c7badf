// The device description of the configuration request: device types of
// hardware identifiers, model names, versions from the platform, and the
// fixed hardware values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "avkit/client/AVDeviceInfo.h"
#include "platform/BuildSettings.h"

namespace avclienttest {
namespace {

// The device description is a single process-wide object that keeps what it has read, so it is
// reset on both sides of a test, and the overridden settings are withdrawn as well.
class DeviceInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { CAVDeviceInfo::GetInstance()->resetForTesting(); }
  void TearDown() override {
    plat::BuildSettings::shared().resetForTesting();
    CAVDeviceInfo::GetInstance()->resetForTesting();
  }
  static void SetMachine(const std::string& machine) {
    // Only the setting changes. A device type that has already been derived stays in force until
    // the description is reset.
    plat::BuildSettings::shared().overrideForTesting("device.model", machine);
  }
};

// Besides exact models the rows pin the fallbacks for identifiers without an entry of their own:
// "iPhone8,1" gives 49, "iPod7,1" gives 53 and "iPad5,3" gives 101, while a name of no known
// family gives 0.
TEST_F(DeviceInfoTest, HardwareIdentifiersGiveTheirDeviceTypeAndModelName) {
  const struct {
    const char* machine;
    int32_t type;
    const char* name;
  } cases[] = {
      {"iPhone1,1", 1, "Apple iPhone1G"},       {"iPhone1,2", 2, "Apple iPhone3G"},
      {"iPhone2,1", 3, "Apple iPhone3GS"},      {"iPhone3,3", 4, "Apple iPhone4"},
      {"iPhone4,1", 5, "Apple iPhone4S"},       {"iPhone5,2", 6, "Apple iPhone5"},
      {"iPhone5,3", 7, "Apple iPhone5C"},       {"iPhone6,2", 8, "Apple iPhone5S"},
      {"iPhone6,3", 49, "Apple iPhoneLater"},   {"iPhone7,1", 10, "Apple iPhone6Plus"},
      {"iPhone7,2", 9, "Apple iPhone6"},        {"iPhone8,1", 49, "Apple iPhoneLater"},
      {"iPod1,1", 50, "Apple iPodTouch1G"},     {"iPod2,1", 51, "Apple iPodTouch2G"},
      {"iPod3,1", 52, "Apple iPodTouch3G"},     {"iPod4,1", 53, "Apple iPodTouch4G"},
      {"iPod5,1", 54, "Apple iPodTouch5G"},     {"iPod7,1", 53, "Apple iPodTouch4G"},
      {"iPad1,1", 100, "Apple iPAD1"},          {"iPad2,2", 101, "Apple iPAD2"},
      {"iPad2,5", 101, "Apple iPAD2"},          {"iPad3,4", 102, "Apple iPAD3"},
      {"iPad4,1", 103, "Apple iPAD4"},          {"iPad5,3", 101, "Apple iPAD2"},
      {"i386", 500, "Apple Simulator"},         {"x86_64", 500, "Apple Simulator"},
      {"arm64", 0, "Apple Unknown"},            {"", 0, "Apple Unknown"},
      {"AppleTV5,3", 0, "Apple Unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CAVDeviceInfo::DeviceTypeOfMachine(c.machine), c.type) << c.machine;
    // The name is looked up from the expected type and not from the derived one, so an error in
    // one step does not hide or cause a failure in the other.
    EXPECT_EQ(CAVDeviceInfo::ModelNameOfType(c.type), c.name) << c.machine;
  }
  // No identifier in the table leads to 199, yet the type has a name of its own.
  EXPECT_EQ(CAVDeviceInfo::ModelNameOfType(199), "Apple iPADLater");
  EXPECT_EQ(CAVDeviceInfo::ModelNameOfType(13), "Apple Unknown") << "no such row";
}

TEST_F(DeviceInfoTest, TheDeviceTypeIsReadFromTheMachineOnceItIsKnown) {
  SetMachine("iPad3,4");
  CAVDeviceInfo* info = CAVDeviceInfo::GetInstance();
  EXPECT_EQ(info->GetDeviceType(), 102);
  EXPECT_EQ(info->GetModelName(), "Apple iPAD3");
  // A known type is kept, so a machine that changes later has no effect on the type or on the name
  // derived from it.
  SetMachine("iPhone8,1");
  EXPECT_EQ(info->GetDeviceType(), 102) << "kept";
  EXPECT_EQ(info->GetModelName(), "Apple iPAD3");
}

TEST_F(DeviceInfoTest, AnUnknownMachineIsDerivedAgainAtTheNextCall) {
  SetMachine("Watch1,1");
  CAVDeviceInfo* info = CAVDeviceInfo::GetInstance();
  EXPECT_EQ(info->GetDeviceType(), 0);
  // Type 0 means unknown and is not kept, so the next call reads the machine again and finds 500.
  SetMachine("x86_64");
  EXPECT_EQ(info->GetDeviceType(), 500);
  EXPECT_EQ(info->GetModelName(), "Apple Simulator");
}

TEST_F(DeviceInfoTest, VersionsComeFromThePlatformAndAreKeptOnceRead) {
  plat::BuildSettings::shared().overrideForTesting("device.systemVersion", "9.3.5");
  CAVDeviceInfo* info = CAVDeviceInfo::GetInstance();
  EXPECT_EQ(info->GetOsVersion(), "9.3.5");
  plat::BuildSettings::shared().overrideForTesting("device.systemVersion", "11.0");
  EXPECT_EQ(info->GetOsVersion(), "9.3.5") << "the system is asked once";
  // Each version is read at its own first use: this override still counts although the system
  // version was fixed earlier.
  plat::BuildSettings::shared().overrideForTesting("bundle.CFBundleShortVersionString", "3.2.1");
  EXPECT_EQ(info->GetAppVersion(), "3.2.1");
  plat::BuildSettings::shared().overrideForTesting("bundle.CFBundleShortVersionString", "4.0");
  EXPECT_EQ(info->GetAppVersion(), "3.2.1");
}

// These are the 4, 1 and 0 that the configuration request's client description carries in its
// three hardware fields.
TEST_F(DeviceInfoTest, TheHardwareValuesAreFixed) {
  CAVDeviceInfo* info = CAVDeviceInfo::GetInstance();
  EXPECT_EQ(info->GetHardwareValue1(), 4);
  EXPECT_EQ(info->GetHardwareValue2(), 1);
  EXPECT_EQ(info->GetHardwareValue3(), 0);
  EXPECT_EQ(info->GetExtraValue(), 0);
  EXPECT_EQ(info, CAVDeviceInfo::GetInstance());
}

}  // namespace
}  // namespace avclienttest
