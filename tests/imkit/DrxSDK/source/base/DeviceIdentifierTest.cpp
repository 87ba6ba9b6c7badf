#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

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

// Holds the queued keychain save at its first log line ("Default app
// keychain group:", logged before it writes) until released, and keeps the
// transport's log lines meanwhile. A save made on the thread that asked for
// the identifier is not held (it would hold the test itself): waitUntilHeld
// then answers false at once. Waits are bounded in real time.
class HeldKeychainSave {
 public:
  HeldKeychainSave() : owner_(std::this_thread::get_id()) {
    DrxSetLogHook(
        [this](int, const char*, const char*, const char*, int, const std::string& text) {
          std::unique_lock<std::mutex> lock(mutex_);
          lines_.push_back(text);
          if (text.rfind("Default app keychain group:", 0) != 0) return;
          reached_ = true;
          changed_.notify_all();
          if (std::this_thread::get_id() == owner_) return;
          held_ = true;
          // Bounded too: a caller that waits for the save gets it back late,
          // and sees it done.
          changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
        },
        9);
  }
  ~HeldKeychainSave() {
    release();
    DeviceIdentifier::waitForKeychain();
    DrxSetLogHook(nullptr, 5);
  }
  HeldKeychainSave(const HeldKeychainSave&) = delete;
  HeldKeychainSave& operator=(const HeldKeychainSave&) = delete;

  bool waitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return reached_; });
    return held_;
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  bool logged(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& line : lines_) {
      if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const std::thread::id owner_;
  std::vector<std::string> lines_;
  bool reached_ = false;
  bool held_ = false;
  bool released_ = false;
};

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
  DeviceIdentifier::waitForKeychain();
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
  DeviceIdentifier::waitForKeychain();
  EXPECT_FALSE(nextRun.contains("set str to keyChain:" + *Current())) << "same identifier: no write";
  EXPECT_EQ(Backup(), id);
}

TEST_F(DeviceIdentifierTest, IdentifierIsAnsweredWhileItsKeychainSaveIsStillQueued) {
  HeldKeychainSave held;
  const std::string id = DeviceIdentifier::getID2();
  ASSERT_TRUE(held.waitUntilHeld());
  // The caller has the identifier and the backup; the keychain has nothing yet.
  EXPECT_EQ(Backup(), id);
  EXPECT_FALSE(Current().has_value());
  EXPECT_TRUE(held.logged("Save deviceid 5:" + id));
  EXPECT_FALSE(held.logged("set str to keyChain:"));
  EXPECT_EQ(DeviceIdentifier::getID2(), id) << "kept, without waiting for the keychain";

  held.release();
  DeviceIdentifier::waitForKeychain();
  ASSERT_TRUE(Current().has_value());
  EXPECT_EQ(DeviceIdentifier::IdentifierOfValue(*Current()), id);
  EXPECT_TRUE(held.logged("set str to keyChain:" + *Current()));
}

TEST_F(DeviceIdentifierTest, ResetWaitsForTheQueuedSaveSoTheNextRunReadsIt) {
  std::string id;
  {
    HeldKeychainSave held;
    id = DeviceIdentifier::getID2();
    ASSERT_TRUE(held.waitUntilHeld());
    auto reset = std::async(std::launch::async, [] { DeviceIdentifier::resetForTesting(); });
    // It cannot return while the save is held; a reset that does not wait
    // returns within this bound.
    EXPECT_EQ(reset.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the reset returned while the save was still queued";
    held.release();
    ASSERT_EQ(reset.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_TRUE(Current().has_value());
    EXPECT_EQ(DeviceIdentifier::IdentifierOfValue(*Current()), id);
  }
  ASSERT_TRUE(plat::FileManager::removeItem(DRXFileUtil::GetBackupPath()));
  DrxLogCapture nextRun;
  EXPECT_EQ(DeviceIdentifier::getID2(), id);
  EXPECT_TRUE(nextRun.contains("Get deviceid from keychain:" + id));
}

// Exit codes of the child's check, run as an exit handler.
constexpr int kDeviceIdSavedAtExit = 7;
constexpr int kDeviceIdLostAtExit = 8;

std::string& DeviceIdAnsweredBeforeExit() {
  static std::string* id = new std::string();
  return *id;
}
HeldKeychainSave*& DeviceIdHeldSave() {
  static HeldKeychainSave* held = nullptr;
  return held;
}

// Registered before the keychain queue exists, so it runs after the
// queue's own exit handler: whatever that left undone stays undone.
void CheckTheDeviceIdReachedTheKeychain() {
  const auto value = KeychainOp::getPasswordItemForUserName(kCurrent, std::nullopt);
  const bool saved = value && DeviceIdentifier::IdentifierOfValue(*value) ==
                                  DeviceIdAnsweredBeforeExit();
  plat::FileManager::removeItem(plat::AppPaths::home());  // the scope never ends
  std::_Exit(saved ? kDeviceIdSavedAtExit : kDeviceIdLostAtExit);
}

// Registered last, so it is the first thing exit does.
void ReleaseTheDeviceIdSave() { DeviceIdHeldSave()->release(); }

TEST_F(DeviceIdentifierTest, SaveStillQueuedWhenTheProcessExitsIsWrittenFirst) {
  // A fresh process: the check depends on the order of its exit handlers.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(&CheckTheDeviceIdReachedTheKeychain);
        DeviceIdHeldSave() = new HeldKeychainSave();
        DeviceIdAnsweredBeforeExit() = DeviceIdentifier::getID2();
        if (!DeviceIdHeldSave()->waitUntilHeld()) std::_Exit(1);
        std::atexit(&ReleaseTheDeviceIdSave);
        std::exit(0);
      },
      ::testing::ExitedWithCode(kDeviceIdSavedAtExit), "");
}

TEST_F(DeviceIdentifierTest, PlainKeychainValueIsTheIdentifierAndIsRewrittenOnlyWhenDifferent) {
  ASSERT_TRUE(KeychainOp::addPasswordItem("ABC", kCurrent, std::nullopt));
  WriteBackup("FROM-FILE");
  DrxLogCapture log;
  EXPECT_EQ(DeviceIdentifier::getID2(), "ABC");
  DeviceIdentifier::waitForKeychain();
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
  DeviceIdentifier::waitForKeychain();
  ASSERT_TRUE(Current().has_value());
  EXPECT_EQ(DeviceIdentifier::IdentifierOfValue(*Current()), "BACKUP-ID");
  EXPECT_TRUE(log.contains("Save deviceid 4:BACKUP-ID"));
}

TEST_F(DeviceIdentifierTest, OlderItemIsReadWhenTheCurrentOneIsAbsentAndMovesToTheCurrentOne) {
  ASSERT_TRUE(KeychainOp::addPasswordItem("OLD-ID||name=|version=9.0", kOlder, std::nullopt));
  EXPECT_EQ(DeviceIdentifier::getID2(), "OLD-ID");
  DeviceIdentifier::waitForKeychain();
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
  DeviceIdentifier::waitForKeychain();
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
