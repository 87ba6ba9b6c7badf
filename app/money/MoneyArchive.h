// MoneyArchive: reading the keyed archives of the money records: every
// field of the record's own class takes the member of the same name when
// that is a text, and "" otherwise (a missing key, null, a number, a list),
// so a damaged archive never fills a field with a value of another type.
#pragma once

#include <json/value.h>

#include "platform/Json.h"
#include "platform/Record.h"

inline void readArchivedTexts(plat::Record& record, const Json::Value& archived) {
  for (const plat::RecordField& field : record.recordFields()) {
    const Json::Value* value = plat::json::find(archived, field.name);
    field.set(record, value && value->isString() ? *value : Json::Value(""));
  }
}
