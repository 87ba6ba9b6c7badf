// SimpleModel: a key and its value, the unit of a single-field profile
// change handed to the sign-in manager; made in code or from a dictionary.
#pragma once

#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class SimpleModel : public BaseModel {
  PLAT_RECORD(SimpleModel)

  // A new record from "sKey" and "sValue" (missing or null: empty).
  static SimpleModel initWithDic(const Json::Value& dic) { return formatWithDic(dic); }
  static SimpleModel formatWithDic(const Json::Value& dic);

  std::string sKey;
  std::string sValue;
};
