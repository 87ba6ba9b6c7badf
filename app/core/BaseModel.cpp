/*
 * Fills records from decoded JSON, driven by each record's field table. The typed getters go
 * through present(), which sends missing and null members to one default; the boolean getter sorts
 * those cases out itself. The readFieldsInDic overloads differ just in how they choose fields:
 * each chosen field ends in readFieldInDic, which picks the getter by kind and stores the result
 * through the field's setter.
 */
#include "app/core/BaseModel.h"

#include "platform/Json.h"

PLAT_RECORD_FIELDS(BaseModel, plat::Record)

namespace {

// The member to read, or nullptr when the dictionary rules answer the
// default (not a dictionary, missing key, null).
const Json::Value* present(const Json::Value& dic, const std::string& key) {
  const Json::Value* v = plat::json::find(dic, key);
  if (!v || v->isNull()) return nullptr;
  return v;
}

}  // namespace

std::string BaseModel::getStringValueInDic(const Json::Value& dic, const std::string& key) {
  const Json::Value* v = present(dic, key);
  return v ? plat::json::textForm(*v) : std::string();
}

int64_t BaseModel::getIntValueInDic(const Json::Value& dic, const std::string& key) {
  const Json::Value* v = present(dic, key);
  return v ? plat::json::integerValue(*v) : 0;
}

int64_t BaseModel::getLongValueInDic(const Json::Value& dic, const std::string& key) {
  const Json::Value* v = present(dic, key);
  return v ? plat::json::longLongValue(*v) : 0;
}

double BaseModel::getDoubleValueInDic(const Json::Value& dic, const std::string& key) {
  const Json::Value* v = present(dic, key);
  return v ? plat::json::doubleValue(*v) : 0;
}

float BaseModel::getFloatValueInDic(const Json::Value& dic, const std::string& key) {
  const Json::Value* v = present(dic, key);
  return v ? plat::json::floatValue(*v) : 0;
}

// Does without present() because null and missing answer differently here: with {"a": null}, "a"
// reads true and "b" reads false.
bool BaseModel::getBoolValueInDic(const Json::Value& dic, const std::string& key) {
  if (!dic.isObject()) return true;
  const Json::Value* v = plat::json::find(dic, key);
  if (!v) return false;
  if (v->isNull()) return true;
  return plat::json::boolValue(*v);
}

// A lone value is not wrapped: {"a": 5} answers 5, not [5], so check the type before iterating.
Json::Value BaseModel::getArrayValueInDic(const Json::Value& dic, const std::string& key) {
  const Json::Value* v = present(dic, key);
  return v ? *v : Json::Value(Json::arrayValue);
}

void BaseModel::readFieldsInDic(const Json::Value& dic) { readFieldsInDic(dic, recordFields()); }

void BaseModel::readFieldsInDic(const Json::Value& dic, const plat::RecordFields& table) {
  for (const plat::RecordField& field : table) readFieldInDic(field, dic);
}

void BaseModel::readFieldsInDic(const Json::Value& dic, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (const plat::RecordField* field = findField(name)) readFieldInDic(*field, dic);
  }
}

// A missing key still writes the default: a count of 3 becomes 0 when the dictionary has no such
// member.
void BaseModel::readFieldInDic(const plat::RecordField& field, const Json::Value& dic) {
  const std::string key = field.name;
  switch (field.kind) {
    case plat::FieldKind::kText:
      field.set(*this, Json::Value(getStringValueInDic(dic, key)));
      break;
    case plat::FieldKind::kInt:
    case plat::FieldKind::kLong:
      field.set(*this, Json::Value(static_cast<Json::Int64>(getIntValueInDic(dic, key))));
      break;
    case plat::FieldKind::kDouble:
      field.set(*this, Json::Value(getDoubleValueInDic(dic, key)));
      break;
    case plat::FieldKind::kFloat:
      // The value has already been narrowed to float, so 0.1 arrives in the setter as about
      // 0.100000001.
      field.set(*this, Json::Value(static_cast<double>(getFloatValueInDic(dic, key))));
      break;
    case plat::FieldKind::kBool:
      field.set(*this, Json::Value(getBoolValueInDic(dic, key)));
      break;
    case plat::FieldKind::kValue:
    case plat::FieldKind::kArray:
      field.set(*this, getArrayValueInDic(dic, key));
      break;
    // Other kinds keep what the field held before.
    default:
      break;
  }
}
