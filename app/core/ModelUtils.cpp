/*
 * Moves values between dictionaries and records by field name; setAttributes is led by the
 * dictionary's keys, setDics by the record's own fields.
 */
#include "app/core/ModelUtils.h"

#include "platform/Json.h"
#include "platform/Text.h"

void ModelUtils::setAttributes(plat::Record& record, const Json::Value& dic) {
  if (!dic.isObject()) return;
  for (const std::string& key : dic.getMemberNames()) {
    // Checked first, so unknown keys from a server answer never reach setField.
    if (key.empty() || !record.findField(key)) continue;
    const Json::Value& value = dic[key];
    record.setField(key, value.isNull() ? Json::Value("") : value);
  }
}

void ModelUtils::setDics(plat::Record& record, const Json::Value& dic) {
  if (!dic.isObject()) return;
  const plat::RecordFields& own = record.recordFields();
  for (const plat::RecordField& field : own) {
    const Json::Value* value = plat::json::find(dic, field.name);
    // A field whose name is absent from the dictionary keeps its value; a null that is present
    // clears it to the empty text.
    if (!value) continue;
    if (value->isNull()) {
      field.set(record, Json::Value(""));
    } else if (field.kind == plat::FieldKind::kText) {
      field.set(record, Json::Value(plat::json::textForm(*value)));
    } else {
      field.set(record, *value);
    }
  }
}

Json::Value ModelUtils::getAttr(const plat::Record& record) { return record.toDictionary(); }

namespace {
// "userName" with "set" gives "setUserName:", "a" gives "setA:", and an empty key leaves just
// "set:".
std::string selectorFor(const char* verb, const std::string& key) {
  std::string first = key.substr(0, 1);
  std::string rest = key.size() > 1 ? key.substr(1) : std::string();
  return plat::text::format("%s%s%s:", verb, plat::text::uppercaseAscii(first).c_str(), rest.c_str());
}
}  // namespace

std::string ModelUtils::getSet(const std::string& key) { return selectorFor("set", key); }

std::string ModelUtils::getGet(const std::string& key) { return selectorFor("get", key); }
