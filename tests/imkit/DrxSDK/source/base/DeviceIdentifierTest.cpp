#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/base/DeviceIdentifier.h"
#include "imkit/DrxSDK/source/base/KeychainOp.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/FileManager.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"

namespace {

constexpr const char* kCurrent = "com.corvane.drxsdk.keychain0902.type.imei";
constexpr const char* kOlder = "com.corvane.drxsdk.keychain.type.imei";

class DeviceIdentifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceIdentifier::resetForTesting();
    DRXDeviceInfo::resetForTesting();
  }
  void TearDown() override {
    DeviceIdentifier::resetForTesting();
    DRXDeviceInfo::resetForTesting();
    plat::BuildSettings::shared().resetForTesting();
  }
  static std::optional<std::string> Current() {
    return KeychainOp::getPasswordItemForUserName(kCurrent, std::nullopt);
  }
  static std::string Backup() {
    return plat::FileManager::contentsOfFile(DRXFileUtil::GetBackupPath()).value_or("");
  }
  static void WriteBackup(const std::string& text) {
    ASSERT_TRUE(plat::FileManager::writeAtomically(DRXFileUtil::GetBackupPath(), text));
  }

  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scopedClock_{clock_};
  plat::ScopedTestHome home_;
};

TEST_F(DeviceIdentifierTest, FreshDeviceGetsANewUuidInTheKeychainAndTheBackup) {
  ASSERT_TRUE(plat::Device::current().applyTimeZone());
  DrxLogCapture log;
  const std::string id = DeviceIdentifier::getID2();
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}"))) << id;
  EXPECT_EQ(Backup(), id);
  ASSERT_TRUE(Current().has_value());
  EXPECT_EQ(DeviceIdentifier::IdentifierOfValue(*Current()), id);
  // 1 January 2026, 08:00 in the device's zone (Asia/Shanghai), 12-hour clock.
  EXPECT_EQ(*Current(), id + "||name=|version=10.3|appName=Tavolen|appVersion=1"
                             "|time=2026:01:01-08:00:00");
  EXPECT_TRUE(log.contains("Save deviceid 5:" + id));
  EXPECT_TRUE(log.contains("get str from keyChain:"));
  EXPECT_TRUE(log.contains("get str from file:"));
  EXPECT_TRUE(log.contains("set str to keyChain:" + *Current()));
  for (const auto& line : log.lines()) {
    if (line.file == "DrxSDK/source/base/DeviceIdentifier") {
      EXPECT_EQ(line.tag, "@ID") << line.text;
    }
  }
  EXPECT_EQ(DeviceIdentifier::getID2(), id) << "kept for the process";

  // The next run finds it in the keychain.
  DeviceIdentifier::resetForTesting();
  ASSERT_TRUE(plat::FileManager::removeItem(DRXFileUtil::GetBackupPath()));
  DrxLogCapture nextRun;
  EXPECT_EQ(DeviceIdentifier::getID2(), id);
  EXPECT_TRUE(nextRun.contains("Get deviceid from keychain:" + id));
  EXPECT_TRUE(nextRun.contains("Save deviceid 3:" + id));
  EXPECT_FALSE(nextRun.contains("set str to keyChain:" + *Current())) << "same identifier: no write";
  EXPECT_EQ(Backup(), id);
}

TEST_F(DeviceIdentifierTest, PlainKeychainValueIsTheIdentifierAndIsRewrittenOnlyWhenDifferent) {
  ASSERT_TRUE(KeychainOp::addPasswordItem("ABC", kCurrent, std::nullopt));
  WriteBackup("FROM-FILE");
  DrxLogCapture log;
  EXPECT_EQ(DeviceIdentifier::getID2(), "ABC");
  EXPECT_EQ(Current(), "ABC") << "its identifier equals the one saved: not rewritten";
  EXPECT_EQ(Backup(), "ABC");
  EXPECT_TRUE(log.contains("get str from keyChain:ABC"));
  EXPECT_TRUE(log.contains("get str from file:FROM-FILE"));
  EXPECT_TRUE(log.contains("Save deviceid 3:ABC"));
}

