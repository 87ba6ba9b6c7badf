// LabelModel: one second-grade label of a user (a course label): its id,
// name, priority and creation time as texts, filled by name from the
// application server's items, and the screen's own choice flag. A plain
// record.
#pragma once

#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class LabelModel : public BaseModel {
  PLAT_RECORD(LabelModel)

  // A new record filled by name from the item.
  static LabelModel withItem(const Json::Value& item);
  // "label_id", "label_name", "create_time" and "priority" through the
  // text reader (missing or null: empty); not chosen.
  static LabelModel initWithDic(const Json::Value& dic) { return formatWithDic(dic); }
  static LabelModel formatWithDic(const Json::Value& dic);

  std::string label_id;
  std::string label_name;
  std::string priority;
  std::string create_time;

  // Chosen on a screen; never filled from the server.
  bool isSlected = false;
};
