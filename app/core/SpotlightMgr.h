// SpotlightMgr: puts the application into the system's on-device search.
// Once per installation it indexes a fixed list of search words, each as
// one searchable item showing the application's name, a description and
// its logo, so that searching any of those words offers the application.
// Made at start-up among the process-wide managers; a search result that
// the user taps only opens the application. Main thread; the index's
// completion runs on a system queue and only writes the user-defaults key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"

namespace plat {
struct SearchableItem;
}

// 100 once the words have been indexed; any value above 0 counts as done.
inline constexpr const char* kSpotlightInitKey = "kIS_INIT_SPOTLIGHT_KEYS";

class SpotlightMgr : public BaseMgr {
 public:
  static constexpr int64_t kWrittenMark = 100;
  static constexpr double kFirstIndexingSystemVersion = 9;

  static SpotlightMgr& sharedInstance();

  bool isAlreadyWirte() const;
  void setAlreadWrite();
  // When not yet written: deletes the application's items, then indexes
  // the search words.
  void initSpotlightInfo();
  // One item per word, all in one request; a completion without error
  // marks the words as written.
  void addIndexWithKeys(const std::vector<std::string>& keys);
  void deleteIndexWithKeys(const std::vector<std::string>& keys);
  void deleteAllIndex();
  // Does nothing: tapping a search result only opens the application.
  void handlerApplicationContinueUserActivity(const Json::Value& userActivity);

  // The fixed search words, in order.
  static std::vector<std::string> searchWords();
  // The searchable item of one word, with the logo's PNG bytes.
  static plat::SearchableItem itemForKey(const std::string& key,
                                         const std::vector<uint8_t>& thumbnail);
  // The PNG bytes of the logo every item shows.
  static std::vector<uint8_t> logoData();

  // What the manager's creation does, again (tests of a new start).
  void startForTesting() { start(); }

 private:
  SpotlightMgr();
  // When the system version, read as a number, is 9 or higher:
  // initSpotlightInfo.
  void start();
};
