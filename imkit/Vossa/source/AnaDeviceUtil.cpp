#include "imkit/Vossa/source/AnaDeviceUtil.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "imkit/Vossa/source/OMCustomLogger.h"
#include "platform/AppPaths.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/Device.h"

namespace {

std::string formatted(const char* format, int64_t seconds, bool withDay, bool withTime) {
  const plat::DateComponents c =
      plat::Calendar::current().components(plat::Calendar::fromUnix(seconds));
  char buf[64];
  if (withTime) {
    std::snprintf(buf, sizeof buf, format, int(*c.year), int(*c.month), int(*c.day), int(*c.hour),
                  int(*c.minute), int(*c.second));
  } else if (withDay) {
    std::snprintf(buf, sizeof buf, format, int(*c.year), int(*c.month), int(*c.day));
  } else {
    std::snprintf(buf, sizeof buf, format, int(*c.year), int(*c.month));
  }
  return buf;
}

int64_t nowSeconds() { return plat::Clock::current().unixMillis() / 1000; }

int64_t freeBytes(const std::string& path, bool total) {
  struct statvfs s {};
  if (statvfs(path.c_str(), &s) != 0) return -1;
  return static_cast<int64_t>(s.f_frsize) * static_cast<int64_t>(total ? s.f_blocks : s.f_bavail);
}

std::string commandName(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

}  // namespace

std::string AnaDeviceUtil::getDeviceModel() { return plat::Device::current().localizedModel(); }

std::optional<std::string> AnaDeviceUtil::getMachineArch() {
  return plat::Device::current().machineArchitecture();
}

std::optional<std::string> AnaDeviceUtil::model() {
  std::string machine = plat::Device::current().machineIdentifier();
  if (machine.empty()) return std::nullopt;
  return machine;
}

std::string AnaDeviceUtil::getOSVersion() {
  std::string version = plat::Device::current().systemVersion();
  const std::string build = get_sys_buildver();
  if (!build.empty()) version += "(" + build + ")";
  return version;
}

std::string AnaDeviceUtil::get_sys_buildver() {
  return plat::Device::current().systemBuildVersion();
}

std::string AnaDeviceUtil::getOSName() { return plat::Device::current().systemName(); }

std::string AnaDeviceUtil::getDeviceName() { return plat::Device::current().name(); }

std::string AnaDeviceUtil::generateUUID() { return plat::Crypto::uuidString(); }

std::string AnaDeviceUtil::getFullTimeStrBy(int64_t seconds) {
  return formatted("%d-%02d-%02d %02d:%02d:%02d", seconds, true, true);
}

std::string AnaDeviceUtil::getDayTimeStr() { return getDayTimeStrBy(nowSeconds()); }

std::string AnaDeviceUtil::getDayTimeStrBy(int64_t seconds) {
  return formatted("%d-%02d-%02d", seconds, true, false);
}

std::string AnaDeviceUtil::getMonthTimeStr() { return getMonthTimeStrBy(nowSeconds()); }

std::string AnaDeviceUtil::getMonthTimeStrBy(int64_t seconds) {
  return formatted("%d-%02d", seconds, false, false);
}

int64_t AnaDeviceUtil::getFreeSpace() { return freeBytes("/", false); }

int64_t AnaDeviceUtil::getFreeSDCard() { return freeBytes("/User", false); }

int64_t AnaDeviceUtil::getTotalSpace() { return freeBytes(plat::AppPaths::documents(), true); }

int64_t AnaDeviceUtil::getFreeMemory() {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  if (pages < 0 || size < 0) return -1;
  return static_cast<int64_t>(pages) * size;
}

int AnaDeviceUtil::getCpuUsage() {
  static uint64_t lastBusy = 0;
  static uint64_t lastTotal = 0;
  std::ifstream in("/proc/stat");
  std::string cpu;
  uint64_t user = 0, nice = 0, system = 0, idle = 0;
  if (!(in >> cpu >> user >> nice >> system >> idle) || cpu != "cpu") {
    VOSSA_LOGI("Failed to fetch vm statistics");
    return -1;
  }
  const uint64_t busy = user + system;
  const uint64_t total = user + system + idle + nice;
  const uint64_t dBusy = busy - lastBusy;
  const uint64_t dTotal = total - lastTotal;
  lastBusy = busy;
  lastTotal = total;
  if (dTotal == 0) return 0;
  return static_cast<int>(dBusy * 100 / dTotal);
}

// The platform knows no battery: the phone then reports level -1.
int AnaDeviceUtil::getBatteryLevel() { return -100; }

std::string AnaDeviceUtil::getProcessName() { return commandName(getpid()); }

std::string AnaDeviceUtil::getParentProcessName() { return commandName(getppid()); }

int AnaDeviceUtil::getProcessId() { return getpid(); }

int AnaDeviceUtil::getParentProcessId() { return getppid(); }
