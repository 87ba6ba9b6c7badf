/*
 * Turns three raw facts about the device (machine name, system version, processor type) into the
 * numbers and text of LocalMachineInfo. Describe depends only on its arguments apart from logging,
 * and GetLocalMachineInfo calls it once with the current device's values and keeps the result.
 */
#include "avkit/comp/libOSCpp/local_machine_info_iOS.h"

#include <cstdio>
#include <cstdlib>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "platform/Device.h"

namespace machine_info_detail {

constexpr int32_t kPlatformCode = 4;
constexpr size_t kFirmwareMax = 128;

int32_t OsVersionCode(const std::string& version) {
  int32_t parts[3] = {0, 0, 0};
  size_t at = 0;
  // A missing part stays 0, so "9.3" gives 40090300 and "10.2.1" gives 40100201. After a trailing
  // dot `at` equals the size, where c_str() still has its NUL, so atoi reads 0.
  for (int32_t i = 0; i < 3 && at <= version.size(); ++i) {
    parts[i] = std::atoi(version.c_str() + at);
    const size_t dot = version.find('.', at);
    if (dot == std::string::npos) break;
    at = dot + 1;
  }
  return kPlatformCode * 10000000 + parts[0] * 10000 + parts[1] * 100 + parts[2];
}

// With position 0, rfind can match only at the start and does not search the rest of the text.
bool HasPrefix(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The number right after the prefix ("iPhone7,2" → 7); 0 when there is none.
int32_t NumberAfter(const std::string& text, size_t prefixLength) {
  return std::atoi(text.c_str() + prefixLength);
}

// 3 to 7 map to 1 to 5 and anything higher to 6: "iPhone7,2" gives 5, "iPhone9,1" gives 6.
int32_t PhoneGeneration(int32_t n) {
  if (n > 7) return 6;
  if (n >= 3) return n - 2;
  return 0;
}

int32_t PadGeneration(int32_t n) {
  if (n <= 1) return 0;
  return n == 2 ? 1 : 2;
}

int32_t PodGeneration(int32_t n) {
  if (n <= 3) return 0;
  if (n == 4) return 1;
  return n == 5 ? 2 : 3;
}

int32_t CpuTypeCode(int64_t cpuType) {
  switch (cpuType) {
    case 7:
      return 1;
    case 12:
      return 3;
    case 0x1000007:
      return 65538;
    case 0x100000C:
      return 65540;
    default:
      return 0;
  }
}

}  // namespace machine_info_detail

LocalMachineInfo LocalMachineInfo::Describe(const std::string& machine, const std::string& systemVersion,
                                            int64_t cpuType) {
  namespace d = machine_info_detail;
  LocalMachineInfo info;
  info.osVersionCode = d::OsVersionCode(systemVersion);
  if (d::HasPrefix(machine, "iPhone")) {
    info.modelKind = kMachineKindPhone;
    info.modelGeneration = d::PhoneGeneration(d::NumberAfter(machine, 6));
  } else if (d::HasPrefix(machine, "iPad")) {
    info.modelKind = kMachineKindPad;
    info.modelGeneration = d::PadGeneration(d::NumberAfter(machine, 4));
  } else if (d::HasPrefix(machine, "iPod")) {
    info.modelKind = kMachineKindPod;
    info.modelGeneration = d::PodGeneration(d::NumberAfter(machine, 4));
  } else if (d::HasPrefix(machine, "i386") || d::HasPrefix(machine, "x86_64")) {
    info.modelKind = kMachineKindSimulator;
    info.modelGeneration = 1;
  } else {
    // Kind and generation keep their defaults here; the other fields are filled in all the same.
    KAVOLogPrint(1, __FILE__, __LINE__, "[WARNING] Unknown iOS Machine Model\n");
  }
  info.cpuTypeCode = d::CpuTypeCode(cpuType);
  char firmware[d::kFirmwareMax + 1] = {};
  std::snprintf(firmware, sizeof(firmware), "%s(%s)", machine.c_str(), systemVersion.c_str());
  info.firmware = firmware;
  return info;
}

const LocalMachineInfo& GetLocalMachineInfo() {
  // The static's initializer runs once even when threads race to it. The object is never deleted,
  // so the reference holds even while the process exits.
  static const LocalMachineInfo* info = [] {
    const plat::Device& device = plat::Device::current();
    return new LocalMachineInfo(LocalMachineInfo::Describe(
        device.machineIdentifier(), device.systemVersion(), device.cpuType()));
  }();
  return *info;
}