TEST_F(DeviceIdentifierTest, BackupFileRestoresAnEmptyKeychain) {
  WriteBackup("BACKUP-ID");
  DrxLogCapture log;
  EXPECT_EQ(DeviceIdentifier::getID2(), "BACKUP-ID");
  ASSERT_TRUE(Current().has_value());
  EXPECT_EQ(DeviceIdentifier::IdentifierOfValue(*Current()), "BACKUP-ID");
  EXPECT_TRUE(log.contains("Save deviceid 4:BACKUP-ID"));
}

TEST_F(DeviceIdentifierTest, OlderItemIsReadWhenTheCurrentOneIsAbsentAndMovesToTheCurrentOne) {
  ASSERT_TRUE(KeychainOp::addPasswordItem("OLD-ID||name=|version=9.0", kOlder, std::nullopt));
  EXPECT_EQ(DeviceIdentifier::getID2(), "OLD-ID");
  ASSERT_TRUE(Current().has_value());
  EXPECT_EQ(DeviceIdentifier::IdentifierOfValue(*Current()), "OLD-ID");
  EXPECT_EQ(Backup(), "OLD-ID");

  // Once the current item exists the older one is no longer read.
  DeviceIdentifier::resetForTesting();
  ASSERT_TRUE(KeychainOp::updatePasswordItem("NEWER-OLD", kOlder, std::nullopt));
  EXPECT_EQ(DeviceIdentifier::getID2(), "OLD-ID");
}

TEST_F(DeviceIdentifierTest, CurrentItemWithAnotherIdentifierIsUpdated) {
  // Current item empty-valued does not count; the backup decides and the item is updated.
  plat::KeychainItem empty;
  empty.account = kCurrent;
  ASSERT_EQ(plat::Keychain::shared().add(empty), plat::KeychainStatus::success);
  WriteBackup("FILE-ID");
  EXPECT_EQ(DeviceIdentifier::getID2(), "FILE-ID");
  ASSERT_TRUE(Current().has_value());
  EXPECT_EQ(DeviceIdentifier::IdentifierOfValue(*Current()), "FILE-ID");
}

TEST_F(DeviceIdentifierTest, ExternalIdentifierReplacesTheDeviceIdentifierWhileSet) {
  const std::string device = DRXDeviceInfo::getIMEI();
  EXPECT_EQ(device, DeviceIdentifier::getID2());
  DRXDeviceInfo::setExternalIMEI("guest-device");
  EXPECT_EQ(DRXDeviceInfo::getIMEI(), "guest-device");
  DRXDeviceInfo::setExternalIMEI("");
  EXPECT_EQ(DRXDeviceInfo::getIMEI(), device);
}

TEST_F(DeviceIdentifierTest, CarrierCodeFromTheSimWithDefaultsForMissingCodes) {
  const struct {
    const char* country;
    const char* network;
    const char* code;
  } cases[] = {{nullptr, nullptr, "00000"}, {"460", "00", "46000"}, {"460", "", "46000"},
               {"", "01", "00001"}, {"310", "260", "310260"}};
  for (const auto& c : cases) {
    plat::BuildSettings::shared().resetForTesting();
    if (c.country) plat::BuildSettings::shared().overrideForTesting("device.carrier.mobileCountryCode", c.country);
    if (c.network) plat::BuildSettings::shared().overrideForTesting("device.carrier.mobileNetworkCode", c.network);
    DRXDeviceInfo::resetForTesting();
    EXPECT_EQ(DRXDeviceInfo::GetCarrierCode(), c.code);
  }
  // Computed once per process.
  plat::BuildSettings::shared().overrideForTesting("device.carrier.mobileCountryCode", "999");
  EXPECT_EQ(DRXDeviceInfo::GetCarrierCode(), "310260");
}

TEST_F(DeviceIdentifierTest, BundleTextsAreCutAtSixtyThreeCharacters) {
  EXPECT_EQ(DRXDeviceInfo::GetBundleIdentifier(), "com.tavolen.student");
  EXPECT_EQ(DRXDeviceInfo::GetBundleVersion(), "1");
  DRXDeviceInfo::resetForTesting();
  plat::BuildSettings::shared().overrideForTesting("bundle.CFBundleVersion", std::string(70, '7'));
  EXPECT_EQ(DRXDeviceInfo::GetBundleVersion(), std::string(63, '7'));
}

}  // namespace
