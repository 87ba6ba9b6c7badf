/*
 * Checks the whole tree for numbers JSON cannot hold, then writes it out.
 */
#include "app/ui/NSDictionaryUtils.h"

#include <cmath>
#include <sstream>

#include <json/writer.h>

namespace dictionarytext {
bool writable(const Json::Value& v) {
  if (v.isDouble()) return std::isfinite(v.asDouble());
  if (v.isArray() || v.isObject()) {
    // Iteration visits the values at every depth; an empty container passes.
    for (const auto& member : v) {
      if (!writable(member)) return false;
    }
  }
  return true;
}
}  // namespace dictionarytext

std::optional<std::string> NSDictionaryUtils::string(const Json::Value& dic) {
  if (!dic.isObject() && !dic.isArray()) return std::nullopt;
  // Tested first because the writer itself does not refuse such numbers.
  if (!dictionarytext::writable(dic)) return std::nullopt;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  return Json::writeString(builder, dic);
}
