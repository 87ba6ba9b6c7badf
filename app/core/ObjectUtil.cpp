/*
 * Builds one JSON object from a record's field table, which both the JSON text and the log line
 * are made from.
 */
#include "app/core/ObjectUtil.h"

#include "platform/ConsoleLog.h"

Json::Value ObjectUtil::getObjectData(const plat::Record& record) {
  // Starting as an object makes a record without fields come out as {} instead of null.
  Json::Value out(Json::objectValue);
  for (const plat::RecordField& field : record.recordFields()) {
    out[field.name] = field.get(record);
  }
  return out;
}

std::optional<std::string> ObjectUtil::getJSON(const plat::Record& record,
                                               plat::json::Style style) {
  return plat::json::writeDocument(getObjectData(record), style);
}

void ObjectUtil::print(const plat::Record& record) {
  plat::ConsoleLog::log(plat::json::textForm(getObjectData(record)));
}
