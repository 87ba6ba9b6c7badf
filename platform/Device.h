// Device: the facts about the phone that the application and the kits read
// of the system: its name and model, the hardware machine identifier, the
// system's name and version, the main screen's bounds and scale, the
// preferred languages, the current locale and time zone, the orientation,
// the SIM's carrier codes and the advertising identifier.
//
// The facts come from the "device" section of the build's settings, read on
// every call, so tests change one through BuildSettings::overrideForTesting
// ("device.systemVersion", ...). The orientation is set by the host or a
// test. Thread-safe; process-wide; owned by the platform layer.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct ScreenRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The phone's device orientations, by their system numbers.
enum class DeviceOrientation : int {
  unknown = 0,
  portrait = 1,
  portraitUpsideDown = 2,
  landscapeLeft = 3,
  landscapeRight = 4,
  faceUp = 5,
  faceDown = 6,
};

class Device {
 public:
  static Device& current();

  std::string name() const;
  // "iPhone", "iPad" or "iPod touch", after the machine identifier.
  std::string model() const;
  std::string localizedModel() const;
  // The hardware machine identifier (the system value "hw.machine"), for
  // example "iPhone9,1".
  std::string machineIdentifier() const;
  // The system value "hw.machinearch"; nothing when the device has none.
  std::optional<std::string> machineArchitecture() const;
  // The system value "hw.cputype" (the processor family's number, for
  // example 12 for 32-bit ARM, 0x100000C for 64-bit ARM), from
  // "device.cpuType"; 0 when the settings give none.
  int64_t cpuType() const;
  // The system values "hw.physicalcpu_max" and "hw.logicalcpu_max" (cores
  // and hardware threads) and "hw.cpufrequency_max" (Hz): the settings
  // "device.physicalCpuCount", "device.logicalCpuCount" and
  // "device.cpuFrequencyMax" when given, else the host's (its highest
  // advertised frequency; 0 when the host does not tell it).
  int64_t physicalCpuCount() const;
  int64_t logicalCpuCount() const;
  uint64_t cpuFrequencyMax() const;
  std::string systemName() const;
  std::string systemVersion() const;
  // The system's build version; empty when the device reports none.
  std::string systemBuildVersion() const;

  // The main screen in points, origin at (0, 0), and points-to-pixels scale.
  ScreenRect screenBounds() const;
  double screenScale() const;

  // Language codes in the user's order of preference ("en", "zh-Hans-CN").
  std::vector<std::string> preferredLanguages() const;
  std::string localeIdentifier() const;  // "en_US"
  std::string timeZoneName() const;      // "Asia/Shanghai"
  // Makes the device's time zone the one calendars, date formatters and
  // the console use (TimeZone::setDefaultTimeZone); the host calls it at
  // start. A name the zone database lacks leaves the host's zone; false.
  bool applyTimeZone() const;

  DeviceOrientation orientation() const;
  void setOrientation(DeviceOrientation orientation);

  // The SIM's cellular provider: its mobile country code ("460") and mobile
  // network code ("00"), from "device.carrier.mobileCountryCode" and
  // "device.carrier.mobileNetworkCode"; empty without a SIM or when the
  // provider does not tell.
  std::string carrierMobileCountryCode() const;
  std::string carrierMobileNetworkCode() const;

  // The advertising identifier, an upper-case UUID text: the setting
  // "device.advertisingIdentifier" when it has one, otherwise made once and
  // kept in the standard user defaults, so that it stays the same across
  // starts.
  std::string advertisingIdentifier() const;

 private:
  Device() = default;
  mutable std::mutex mutex_;
  DeviceOrientation orientation_ = DeviceOrientation::portrait;
};

}  // namespace plat
