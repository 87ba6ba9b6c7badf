// SimpleCellModel: the row record of a SimpleCell: the texts left and
// right, whether the status picture shows in place of the right text, and
// a value the row stands for; made in code or from a dictionary.
#pragma once

#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class SimpleCellModel : public BaseModel {
  PLAT_RECORD(SimpleCellModel)

  // A new record from "leftText", "rightText", "cellValue" (texts; missing
  // or null: empty) and "showImgView" (flag).
  static SimpleCellModel initWithDic(const Json::Value& dic) { return formatWithDic(dic); }
  static SimpleCellModel formatWithDic(const Json::Value& dic);

  bool showImgView = false;
  std::string leftText;
  std::string rightText;
  std::string cellValue;
};
