// Common: the device identifier of older screens, which no longer gives
// one: it logs the current device and answers the empty text. Class
// operations only.
#pragma once

#include <string>

class Common {
 public:
  static std::string getDeviceId();
};
