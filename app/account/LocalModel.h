// LocalModel: a country (or a province) of the region list: its names, its
// code (the English name, which is also its identifier), its calling code
// and its provinces (or cities). NowLocalModel: a chosen region, as codes
// and display texts. LocalModelSave: the four texts of a country, for
// keeping one. Plain records, filled from dictionaries by key.
#pragma once

#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class LocalModel : public BaseModel {
  PLAT_RECORD(LocalModel)

  // The texts read as texts (empty when missing or null), "localArray" as
  // a list (empty when missing or null).
  static LocalModel initWithDic(const Json::Value& dic);
  // The keyed form that the region history keeps: the five keys of the
  // record, the list included.
  Json::Value archive() const;
  static LocalModel unarchive(const Json::Value& archived);

  std::string name;
  std::string code;
  std::string name_fanti;
  std::string areanumber;
  Json::Value localArray{Json::arrayValue};
};

class NowLocalModel : public BaseModel {
  PLAT_RECORD(NowLocalModel)

  static NowLocalModel initWithDic(const Json::Value& dic);

  std::string nation;
  std::string province;
  std::string city;
  std::string nationText;
  std::string provinceText;
  std::string cityText;
};

class LocalModelSave : public BaseModel {
  PLAT_RECORD(LocalModelSave)

  static LocalModelSave initWithLocalModel(const LocalModel& model);
  // A new region record with the four texts and no list.
  LocalModel toLocalModel() const;
  Json::Value archive() const;
  static LocalModelSave unarchive(const Json::Value& archived);

  std::string name;
  std::string code;
  std::string name_fanti;
  std::string areanumber;
};
