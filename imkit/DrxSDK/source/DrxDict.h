// DrxDict: reading the framework's dictionaries (Json::Value objects),
// whose numbers arrive as decimal text or as number objects.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// The value under `key` as an integer; 0 when it is missing or no number.
inline int64_t DrxDictInt(const Json::Value& info, const char* key) {
  if (!info.isObject()) return 0;
  const Json::Value& v = info[key];
  if (v.isString()) return std::strtoll(v.asCString(), nullptr, 10);
  if (v.isBool()) return v.asBool() ? 1 : 0;
  return v.isNumeric() ? v.asInt64() : 0;
}

// The value under `key` as text (bytes for byte values); empty when missing.
inline std::string DrxDictStr(const Json::Value& info, const char* key) {
  if (!info.isObject()) return {};
  const Json::Value& v = info[key];
  if (v.isString()) return v.asString();
  if (v.isNumeric()) return std::to_string(v.asInt64());
  return {};
}
