#include "imkit/DrxSDK/source/base/DeviceIdentifier.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/base/KeychainOp.h"
#include "platform/AppPaths.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/DateFormat.h"
#include "platform/Device.h"
#include "platform/Text.h"
#include "platform/WorkQueue.h"

namespace {

constexpr const char* kValueSeparator = "||";
// The phone's pattern asks for the week-based year; the platform's
// formatter writes the calendar year, which differs only around New Year.
constexpr const char* kTimePattern = "yyyy:MM:dd-hh:mm:ss";

struct IdentifierState {
  std::mutex mutex;
  std::optional<std::string> identifier;
  bool newItemSeen = false;
};

IdentifierState& SharedIdentifier() {
  static IdentifierState* state = new IdentifierState();
  return *state;
}

std::string DisplayName() {
  const Json::Value value = plat::Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName");
  return value.isString() ? value.asString() : std::string();
}

std::string KeychainValue(const std::string& identifier) {
  const std::string time = plat::DateFormatter(kTimePattern).stringFromDate(
      plat::Clock::current().wallNow());
  return identifier + kValueSeparator + "name=|version=" + plat::Device::current().systemVersion() +
         "|appName=" + DisplayName() + "|appVersion=" + DRXDeviceInfo::GetBundleVersion() +
         "|time=" + time;
}

// Writes `value` (the keychain value of `identifier`) to the current item
// unless the item already holds that identifier.
void SaveToKeychain(const std::string& identifier, const std::string& value) {
  const auto current = KeychainOp::getPasswordItemForUserName(DeviceIdentifier::kCurrentItemName,
                                                              std::nullopt);
  if (current && !current->empty() &&
      DeviceIdentifier::IdentifierOfValue(*current) == identifier) {
    return;
  }
  DRX_LOG(1, kDrxTagDevice, "set str to keyChain:%s", value.c_str());
  if (current) {
    KeychainOp::updatePasswordItem(value, DeviceIdentifier::kCurrentItemName, std::nullopt);
  } else {
    KeychainOp::addPasswordItem(value, DeviceIdentifier::kCurrentItemName, std::nullopt);
  }
}

// The keychain's writes wait for the disk. They run on their own serial
// queue, so that the transport thread, and the launch that waits for it,
// go on with the identifier it already holds in memory. The identifier is
// read from the keychain again only after a reset, which waits for the
// queue first.
std::atomic<plat::WorkQueue*>& MadeKeychainWriteQueue() {
  static std::atomic<plat::WorkQueue*> queue{nullptr};
  return queue;
}

plat::WorkQueue& KeychainWriteQueue() {
  static plat::WorkQueue* queue = [] {
    auto* made = new plat::WorkQueue("drxkeychain");  // never destroyed: used while exiting
    MadeKeychainWriteQueue().store(made);
    // Writes still queued when the process ends reach the disk before it
    // goes; the shared objects they use are never destroyed.
    std::atexit([] { DeviceIdentifier::waitForKeychain(); });
    return made;
  }();
  return *queue;
}

void QueueKeychainSave(const std::string& identifier) {
  const std::string value = KeychainValue(identifier);
  const std::string home = plat::AppPaths::home();
  KeychainWriteQueue().async([identifier, value, home] {
    // The data folder it was meant for is no longer the current one (tests
    // give each case its own, removed when the case ends).
    if (plat::AppPaths::home() != home) return;
    if (const auto seed = KeychainOp::getBundleSeedId(); seed && !seed->empty()) {
      DRX_LOG(1, kDrxTagDevice, "Default app keychain group:%s", seed->c_str());
    }
    SaveToKeychain(identifier, value);
  });
}

std::string ReadBackup() {
  std::string content;
  if (!DRXFileUtil::DeSerialize(DRXFileUtil::GetBackupPath(), false, &content)) return "";
  return plat::text::isValidUtf8(content) ? content : std::string();
}

}  // namespace

std::string DeviceIdentifier::IdentifierOfValue(const std::string& value) {
  const size_t separator = value.find(kValueSeparator);
  return separator == std::string::npos ? value : value.substr(0, separator);
}

std::string DeviceIdentifier::getID2() {
  IdentifierState& state = SharedIdentifier();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.identifier) return *state.identifier;

  const auto current = KeychainOp::getPasswordItemForUserName(kCurrentItemName, std::nullopt);
  if (!state.newItemSeen && current && !current->empty()) state.newItemSeen = true;
  const std::optional<std::string> stored =
      state.newItemSeen ? current
                        : KeychainOp::getPasswordItemForUserName(kOlderItemName, std::nullopt);
  const std::string storedText = stored.value_or("");
  DRX_LOG(1, kDrxTagDevice, "get str from keyChain:%s", storedText.c_str());
  const std::string fromKeychain = IdentifierOfValue(storedText);

  const std::string fromFile = ReadBackup();
  DRX_LOG(1, kDrxTagDevice, "get str from file:%s", fromFile.c_str());

  std::string identifier;
  if (!fromKeychain.empty()) {
    identifier = fromKeychain;
    DRX_LOG(1, kDrxTagDevice, "Get deviceid from keychain:%s", identifier.c_str());
    // The backup first: until the queued save is done, it is what a next
    // start (after a crash) finds.
    DRXFileUtil::Serialize(DRXFileUtil::GetBackupPath(), identifier, false);
    QueueKeychainSave(identifier);
    DRX_LOG(1, kDrxTagDevice, "Save deviceid 3:%s", identifier.c_str());
  } else if (!fromFile.empty()) {
    identifier = fromFile;
    QueueKeychainSave(identifier);
    DRX_LOG(1, kDrxTagDevice, "Save deviceid 4:%s", identifier.c_str());
  } else {
    identifier = plat::Crypto::uuidString();
    DRXFileUtil::Serialize(DRXFileUtil::GetBackupPath(), identifier, false);
    QueueKeychainSave(identifier);
    DRX_LOG(1, kDrxTagDevice, "Save deviceid 5:%s", identifier.c_str());
  }
  state.identifier = identifier;
  return identifier;
}

void DeviceIdentifier::waitForKeychain() {
  if (plat::WorkQueue* queue = MadeKeychainWriteQueue().load()) queue->drain();
}

void DeviceIdentifier::resetForTesting() {
  IdentifierState& state = SharedIdentifier();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The next computation reads the keychain as the queued saves leave it,
  // in the data folder they were queued for.
  waitForKeychain();
  state.identifier.reset();
  state.newItemSeen = false;
}
