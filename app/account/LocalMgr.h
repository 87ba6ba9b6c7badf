// LocalMgr: the process-wide region list (countries with their calling
// codes, provinces and cities, from the resource "LocalList" of type
// "json"), the display text of a chosen region in the user's language, and
// the history of chosen countries ("LOCAL_MODEL_HISTORY", one entry per
// signed-in user and calling code). Main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/account/LocalModel.h"
#include "app/core/BaseMgr.h"

inline constexpr const char* kLocalModelHistoryKey = "LOCAL_MODEL_HISTORY";

class LocalMgr : public BaseMgr {
 public:
  static LocalMgr& sharedInstance();

  // One record per country, in the list's order (its provinces as list).
  std::vector<LocalModel> countryList();
  // The first country whose code is `code`.
  std::optional<LocalModel> oneCountryData(const std::string& code);
  // The name (in the user's language) of the first country whose code is
  // the text `code`.
  std::optional<std::string> getCountryName(const std::string& code);
  // "Country", "Country-Province", "Country-City" or
  // "Country-Province-City", as the region picker stores the codes; empty
  // when the nation is absent or matches no country. An absent province or
  // city never matches.
  std::string getLocalString(const std::optional<std::string>& nation,
                             const std::optional<std::string>& province,
                             const std::optional<std::string>& city);

  void saveLocalModel(const LocalModel& country);
  // Every user's entries, in the store's key order.
  std::vector<LocalModel> getHistoryLocalModel() const;

  // The parsed list; reading it loads the resource while it is absent
  // (null when it cannot be read).
  const Json::Value& bufferList();
  void setBufferList(const Json::Value& list);

  void resetForTesting();

 private:
  LocalMgr() = default;
  Json::Value bufferList_;
};
