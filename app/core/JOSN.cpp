/*
 * Hands conversion in both directions to plat::json, whose none results pass through unchanged.
 */
#include "app/core/JOSN.h"

#include "platform/Json.h"

std::optional<std::string> JOSN::jsonToString(const Json::Value& value) {
  return plat::json::writeDocument(value, plat::json::Style::kPretty);
}

std::optional<Json::Value> JOSN::stringToJson(std::string_view text) {
  return plat::json::parse(text);
}
