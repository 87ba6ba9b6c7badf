// BaseModel: base of the application's records. Records declare their
// fields in a field table (plat::Record) and fill themselves from decoded
// JSON dictionaries whose keys are the field names; the typed getters read
// a dictionary without failing on missing keys, null values or a value that
// is not a dictionary at all.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include <json/value.h>

#include "platform/Record.h"

class BaseModel : public plat::Record {
  PLAT_RECORD(BaseModel)

  // Not a dictionary, null, missing: the empty text; else the "%@" form.
  static std::string getStringValueInDic(const Json::Value& dic, const std::string& key);
  // Not a dictionary, null, missing: 0; else the value read as an integer.
  static int64_t getIntValueInDic(const Json::Value& dic, const std::string& key);
  static int64_t getLongValueInDic(const Json::Value& dic, const std::string& key);
  static double getDoubleValueInDic(const Json::Value& dic, const std::string& key);
  static float getFloatValueInDic(const Json::Value& dic, const std::string& key);
  // Not a dictionary or null: YES; missing: NO; else read as a boolean.
  static bool getBoolValueInDic(const Json::Value& dic, const std::string& key);
  // Not a dictionary, null, missing: an empty array; else the value itself,
  // whatever its type.
  static Json::Value getArrayValueInDic(const Json::Value& dic, const std::string& key);

  // Sets every field that the record's own class declares from the member
  // of the same name, through the reader of the field's kind: texts by
  // getStringValueInDic, integers by getIntValueInDic, doubles and floats by
  // getDoubleValueInDic and getFloatValueInDic, booleans by
  // getBoolValueInDic, lists and values by getArrayValueInDic. Text lists
  // and nested records are left for the class to fill. So a record read
  // this way holds no absent field.
  void readFieldsInDic(const Json::Value& dic);
  // The same for the fields of one class's table (a record that shares a
  // base's fields reads them through the base's table).
  void readFieldsInDic(const Json::Value& dic, const plat::RecordFields& table);
  // The same for the named fields of the record's class and its bases
  // only (a name that is no field is skipped).
  void readFieldsInDic(const Json::Value& dic, std::initializer_list<const char*> names);

 private:
  void readFieldInDic(const plat::RecordField& field, const Json::Value& dic);
};
