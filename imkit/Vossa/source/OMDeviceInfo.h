// OMDeviceInfo: the kit's model number and device category, worked out
// from the hardware model string ("hw.machine"), and two feature checks.
// The tables are functions of the string (tested on strings); the device's
// own number is computed once from the platform's device facts and kept
// (0 is not kept). Class operations; any thread.
#pragma once

#include <string>

class OMDeviceInfo {
 public:
  // Model numbers: 1 simulator, 2 to 10 phones, 11 to 15 music players,
  // 16 to 19 tablets, 0 unknown.
  static int deviceVersionOf(const std::string& machine);
  // 0 unknown or music player, 1 simulator, 2 phone, 4 tablet.
  static int deviceCategoryOf(int deviceVersion);
  static bool isSupportSharpEngineOf(int deviceVersion);

  static int deviceVersion();
  static int deviceCategory();
  static bool isSupportSharpEngine();
  // System version 7 or later and the refresh status "available" (2).
  static bool isSupportBackgroundRefresh(int backgroundRefreshStatus);
};
