// ObjectUtil: a record's own properties as a dictionary and as JSON, used to
// store the signed-in user's record and to build message payloads. Works
// from the record's field table. Class operations only.
#pragma once

#include <optional>
#include <string>

#include <json/value.h>

#include "platform/Json.h"
#include "platform/Record.h"

class ObjectUtil {
 public:
  // One entry per field declared by the record's own class (not its bases):
  // the field's value, nested records as dictionaries, null for none.
  static Json::Value getObjectData(const plat::Record& record);
  // JSON of getObjectData; none when it cannot be written.
  static std::optional<std::string> getJSON(const plat::Record& record,
                                            plat::json::Style style = plat::json::Style::kPretty);
  // Logs the "%@" form of getObjectData.
  static void print(const plat::Record& record);
};
