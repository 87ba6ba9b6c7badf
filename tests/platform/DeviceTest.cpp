/*
 * Checks that the device's facts are read from the build settings at the time of each call, so
 * that a setting overridden in a test shows at once through the shared Device. The settings, the
 * user defaults, the orientation and the default time zone are shared by the whole process, and
 * the fixture puts them back after each test. The advertising identifier is different: it is made
 * on first use and kept with the data folder, so it outlives a reset of the user defaults but not
 * a change of folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/CalendarTimeZone.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"

namespace plat {
namespace {

class DeviceTest : public ::testing::Test {
 protected:
  // The fresh home is a member and so already in place here. Resetting the defaults now drops
  // values loaded under an earlier home.
  void SetUp() override { UserDefaults::resetForTesting(); }
  // Runs while the home still exists, since members are destroyed only after it.
  void TearDown() override {
    BuildSettings::shared().resetForTesting();
    UserDefaults::resetForTesting();
    Device::current().setOrientation(DeviceOrientation::portrait);
    TimeZone::setDefaultTimeZone(std::nullopt);
  }
  ScopedTestHome home_;
};

TEST_F(DeviceTest, FactsComeFromTheDeviceSettings) {
  const Device& device = Device::current();
  EXPECT_EQ(device.name(), "Tavolen Simulator");
  EXPECT_EQ(device.machineIdentifier(), "iPhone9,1");
  EXPECT_EQ(device.model(), "iPhone");
  EXPECT_EQ(device.localizedModel(), "iPhone");
  EXPECT_EQ(device.systemName(), "iOS");
  EXPECT_EQ(device.systemVersion(), "10.3");
  EXPECT_EQ(device.systemBuildVersion(), "");
  // No architecture is set by default, and that is told as an absent value, not as an empty text.
  EXPECT_FALSE(device.machineArchitecture());
  const ScreenRect bounds = device.screenBounds();
  EXPECT_EQ(bounds.x, 0);
  EXPECT_EQ(bounds.y, 0);
  EXPECT_EQ(bounds.width, 375);
  EXPECT_EQ(bounds.height, 667);
  EXPECT_EQ(device.screenScale(), 2);
  EXPECT_EQ(device.preferredLanguages(), (std::vector<std::string>{"en"}));
  EXPECT_EQ(device.localeIdentifier(), "en_US");
  EXPECT_EQ(device.timeZoneName(), "Asia/Shanghai");
  EXPECT_EQ(device.orientation(), DeviceOrientation::portrait);
}

TEST_F(DeviceTest, TestsChangeFactsAtRunTime) {
  auto& settings = BuildSettings::shared();
  settings.overrideForTesting("device.systemVersion", "8.1");
  settings.overrideForTesting("device.screenWidth", 414);
  settings.overrideForTesting("device.screenScale", 3);
  settings.overrideForTesting("device.machineArch", "arm64");
  // An empty list is a setting that is present but names no language; the device must then answer
  // with "en", not with the empty list.
  Json::Value none(Json::arrayValue);
  settings.overrideForTesting("device.preferredLanguages", none);
  EXPECT_EQ(Device::current().systemVersion(), "8.1");
  EXPECT_EQ(Device::current().screenBounds().width, 414);
  EXPECT_EQ(Device::current().screenScale(), 3);
  EXPECT_EQ(Device::current().machineArchitecture(), "arm64");
  EXPECT_EQ(Device::current().preferredLanguages(), (std::vector<std::string>{"en"}))
      << "a device always prefers some language";
  Device::current().setOrientation(DeviceOrientation::landscapeLeft);
  // Pins the number behind the name, so that reordering the enumerators fails here.
  EXPECT_EQ(static_cast<int>(Device::current().orientation()), 3);
}

TEST_F(DeviceTest, TheDevicesTimeZoneBecomesTheDefaultZone) {
  ASSERT_TRUE(Device::current().applyTimeZone());
  EXPECT_EQ(TimeZone::defaultTimeZone().name(), "Asia/Shanghai");
  // After Shanghai was applied, an unknown zone must not leave it standing: the call reports
  // failure and the default falls back to the system's zone.
  BuildSettings::shared().overrideForTesting("device.timeZone", "Nowhere/Atlantis");
  EXPECT_FALSE(Device::current().applyTimeZone());
  EXPECT_EQ(TimeZone::defaultTimeZone(), TimeZone::systemTimeZone());
}

class ModelNames : public DeviceTest,
                   public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(ModelNames, FollowTheMachineIdentifier) {
  BuildSettings::shared().overrideForTesting("device.model", GetParam().first);
  EXPECT_EQ(Device::current().model(), GetParam().second);
}

// The family is taken from the start of the identifier, so "iPad4,4" gives "iPad". An identifier
// of no known family, such as "x86_64", counts as an iPhone.
INSTANTIATE_TEST_SUITE_P(Machines, ModelNames,
                         ::testing::Values(std::make_pair("iPhone7,2", "iPhone"),
                                           std::make_pair("iPad4,4", "iPad"),
                                           std::make_pair("iPod5,1", "iPod touch"),
                                           std::make_pair("x86_64", "iPhone")));

TEST_F(DeviceTest, AdvertisingIdentifierIsMadeOnceAndKeptAcrossStarts) {
  const std::string first = Device::current().advertisingIdentifier();
  // The length of a UUID written out: 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(Device::current().advertisingIdentifier(), first);
  UserDefaults::resetForTesting();  // a new start
  EXPECT_EQ(Device::current().advertisingIdentifier(), first);
  {
    // The defaults are not reset here, so the change of home alone must bring another identifier.
    ScopedTestHome otherInstallation;
    EXPECT_NE(Device::current().advertisingIdentifier(), first);
  }
  // A configured identifier wins over the one already made and kept.
  BuildSettings::shared().overrideForTesting("device.advertisingIdentifier",
                                             "00000000-0000-0000-0000-000000000001");
  EXPECT_EQ(Device::current().advertisingIdentifier(), "00000000-0000-0000-0000-000000000001");
}

TEST_F(DeviceTest, ThreadsAskingFirstGetOneIdentifier) {
  // Sized before the threads start: each writes only its own element, so no lock is needed and the
  // vector never moves its storage.
  std::vector<std::string> seen(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // The index is captured by value, because the loop changes it while the threads run.
    threads.emplace_back([&seen, i] { seen[i] = Device::current().advertisingIdentifier(); });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& id : seen) EXPECT_EQ(id, seen[0]);
}

}  // namespace
}  // namespace plat
