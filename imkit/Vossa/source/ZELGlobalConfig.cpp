#include "imkit/Vossa/source/ZELGlobalConfig.h"

#include "platform/CrashReportKit.h"

namespace {
constexpr const char* kDefaultLevelName = "DEBUG";
}  // namespace

ZELGlobalConfig& ZELGlobalConfig::sharedInstance() {
  static ZELGlobalConfig* instance = new ZELGlobalConfig();
  return *instance;
}

ZELGlobalConfig::ZELGlobalConfig() { setDefaults(); }

void ZELGlobalConfig::setDefaults() {
  enableCrashReport_ = true;
  enableIM_ = true;
  enableAnalytics_ = false;
  enableLogPrint_ = true;
  enableRecentContact_ = true;
  enableAutoReport_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    logLevel_ = kDefaultLevelName;
    logListenerLevel_ = kDefaultLevelName;
  }
  // The core and the analytics entry are linked into every build of this
  // kit; the crash-report kit is optional.
  if (!plat::CrashReportKit::linked()) enableCrashReport_ = false;
}

std::string ZELGlobalConfig::logLevel() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logLevel_;
}

void ZELGlobalConfig::setLogLevel(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  logLevel_ = name;
}

std::string ZELGlobalConfig::logListenerLevel() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logListenerLevel_;
}

void ZELGlobalConfig::setLogListenerLevel(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  logListenerLevel_ = name;
}

void ZELGlobalConfig::resetForTesting() { setDefaults(); }
