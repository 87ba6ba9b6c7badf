/*
 * Makes the process's one filter object on its first use, and puts each of its choices back to the
 * start value, as the constructor does through initWithData.
 */
#include "app/home/find/filterModel.h"

namespace teacherfilter {
constexpr const char* kAnyOption = "0";
}  // namespace teacherfilter

filterModel& filterModel::sharedInstance() {
  // A function-local static: made once, and safely when threads race.
  static filterModel* instance = new filterModel();
  return *instance;
}

void filterModel::initWithData() {
  using teacherfilter::kAnyOption;
  sex = kAnyOption;
  start = kAnyOption;
  strprice = kAnyOption;
  onlinestatus = kAnyOption;
  direction.clear();
  directionID.clear();
  // An empty array rather than null, like the member's own initialiser.
  arrydirection = Json::Value(Json::arrayValue);
  country.clear();
  countryid.clear();
  straddress.clear();
  straddressID.clear();
  locaselect.reset();
}
