// CAVDeviceInfo: the description of the phone that the context puts into
// the video service's configuration request: a numeric device type derived
// from the hardware model identifier ("hw.machine"), its model name, the
// system's and the application's versions and a few fixed hardware values.
//
// One process-wide record, made on first use and never freed; the values
// are found on first use and kept (a device type of 0 is derived again on
// the next call). Main thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

inline constexpr int32_t kAVDeviceTypeUnknown = 0;
inline constexpr int32_t kAVDeviceTypeIPhoneLater = 49;
inline constexpr int32_t kAVDeviceTypeIPodTouch4G = 53;
inline constexpr int32_t kAVDeviceTypeIPad2 = 101;
inline constexpr int32_t kAVDeviceTypeSimulator = 500;

class CAVDeviceInfo {
 public:
  static CAVDeviceInfo* GetInstance();

  // The device type of a hardware model identifier, and the model name of
  // a device type ("Apple Unknown" for a code without one).
  static int32_t DeviceTypeOfMachine(const std::string& machine);
  static std::string ModelNameOfType(int32_t deviceType);

  int32_t GetDeviceType();
  std::string GetModelName();
  // The system version ("systemVersion") and the main bundle's
  // "CFBundleShortVersionString", each asked once it is not empty.
  std::string GetOsVersion();
  std::string GetAppVersion();
  // 4, 1, 0 and 0.
  int32_t GetHardwareValue1();
  int32_t GetHardwareValue2();
  int32_t GetHardwareValue3();
  int32_t GetExtraValue();

  // Tests: forgets every kept value.
  void resetForTesting();

 private:
  CAVDeviceInfo() = default;

  int32_t m_deviceType = kAVDeviceTypeUnknown;
  std::string m_modelName = "Unknown";
  std::string m_osVersion;
  std::string m_appVersion;
  int32_t m_hardware1 = 0;
  int32_t m_hardware2 = 0;
  int32_t m_hardware3 = 0;
  int32_t m_extra = 0;
};
