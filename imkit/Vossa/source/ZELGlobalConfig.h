// ZELGlobalConfig: the IM kit's process-wide switches (crash reports, the
// IM part, analytics, log printing, recent contacts, automatic reports) and
// the level names of the core logger and its callback. Created on first use
// on the main thread; a kit that is not linked switches its feature off.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

class ZELGlobalConfig {
 public:
  static ZELGlobalConfig& sharedInstance();

  bool enableCrashReport() const { return enableCrashReport_; }
  void setEnableCrashReport(bool v) { enableCrashReport_ = v; }
  bool enableIM() const { return enableIM_; }
  void setEnableIM(bool v) { enableIM_ = v; }
  bool enableAnalytics() const { return enableAnalytics_; }
  void setEnableAnalytics(bool v) { enableAnalytics_ = v; }
  bool enableLogPrint() const { return enableLogPrint_; }
  void setEnableLogPrint(bool v) { enableLogPrint_ = v; }
  bool enableRecentContact() const { return enableRecentContact_; }
  void setEnableRecentContact(bool v) { enableRecentContact_ = v; }
  bool enableAutoReport() const { return enableAutoReport_; }
  void setEnableAutoReport(bool v) { enableAutoReport_ = v; }
  std::string logLevel() const;
  void setLogLevel(const std::string& name);
  std::string logListenerLevel() const;
  void setLogListenerLevel(const std::string& name);

  // The defaults of creation, with the linked kits tested again.
  void resetForTesting();

 private:
  ZELGlobalConfig();
  void setDefaults();

  std::atomic<bool> enableCrashReport_{true};
  std::atomic<bool> enableIM_{true};
  std::atomic<bool> enableAnalytics_{false};
  std::atomic<bool> enableLogPrint_{true};
  std::atomic<bool> enableRecentContact_{true};
  std::atomic<bool> enableAutoReport_{true};
  mutable std::mutex mutex_;
  std::string logLevel_;
  std::string logListenerLevel_;
};
