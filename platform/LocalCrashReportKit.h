// LocalCrashReportKit: the crash-report kit's local implementation; it
// keeps every call in its recorder and sends nothing.
#pragma once

#include "platform/CrashReportKit.h"
#include "platform/KitRecorder.h"

namespace plat {

class LocalCrashReportKit final : public CrashReportKit {
 public:
  void setSdkConfig(const std::string& value, const std::string& key) override;
  void setComponentIdentifier(const std::string& identifier, const std::string& version) override;
  void log(int level, const std::string& tag, const std::string& text) override;
  void startWithAppId(const std::string& appId) override;
  void setUserIdentifier(const std::string& identifier) override;

  bool isStarted() const { return !recorder_.callsOf("startWithAppId").empty(); }
  const KitRecorder& recorder() const { return recorder_; }

 private:
  KitRecorder recorder_;
};

}  // namespace plat
