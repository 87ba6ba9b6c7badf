/*
 * Checks how a machine name, a system version and a CPU type become the numeric codes and the
 * firmware text of LocalMachineInfo. Most of the tests pass literal values to Describe, which
 * makes them independent of the device they run on. The last one goes through GetLocalMachineInfo,
 * which takes its input from the shared build settings and keeps the result, so there the order of
 * overrides and calls matters.
 */
#include "avkit/comp/libOSCpp/local_machine_info_iOS.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/BuildSettings.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace machine_info_test {

struct ModelCase {
  const char* machine;
  int32_t kind;
  int32_t generation;
};

TEST(MachineInfoTest, ModelKindAndGenerationByMachineName) {
  // The generation is not the number in the name: iPhone8,1 and iPhone10,3 both give 6, and
  // iPad1,1 gives 0. A bare "iPhone" without numbers still counts as kind 1, with generation 0 and
  // no warning.
  const ModelCase cases[] = {
      {"iPhone7,2", 1, 5}, {"iPhone10,3", 1, 6}, {"iPhone3,1", 1, 1}, {"iPhone6,1", 1, 4},
      {"iPhone8,1", 1, 6}, {"iPhone2,1", 1, 0},  {"iPhone", 1, 0},    {"iPad1,1", 2, 0},
      {"iPad2,5", 2, 1},   {"iPad6,7", 2, 2},    {"iPod3,1", 3, 0},   {"iPod4,1", 3, 1},
      {"iPod5,1", 3, 2},   {"iPod7,1", 3, 3},    {"x86_64", 4, 1},    {"i386", 4, 1},
  };
  for (const ModelCase& c : cases) {
    // A fresh capture for each case ties a stray warning to the machine name that caused it.
    plat::ConsoleLog::Capture log;
    const LocalMachineInfo info = LocalMachineInfo::Describe(c.machine, "10.3", 0);
    EXPECT_EQ(c.kind, info.modelKind) << c.machine;
    EXPECT_EQ(c.generation, info.modelGeneration) << c.machine;
    EXPECT_TRUE(log.messages().empty()) << c.machine;
  }
}

TEST(MachineInfoTest, UnknownModelIsKindZeroWithAWarning) {
  plat::ConsoleLog::Capture log;
  const LocalMachineInfo info = LocalMachineInfo::Describe("AppleTV5,3", "10.3", 0);
  EXPECT_EQ(0, info.modelKind);
  EXPECT_EQ(0, info.modelGeneration);
  ASSERT_EQ(1u, log.messages().size());
  EXPECT_EQ("[WARNING] Unknown iOS Machine Model", kavo_log_test::KavoMessages(log)[0]);
}

TEST(MachineInfoTest, VersionCodeCpuCodeAndFirmwareText) {
  const struct {
    const char* version;
    int32_t code;
  } versions[] = {{"9.3", 40090300}, {"10.2.1", 40100201}, {"11", 40110000}, {"12.1.4", 40120104}};
  // The code is 40000000 + major * 10000 + minor * 100 + patch, with absent parts counted as 0:
  // "10.2.1" gives 40000000 + 100000 + 200 + 1 = 40100201, and "11" gives 40110000.
  for (const auto& v : versions) {
    EXPECT_EQ(v.code, LocalMachineInfo::Describe("iPhone9,1", v.version, 0).osVersionCode) << v.version;
  }
  const struct {
    int64_t type;
    int32_t code;
  } cpus[] = {{7, 1}, {12, 3}, {0x1000007, 65538}, {0x100000C, 65540}, {0, 0}, {18, 0}, {0x100000D, 0}};
  // The last three types have no code of their own and must give 0, even 0x100000D, which is just
  // one above a known type.
  for (const auto& c : cpus) {
    EXPECT_EQ(c.code, LocalMachineInfo::Describe("iPhone9,1", "10.3", c.type).cpuTypeCode) << c.type;
  }
  EXPECT_EQ("iPhone9,1(10.2.1)", LocalMachineInfo::Describe("iPhone9,1", "10.2.1", 0).firmware);
  plat::ConsoleLog::Capture quiet;
  // The name alone is longer than the limit, so the firmware text must come out cut to 128
  // characters.
  const std::string longName(200, 'x');
  EXPECT_EQ(128u, LocalMachineInfo::Describe(longName, "10.3", 0).firmware.size());
}

// The accessor reads the device's settings once.
TEST(MachineInfoTest, AccessorDescribesThisDeviceOnce) {
  auto& settings = plat::BuildSettings::shared();
  settings.overrideForTesting("device.model", "iPad2,5");
  settings.overrideForTesting("device.systemVersion", "9.3");
  settings.overrideForTesting("device.cpuType", 12);
  // This has to be the first call in the process, made with the overrides in place, because the
  // values read here are the ones kept.
  const LocalMachineInfo& info = GetLocalMachineInfo();
  // A second read of the settings would turn the model into iPhone7,2; the checks below still
  // expect the iPad.
  settings.overrideForTesting("device.model", "iPhone7,2");
  EXPECT_EQ(&info, &GetLocalMachineInfo());
  // The settings are shared by the whole process, so the overrides are removed before later tests
  // can see them.
  settings.resetForTesting();
  EXPECT_EQ(2, info.modelKind);
  EXPECT_EQ(1, info.modelGeneration);
  EXPECT_EQ(40090300, info.osVersionCode);
  EXPECT_EQ(3, info.cpuTypeCode);
  EXPECT_EQ("iPad2,5(9.3)", info.firmware);
}

}  // namespace machine_info_test
