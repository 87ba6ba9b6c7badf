// The kit's device tables on model strings, the device type a quality
// report names, and the system version with and without its build.
#include <gtest/gtest.h>

#include "commands/QualityReport.h"
#include "imkit/Vossa/source/AnaDeviceUtil.h"
#include "imkit/Vossa/source/OMDeviceInfo.h"
#include "platform/BuildSettings.h"

#include <errno.h>
#include <unistd.h>

namespace {

struct ModelCase {
  const char* machine;
  int version;
  int category;
  bool sharp;
};

TEST(OMDeviceInfo, ModelNumbersCategoriesAndSharpEngine) {
  const ModelCase cases[] = {
      {"iPhone1,1", 2, 2, false},  {"iPhone1,2", 3, 2, false}, {"iPhone2,1", 4, 2, false},
      {"iPhone3,3", 5, 2, true},   {"iPhone4,1", 6, 2, true},  {"iPhone5,4", 7, 2, true},
      {"iPhone6,1", 8, 2, true},   {"iPhone6,2", 9, 2, true},  {"iPhone9,1", 10, 2, true},
      {"iPhone", 10, 2, true},     {"iPod1,1", 11, 0, false},  {"iPod2,1", 12, 0, false},
      {"iPod3,1", 13, 0, false},   {"iPod4,1", 14, 0, false},  {"iPod5,1", 15, 0, true},
      {"iPad1,1", 16, 4, true},    {"iPad2,1", 17, 4, true},   {"iPad2,2", 17, 4, true},
      {"iPad2,5", 19, 4, true},    {"iPad3,4", 18, 4, true},   {"iPad6,7", 19, 4, true},
      {"i386", 1, 1, true},        {"x86_64", 1, 1, true},     {"AppleTV5,3", 0, 0, true},
      {"", 0, 0, true},            {"xiPhone1,1", 0, 0, true},
  };
  for (const ModelCase& c : cases) {
    const int version = OMDeviceInfo::deviceVersionOf(c.machine);
    EXPECT_EQ(version, c.version) << c.machine;
    EXPECT_EQ(OMDeviceInfo::deviceCategoryOf(version), c.category) << c.machine;
    EXPECT_EQ(OMDeviceInfo::isSupportSharpEngineOf(version), c.sharp) << c.machine;
  }
  EXPECT_EQ(OMDeviceInfo::deviceCategoryOf(20), 0);
}

TEST(OMDeviceInfo, TheReportNamesPhonesAndTabletsOnly) {
  namespace qr = corvane::im::quality::report;
  struct Case {
    const char* machine;
    std::optional<qr::DeviceType> type;
  };
  for (const Case& c : {Case{"iPhone9,1", qr::DEVICE_TYPE_PHONE}, Case{"iPad6,7", qr::DEVICE_TYPE_PAD},
                        Case{"x86_64", std::nullopt}, Case{"iPod5,1", std::nullopt}}) {
    vossa::QualityDevice device;
    device.deviceCategory = OMDeviceInfo::deviceCategoryOf(OMDeviceInfo::deviceVersionOf(c.machine));
    const auto dev = vossa::BuildQualityReport({}, device).msg_common_info().msg_device_info();
    EXPECT_EQ(dev.has_enum_device_type(), c.type.has_value()) << c.machine;
    if (c.type) {
      EXPECT_EQ(dev.enum_device_type(), *c.type) << c.machine;
    }
  }
}

TEST(OMDeviceInfo, BackgroundRefreshNeedsSystemSevenAndTheAvailableStatus) {
  struct Case {
    const char* systemVersion;
    int status;
    bool supported;
  };
  auto& settings = plat::BuildSettings::shared();
  for (const Case& c : {Case{"6.1", 2, false}, Case{"7.0", 2, true}, Case{"10.3", 2, true},
                        Case{"10.3", 1, false}, Case{"10.3", 0, false}}) {
    settings.overrideForTesting("device.systemVersion", c.systemVersion);
    EXPECT_EQ(OMDeviceInfo::isSupportBackgroundRefresh(c.status), c.supported)
        << c.systemVersion << " status " << c.status;
  }
  settings.resetForTesting();
}

TEST(AnaDeviceUtil, SystemVersionWithItsBuildInBrackets) {
  auto& settings = plat::BuildSettings::shared();
  settings.overrideForTesting("device.systemVersion", "10.3");
  settings.overrideForTesting("device.buildVersion", "");
  EXPECT_EQ(AnaDeviceUtil::getOSVersion(), "10.3");
  settings.overrideForTesting("device.buildVersion", "14E269");
  EXPECT_EQ(AnaDeviceUtil::get_sys_buildver(), "14E269");
  EXPECT_EQ(AnaDeviceUtil::getOSVersion(), "10.3(14E269)");
  settings.overrideForTesting("device.machineArch", "arm64");
  settings.overrideForTesting("device.localizedModel", "iPad");
  EXPECT_EQ(AnaDeviceUtil::getMachineArch(), "arm64");
  EXPECT_EQ(AnaDeviceUtil::getDeviceModel(), "iPad");
  settings.resetForTesting();
}

TEST(AnaDeviceUtil, LocalDatesAndProcessFacts) {
  // 2016-05-26 12:00:05 UTC: the same day in every zone from -12 to +11.
  const std::string full = AnaDeviceUtil::getFullTimeStrBy(1464264005);
  ASSERT_EQ(full.size(), 19u);
  EXPECT_EQ(full.substr(0, 11), "2016-05-26 ");
  EXPECT_EQ(full.substr(13, 6), ":00:05");
  EXPECT_EQ(AnaDeviceUtil::getDayTimeStrBy(1464264005), "2016-05-26");
  EXPECT_EQ(AnaDeviceUtil::getMonthTimeStrBy(1464264005), "2016-05");
  EXPECT_EQ(AnaDeviceUtil::getProcessId(), static_cast<int>(getpid()));
  // The system keeps the first 15 characters of the command name.
  EXPECT_EQ(AnaDeviceUtil::getProcessName(), std::string(program_invocation_short_name).substr(0, 15));
  EXPECT_EQ(AnaDeviceUtil::getParentProcessId(), static_cast<int>(getppid()));
  EXPECT_FALSE(AnaDeviceUtil::getParentProcessName().empty());
  EXPECT_GT(AnaDeviceUtil::getFreeSpace(), 0);
  EXPECT_EQ(AnaDeviceUtil::getFreeSDCard(), -1) << "no such file system here";
  const int cpu = AnaDeviceUtil::getCpuUsage();
  EXPECT_GE(cpu, 0);
  EXPECT_LE(cpu, 100);
}

}  // namespace
