// AnaDeviceUtil: the device and process facts the kit's reports draw on:
// model, architecture and system version from the platform's device facts,
// local dates, file-system and memory figures, the CPU's busy share since
// the previous call, and the process's names and ids. Class operations;
// any thread (the CPU counters are process-wide and unlocked).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class AnaDeviceUtil {
 public:
  static std::string getDeviceModel();
  static std::optional<std::string> getMachineArch();
  static std::optional<std::string> model();
  // The system version, with the build version in brackets when there is
  // one.
  static std::string getOSVersion();
  static std::string get_sys_buildver();
  static std::string getOSName();
  static std::string getDeviceName();
  static std::string generateUUID();

  static std::string getFullTimeStrBy(int64_t seconds);
  static std::string getDayTimeStr();
  static std::string getDayTimeStrBy(int64_t seconds);
  static std::string getMonthTimeStr();
  static std::string getMonthTimeStrBy(int64_t seconds);

  static int64_t getFreeSpace();
  static int64_t getFreeSDCard();
  static int64_t getTotalSpace();
  static int64_t getFreeMemory();
  static int getCpuUsage();
  static int getBatteryLevel();
  static std::string getProcessName();
  static std::string getParentProcessName();
  static int getProcessId();
  static int getParentProcessId();
};
