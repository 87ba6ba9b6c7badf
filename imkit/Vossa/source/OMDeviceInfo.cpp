/*
 * Maps a hardware model string to a model number and derives the category and feature answers from
 * that number. The functions ending in "Of" are pure tables; their namesakes feed them the current
 * device's number, which deviceVersion looks up and caches.
 */
#include "imkit/Vossa/source/OMDeviceInfo.h"

#include <atomic>

#include "imkit/Vossa/source/AnaDeviceUtil.h"
#include "platform/Device.h"
#include "platform/Text.h"

namespace {

constexpr int kBackgroundRefreshAvailable = 2;
constexpr const char* kUnreadableMachine = "i386";

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// The first match wins, so exact names and narrow patterns must stay above the family prefixes.
// "iPad2,1" stops at 17, while "iPad2,3" falls through to the "iPad" prefix and gives 19.
int OMDeviceInfo::deviceVersionOf(const std::string& m) {
  if (m == "iPhone1,1") return 2;
  if (m == "iPhone1,2") return 3;
  if (m == "iPhone2,1") return 4;
  if (has(m, "iPhone3,")) return 5;
  if (has(m, "iPhone4,")) return 6;
  if (has(m, "iPhone5,")) return 7;
  if (has(m, "iPhone6,1")) return 8;
  if (has(m, "iPhone6,2")) return 9;
  if (starts(m, "iPhone")) return 10;
  if (m == "iPod1,1") return 11;
  if (m == "iPod2,1") return 12;
  if (m == "iPod3,1") return 13;
  if (m == "iPod4,1") return 14;
  if (starts(m, "iPod")) return 15;
  if (m == "iPad1,1") return 16;
  if (m == "iPad2,1" || m == "iPad2,2") return 17;
  if (starts(m, "iPad3")) return 18;
  if (starts(m, "iPad")) return 19;
  if (m == "i386" || m == "x86_64") return 1;
  return 0;
}

int OMDeviceInfo::deviceCategoryOf(int v) {
  if (v == 1) return 1;
  if (v >= 2 && v <= 10) return 2;
  if (v >= 16 && v <= 19) return 4;
  return 0;
}

// Excludes 2 to 4 and 11 to 14; any other number, including 0 for an unknown model, gives true.
bool OMDeviceInfo::isSupportSharpEngineOf(int v) {
  return !((v >= 2 && v <= 4) || (v >= 11 && v <= 14));
}

int OMDeviceInfo::deviceVersion() {
  // Zero doubles as "not computed yet". Threads racing on the first call may each do the lookup,
  // but they store the same number.
  static std::atomic<int> cached{0};
  int v = cached.load();
  if (v != 0) return v;
  v = deviceVersionOf(AnaDeviceUtil::model().value_or(kUnreadableMachine));
  if (v != 0) cached.store(v);
  return v;
}

int OMDeviceInfo::deviceCategory() { return deviceCategoryOf(deviceVersion()); }

bool OMDeviceInfo::isSupportSharpEngine() { return isSupportSharpEngineOf(deviceVersion()); }

bool OMDeviceInfo::isSupportBackgroundRefresh(int backgroundRefreshStatus) {
  const double version = plat::text::doubleValue(plat::Device::current().systemVersion());
  return version >= 7 && backgroundRefreshStatus == kBackgroundRefreshAvailable;
}
