// ThemeCategoriesModel: one theme category (or label) that the teacher
// screens choose from, filled from a dictionary by key. A plain record.
#pragma once

#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class ThemeCategoriesModel : public BaseModel {
  PLAT_RECORD(ThemeCategoriesModel)

  static ThemeCategoriesModel initWithDic(const Json::Value& dic);

  std::string id;
  std::string name;
};
