// PropertyList: the phone's property-list files in their XML form, as its
// collections read and write them (an array or dictionary "contents of
// file"), through libplist. Binary lists are not read. Values map to JSON: dictionaries to objects, arrays, strings,
// booleans, integers and reals as themselves, dates to seconds since 1970,
// data to a text of its bytes. Writing produces an XML property list and
// replaces the file atomically; null values are left out (a property list
// has none). Stateless; owned by the platform layer.
#pragma once

#include <optional>
#include <string>

#include <json/value.h>

namespace plat {

class PropertyList {
 public:
  // The file's root value; nothing when the file is missing or is not an
  // XML property list (such a file is damaged: it is set aside beside
  // itself with a word, FileManager::setAsideDamaged).
  static std::optional<Json::Value> readFile(const std::string& path);
  // The value of an XML property list; nothing when the bytes are not one.
  static std::optional<Json::Value> parse(const std::string& bytes);
  // The XML property list of `value`.
  static std::string xmlText(const Json::Value& value);
  // Writes `value` as an XML property list; false when the file cannot be
  // written (its folder missing, for one).
  static bool writeFile(const std::string& path, const Json::Value& value,
                        std::string* error = nullptr);
};

}  // namespace plat
