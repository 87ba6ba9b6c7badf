/*
 * Answers questions about the phone from the "device." entries of BuildSettings, each with a
 * built-in answer for when the entry is absent. Nothing read from the settings is cached. The
 * processor counts and the top frequency fall back to the host's own, taken from sysconf and from
 * kernel text files read through FileManager. Two things outlive a call: the orientation, held in
 * memory, and the advertising identifier, held in UserDefaults; one mutex guards both.
 */
#include "platform/Device.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <utility>

#include "platform/BuildSettings.h"
#include "platform/CalendarTimeZone.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"
#include "platform/UserDefaults.h"

namespace plat {
namespace {

// Where the advertising identifier is kept between starts.
const char kAdvertisingIdentifierKey[] = "platform.advertisingIdentifier";

// Puts "device." before the key, so callers pass the bare name:
// setting("carrier.mobileCountryCode", "") looks up "device.carrier.mobileCountryCode".
std::string setting(const char* key, const char* fallback) {
  return BuildSettings::shared().string(std::string("device.") + key, fallback);
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The host's processor facts, from the kernel's processor list.
const char kCpuInfoPath[] = "/proc/cpuinfo";
const char kCpuMaxFrequencyPath[] = "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";

// The whole text of a kernel file; empty when it cannot be read.
std::string kernelFileText(const char* path) { return FileManager::contentsOfFile(path).value_or(""); }

// The value after the colon of a "key : value" line of the processor list.
const char* cpuInfoValue(const std::string& line) {
  // The result points into `line` itself, so it is good only until that string changes, here until
  // the next getline. The space after the colon may stay, because strtol and strtod skip it.
  const size_t colon = line.find(':');
  return colon == std::string::npos ? nullptr : line.c_str() + colon + 1;
}

// Counts distinct (package, core) pairs, since the list has one block per hardware thread. Two
// packages with cores 0 and 1 and two threads per core give eight blocks but four pairs, so 4. A
// list without "core id" lines gives back `logical`.
int64_t hostPhysicalCores(int64_t logical) {
  std::istringstream lines(kernelFileText(kCpuInfoPath));
  std::string line;
  std::set<std::pair<long, long>> cores;
  long package = 0;
  while (std::getline(lines, line)) {
    const char* value = cpuInfoValue(line);
    if (!value) continue;
    // The package is remembered for the "core id" line that follows it in the same block; without
    // it, core 0 of two packages would count once.
    if (startsWith(line, "physical id")) package = strtol(value, nullptr, 10);
    if (startsWith(line, "core id")) cores.insert({package, strtol(value, nullptr, 10)});
  }
  return cores.empty() ? logical : static_cast<int64_t>(cores.size());
}

uint64_t hostMaxFrequencyHz() {
  // The file holds kHz: 3600000 becomes 3600000000 Hz. An unreadable file yields empty text, which
  // strtoull turns into 0, and the processor list is tried next.
  const uint64_t khz = strtoull(kernelFileText(kCpuMaxFrequencyPath).c_str(), nullptr, 10);
  if (khz > 0) return khz * 1000;
  std::istringstream lines(kernelFileText(kCpuInfoPath));
  std::string line;
  double best = 0;
  while (std::getline(lines, line)) {
    const char* value = startsWith(line, "cpu MHz") ? cpuInfoValue(line) : nullptr;
    if (value) best = std::max(best, strtod(value, nullptr));
  }
  // The highest "cpu MHz" entry is cut to whole MHz before scaling, so 3599.998 gives 3599000000.
  // With no such entry the result is 0.
  return static_cast<uint64_t>(best) * 1000000;
}

int64_t hostLogicalCpus() {
  // Counts configured processors, including those now offline. sysconf answers -1 on failure,
  // which becomes 1 so that callers get a positive count.
  const long count = sysconf(_SC_NPROCESSORS_CONF);
  return count > 0 ? count : 1;
}

}  // namespace

Device& Device::current() {
  // Allocated once and not destroyed, so the reference stays valid even while other statics are
  // torn down at exit. The language makes the first initialisation thread-safe.
  static Device* device = new Device();
  return *device;
}

std::string Device::name() const { return setting("name", "iPhone"); }

// Only the prefix matters: "iPad7,5" gives "iPad". An identifier with none of the three prefixes
// falls through to the localized model.
std::string Device::model() const {
  const std::string machine = machineIdentifier();
  if (startsWith(machine, "iPhone")) return "iPhone";
  if (startsWith(machine, "iPad")) return "iPad";
  if (startsWith(machine, "iPod")) return "iPod touch";
  return localizedModel();
}

std::string Device::localizedModel() const { return setting("localizedModel", "iPhone"); }

std::string Device::machineIdentifier() const { return setting("model", "iPhone9,1"); }

std::optional<std::string> Device::machineArchitecture() const {
  const std::string arch = setting("machineArch", "");
  if (arch.empty()) return std::nullopt;
  return arch;
}

int64_t Device::cpuType() const { return BuildSettings::shared().integer("device.cpuType", 0); }

int64_t Device::physicalCpuCount() const {
  const int64_t configured = BuildSettings::shared().integer("device.physicalCpuCount", 0);
  // Zero or a negative setting means "ask the host". The fallback is the host's logical count, not
  // logicalCpuCount(), so a configured logical count does not leak into this answer.
  return configured > 0 ? configured : hostPhysicalCores(hostLogicalCpus());
}

int64_t Device::logicalCpuCount() const {
  const int64_t configured = BuildSettings::shared().integer("device.logicalCpuCount", 0);
  return configured > 0 ? configured : hostLogicalCpus();
}

uint64_t Device::cpuFrequencyMax() const {
  // Reads the raw value rather than a number with a default, so that a configured 0 is returned as
  // 0 and only an absent or non-numeric setting asks the host.
  const Json::Value configured = BuildSettings::shared().value("device.cpuFrequencyMax");
  if (configured.isNumeric()) return configured.asUInt64();
  return hostMaxFrequencyHz();
}

std::string Device::systemName() const { return setting("systemName", "iOS"); }

std::string Device::systemVersion() const { return setting("systemVersion", "10.3"); }

std::string Device::systemBuildVersion() const { return setting("buildVersion", ""); }

std::string Device::carrierMobileCountryCode() const {
  return setting("carrier.mobileCountryCode", "");
}

std::string Device::carrierMobileNetworkCode() const {
  return setting("carrier.mobileNetworkCode", "");
}

// The size is in points: the default 375 by 667 at the default scale of 2 is 750 by 1334 pixels.
ScreenRect Device::screenBounds() const {
  const auto& settings = BuildSettings::shared();
  ScreenRect bounds;
  bounds.width = settings.number("device.screenWidth", 375);
  bounds.height = settings.number("device.screenHeight", 667);
  return bounds;
}

double Device::screenScale() const { return BuildSettings::shared().number("device.screenScale", 2); }

std::vector<std::string> Device::preferredLanguages() const {
  const Json::Value list = BuildSettings::shared().value("device.preferredLanguages");
  std::vector<std::string> languages;
  // Takes a list or a single text. Entries that are not texts, or are empty, are dropped:
  // ["zh-Hans", 5, ""] gives just "zh-Hans". The result has at least one language, "en" when
  // nothing usable remains.
  if (list.isArray()) {
    for (const auto& language : list) {
      if (language.isString() && !language.asString().empty()) {
        languages.push_back(language.asString());
      }
    }
  } else if (list.isString() && !list.asString().empty()) {
    languages.push_back(list.asString());
  }
  if (languages.empty()) languages.push_back("en");
  return languages;
}

std::string Device::localeIdentifier() const { return setting("locale", "en_US"); }

std::string Device::timeZoneName() const { return setting("timeZone", "UTC"); }

bool Device::applyTimeZone() const {
  auto zone = TimeZone::named(timeZoneName());
  // Called for an unknown name as well, with an empty optional; the return value tells the two
  // cases apart.
  TimeZone::setDefaultTimeZone(zone);
  return zone.has_value();
}

DeviceOrientation Device::orientation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return orientation_;
}

void Device::setOrientation(DeviceOrientation orientation) {
  std::lock_guard<std::mutex> lock(mutex_);
  orientation_ = orientation;
}

std::string Device::advertisingIdentifier() const {
  // A configured identifier wins without being stored, so a kept one comes back once the setting
  // is gone.
  const std::string configured = setting("advertisingIdentifier", "");
  if (!configured.empty()) return configured;
  std::lock_guard<std::mutex> lock(mutex_);  // one identifier, even when two threads ask first
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  // An empty kept text counts as none and is replaced by a new identifier.
  if (auto kept = defaults.stringForKey(kAdvertisingIdentifierKey); kept && !kept->empty()) {
    return *kept;
  }
  const std::string made = Crypto::uuidString();
  defaults.setObject(made, kAdvertisingIdentifierKey);
  return made;
}

}  // namespace plat
