// VossaInt: the IM kit's internal bridge, through which the AV kit and the
// live rooms reach the IM service. Here: the crash-report tags of the AV
// kit (its version, component versions and tagged log lines). Main thread;
// process-wide.
#pragma once

#include <string>

// The crash-report configuration key of the AV kit's version.
inline constexpr const char* kAvSdkVersionKey = "AV_SDK_VER";

class VossaInt {
 public:
  static VossaInt& sharedInstance();

  void setFennixComponentIdentifier(const std::string& identifier, const std::string& version);
  void setAvSDKVersion(const std::string& version);
  void logFennix(int level, const std::string& tag, const std::string& text);

 private:
  VossaInt() = default;
};
