// NSDictionaryUtils: a dictionary as readable JSON text.
#pragma once

#include <optional>
#include <string>

#include <json/value.h>

namespace NSDictionaryUtils {
// The dictionary (or array) written as indented JSON, one member per line;
// no text when it cannot be written as JSON: not a container, or holding a
// number JSON cannot carry (not finite).
std::optional<std::string> string(const Json::Value& dic);
}  // namespace NSDictionaryUtils
