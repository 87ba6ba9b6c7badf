// filterModel: the teacher filter's choices, one object for the process,
// made on first use and never stored: sex, star, price and status options
// (each the decimal text of an option index of its row), the teaching
// direction, and the chosen country and region. The filter screens write
// it; the filtered teacher list reads it for each request. Main thread,
// except its one-time creation, which is thread-safe.
#pragma once

#include <optional>
#include <string>

#include <json/value.h>

#include "app/account/LocalModel.h"
#include "app/core/BaseModel.h"

class filterModel : public BaseModel {
 public:
  static filterModel& sharedInstance();
  // The start values: every option "0", every choice empty.
  void initWithData();

  std::string sex;           // "0" any, "1" male, "2" female
  std::string start;         // "0" any, "1" two stars and more, ... "3" four
  std::string strprice;      // "0" any, "1" "0-1", "2" "1-3", "3" "3-5"
  std::string onlinestatus;  // "0" any, "1" online only
  std::string direction;     // the teaching direction's name
  std::string directionID;   // and its identifier
  Json::Value arrydirection{Json::arrayValue};
  std::string country;
  std::string countryid;
  std::string straddress;    // nation[-province[-city]]
  std::string straddressID;  // the city's code
  std::optional<LocalModel> locaselect;

 private:
  filterModel() { initWithData(); }
};
