// ModelUtils: setting a record's fields from a dictionary by key and turning
// a record back into a dictionary, through the record's field table (where
// the phone looks up setters and property lists by name).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "platform/Record.h"

class ModelUtils {
 public:
  // Each key of `dic` that names a field of the record (its class or a
  // base) sets that field: the null object as the empty text, any other
  // value as it is (a value the field cannot take leaves it). Keys without
  // a field, and empty keys, are skipped. Not a dictionary: no change.
  static void setAttributes(plat::Record& record, const Json::Value& dic);
  // Only the fields the record's own class declares: the null object as the
  // empty text; a text field takes the value's "%@" form; other fields the
  // value as it is.
  static void setDics(plat::Record& record, const Json::Value& dic);
  // Field name to value for every field of the record's class and its
  // bases, own class first; fields that hold none are left out; nested
  // records become dictionaries, arrays of records arrays of dictionaries.
  static Json::Value getAttr(const plat::Record& record);
  // The records of an array as dictionaries, in order.
  template <class R>
  static Json::Value getStringWithArray(const std::vector<R>& array) {
    Json::Value out(Json::arrayValue);
    for (const auto& element : array) out.append(attrOf(element));
    return out;
  }
  // "set" + the key with its first character upper-cased + ":".
  static std::string getSet(const std::string& key);
  // "get" + the key with its first character upper-cased + ":".
  static std::string getGet(const std::string& key);

 private:
  static Json::Value attrOf(const plat::Record& r) { return getAttr(r); }
  template <class R>
  static Json::Value attrOf(const std::shared_ptr<R>& r) {
    return r ? getAttr(*r) : Json::Value();
  }
};
