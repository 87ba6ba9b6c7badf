/*
 * Answers identity questions from one process-wide state that is never freed. The carrier code and
 * bundle texts go through Cached, which computes a text on first demand and then returns copies of
 * it. The identifier is looked up on each call, so a newly set external one applies at once.
 * Separate locks guard the two groups, so reading the identifier does not wait for a first
 * computation.
 */
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"

#include <mutex>
#include <optional>

#include "imkit/DrxSDK/source/base/DeviceIdentifier.h"
#include "platform/Bundle.h"
#include "platform/Device.h"

namespace {

constexpr const char* kUnknownCountryCode = "000";
constexpr const char* kUnknownNetworkCode = "00";
constexpr size_t kMaxBundleText = 63;

struct DeviceInfoState {
  std::mutex identifierLock;
  std::string externalIdentifier;
  std::mutex onceLock;
  std::optional<std::string> carrierCode;
  std::optional<std::string> bundleIdentifier;
  std::optional<std::string> bundleVersion;
};

DeviceInfoState& SharedDeviceInfo() {
  static DeviceInfoState* state = new DeviceInfoState();
  return *state;
}

// Computes under the lock, so concurrent first callers share one computation; compute must not
// call Cached itself, as the mutex is not recursive.
std::string Cached(std::optional<std::string>* slot, std::string (*compute)()) {
  DeviceInfoState& state = SharedDeviceInfo();
  std::lock_guard<std::mutex> lock(state.onceLock);
  // An empty text counts as computed too: the optional tells "not asked yet" from "asked and
  // empty".
  if (!*slot) *slot = compute();
  return **slot;
}

std::string Bounded(std::string text) {
  if (text.size() > kMaxBundleText) text.resize(kMaxBundleText);
  return text;
}

}  // namespace

std::string DRXDeviceInfo::getIMEI() {
  DeviceInfoState& state = SharedDeviceInfo();
  {
    std::lock_guard<std::mutex> lock(state.identifierLock);
    if (!state.externalIdentifier.empty()) return state.externalIdentifier;
  }
  // Runs after the lock is released, so a slow lookup does not block setExternalIMEI.
  return DeviceIdentifier::getID2();
}

void DRXDeviceInfo::setExternalIMEI(const std::string& identifier) {
  DeviceInfoState& state = SharedDeviceInfo();
  std::lock_guard<std::mutex> lock(state.identifierLock);
  state.externalIdentifier = identifier;
}

std::string DRXDeviceInfo::GetCarrierCode() {
  return Cached(&SharedDeviceInfo().carrierCode, [] {
    const plat::Device& device = plat::Device::current();
    std::string country = device.carrierMobileCountryCode();
    std::string network = device.carrierMobileNetworkCode();
    // Each half is replaced on its own: country 310 without a network code gives "31000".
    if (country.empty()) country = kUnknownCountryCode;
    if (network.empty()) network = kUnknownNetworkCode;
    return country + network;
  });
}

std::string DRXDeviceInfo::GetBundleIdentifier() {
  return Cached(&SharedDeviceInfo().bundleIdentifier,
                [] { return Bounded(plat::Bundle::main().bundleIdentifier()); });
}

std::string DRXDeviceInfo::GetBundleVersion() {
  return Cached(&SharedDeviceInfo().bundleVersion, [] {
    const Json::Value value = plat::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion");
    // A missing or non-text version becomes an empty string and is kept as such.
    return Bounded(value.isString() ? value.asString() : std::string());
  });
}

void DRXDeviceInfo::resetForTesting() {
  DeviceInfoState& state = SharedDeviceInfo();
  {
    std::lock_guard<std::mutex> lock(state.identifierLock);
    state.externalIdentifier.clear();
  }
  std::lock_guard<std::mutex> lock(state.onceLock);
  state.carrierCode.reset();
  state.bundleIdentifier.reset();
  state.bundleVersion.reset();
}
