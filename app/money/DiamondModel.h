// DiamondModel: one coin package that the application server sells through
// the store: the store product identifier, its description (whose first
// word shows as the amount while the store product is unknown), the coins
// it credits in fen and its prices as the server states them. Every field
// is a text: "" for a missing or null key, else the value's "%@" form. Its
// keyed archive holds the seven keys. A plain record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseModel.h"

class DiamondModel : public BaseModel {
  PLAT_RECORD(DiamondModel)

  static DiamondModel initWithDic(const Json::Value& dic);
  void formatWithDic(const Json::Value& dic);
  Json::Value archive() const;
  // None unless `archived` is a dictionary; texts read as texts, any other
  // value as "".
  static std::optional<DiamondModel> unarchive(const Json::Value& archived);

  // The packages of a server list (an array of dictionaries; anything else
  // gives none), ascending by the number that `rmb_money` denotes, in a
  // stable order. A `rmb_money` that is not a number counts as equal to any
  // other, so it keeps its place next to the package before it.
  static std::vector<DiamondModel> sortedList(const Json::Value& list);
  // `rmb_money` read as a decimal number; none when it is not one.
  std::optional<double> rmbValue() const;

  std::string product_id;
  std::string product_desc;
  std::string is_consumable;
  std::string sale_status;
  std::string bank_amount;
  std::string rmb_money;
  std::string usd_money;
};
