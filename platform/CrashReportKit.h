// CrashReportKit: the crash-report kit that the IM kit feeds (component
// version, configuration values, tagged log lines, start, user identifier).
// The kit is optional: an application may be built without it, and then
// linked() answers null and the IM kit switches crash reporting off. Its
// service is not reachable here; the local implementation
// (LocalCrashReportKit) records what it is given. Process-wide; owned by
// the platform layer.
#pragma once

#include <memory>
#include <string>

namespace plat {

class CrashReportKit {
 public:
  virtual ~CrashReportKit() = default;

  // The linked kit, or null when this build has none.
  static std::shared_ptr<CrashReportKit> linked();
  // Installs another implementation; null makes the kit absent.
  static void setLinked(std::shared_ptr<CrashReportKit> kit);
  // A fresh local implementation again.
  static void resetForTesting();

  virtual void setSdkConfig(const std::string& value, const std::string& key) = 0;
  virtual void setComponentIdentifier(const std::string& identifier,
                                      const std::string& version) = 0;
  // Kit levels: 0, 1, 2, 4, 8 and 16.
  virtual void log(int level, const std::string& tag, const std::string& text) = 0;
  virtual void startWithAppId(const std::string& appId) = 0;
  virtual void setUserIdentifier(const std::string& identifier) = 0;
};

}  // namespace plat
