#include "platform/Device.h"

#include "platform/BuildSettings.h"
#include "platform/CalendarTimeZone.h"
#include "platform/Crypto.h"
#include "platform/UserDefaults.h"

namespace plat {
namespace {

// Where the advertising identifier is kept between starts.
const char kAdvertisingIdentifierKey[] = "platform.advertisingIdentifier";

std::string setting(const char* key, const char* fallback) {
  return BuildSettings::shared().string(std::string("device.") + key, fallback);
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

Device& Device::current() {
  static Device* device = new Device();
  return *device;
}

std::string Device::name() const { return setting("name", "iPhone"); }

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

std::string Device::systemName() const { return setting("systemName", "iOS"); }

std::string Device::systemVersion() const { return setting("systemVersion", "10.3"); }

std::string Device::systemBuildVersion() const { return setting("buildVersion", ""); }

std::string Device::carrierMobileCountryCode() const {
  return setting("carrier.mobileCountryCode", "");
}

std::string Device::carrierMobileNetworkCode() const {
  return setting("carrier.mobileNetworkCode", "");
}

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
  const std::string configured = setting("advertisingIdentifier", "");
  if (!configured.empty()) return configured;
  std::lock_guard<std::mutex> lock(mutex_);  // one identifier, even when two threads ask first
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  if (auto kept = defaults.stringForKey(kAdvertisingIdentifierKey); kept && !kept->empty()) {
    return *kept;
  }
  const std::string made = Crypto::uuidString();
  defaults.setObject(made, kAdvertisingIdentifierKey);
  return made;
}

}  // namespace plat
