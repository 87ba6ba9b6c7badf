// Analytics: the analytics kit the application starts at launch and tells
// about page views and counted events. Its service is not reachable here; the local
// implementation (LocalAnalytics) records what it is given. Process-wide
// through shared(); owned by the platform layer.
#pragma once

#include <memory>
#include <string>

namespace plat {

class Analytics {
 public:
  virtual ~Analytics() = default;

  static Analytics& shared();
  // Installs another implementation (null: a fresh local one).
  static void setShared(std::shared_ptr<Analytics> kit);

  // The application version reported with every event; given before start.
  virtual void setAppVersion(const std::string& version) = 0;
  // Starts the kit with the application key, a report policy and a channel.
  virtual void startWithAppkey(const std::string& appKey, int reportPolicy,
                               const std::string& channelId) = 0;
  virtual void beginLogPageView(const std::string& pageName) = 0;
  virtual void endLogPageView(const std::string& pageName) = 0;
  // Counts one occurrence of the event, with a label that tells its cases
  // apart (an advert's link, ...).
  virtual void event(const std::string& eventId, const std::string& label) = 0;
};

}  // namespace plat
