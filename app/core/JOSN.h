// JOSN: JSON text of decoded objects and back, as the application's JSON
// categories give it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

class JOSN {
 public:
  // Pretty-printed JSON (line breaks, indentation); none unless the value
  // is an array or a dictionary that JSON can hold.
  static std::optional<std::string> jsonToString(const Json::Value& value);
  // The text read as JSON: an array or a dictionary, or none.
  static std::optional<Json::Value> stringToJson(std::string_view text);
};
