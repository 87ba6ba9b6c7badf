// LocalAnalytics: the analytics kit's local implementation; it keeps every
// call in its recorder and sends nothing. Used wherever no analytics service
// is reachable (the host, tests).
#pragma once

#include "platform/Analytics.h"
#include "platform/KitRecorder.h"

namespace plat {

class LocalAnalytics final : public Analytics {
 public:
  void setAppVersion(const std::string& version) override;
  void startWithAppkey(const std::string& appKey, int reportPolicy,
                       const std::string& channelId) override;
  void beginLogPageView(const std::string& pageName) override;
  void endLogPageView(const std::string& pageName) override;
  void event(const std::string& eventId, const std::string& label) override;

  bool isStarted() const;
  const KitRecorder& recorder() const { return recorder_; }

 private:
  KitRecorder recorder_;
};

}  // namespace plat
