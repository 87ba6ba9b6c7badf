// SpotlightMgr: the system search index of the application. Indexing comes
// with the search-index manager; a search result that the user taps only
// opens the application.
#pragma once

#include <json/value.h>

class SpotlightMgr {
 public:
  static SpotlightMgr& sharedInstance();

  // Does nothing: tapping a search result only opens the application.
  void handlerApplicationContinueUserActivity(const Json::Value& userActivity);

 private:
  SpotlightMgr() = default;
};
