// ThemeCategoriesModel: one teaching theme category, or one label of the
// tag tree's third level, as the choice screens list it: its id, parent,
// key, name, priority and last update, and the mark a choice screen
// toggles. Built from a dictionary by formatWithDic (every text through the
// text reader, so a missing or null value is empty and a number its printed
// form; never marked). copy() makes the record a choice screen works on.
// A plain record; main thread.
#pragma once

#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class ThemeCategoriesModel : public BaseModel {
  PLAT_RECORD(ThemeCategoriesModel)

  static ThemeCategoriesModel initWithDic(const Json::Value& dic) { return formatWithDic(dic); }
  static ThemeCategoriesModel formatWithDic(const Json::Value& dic);
  // A new record with this one's id, parent, name, priority and mark.
  ThemeCategoriesModel copy() const;

  bool isSlected = false;
  std::string id;
  std::string parent_id;
  std::string key;
  std::string name;
  std::string priority;
  std::string last_update_time;
};
