// Record: the generic operations over record field tables, and the
// readings that turn decoded values into field values.
#include "platform/Record.h"

#include <charconv>
#include <system_error>

#include "platform/Json.h"
#include "platform/Text.h"

namespace plat {

// Looks in this one table only and does not follow base; findField walks the chain.
const RecordField* RecordFields::own(std::string_view name) const {
  for (const RecordField& f : *this) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

const RecordFields& Record::fields() {
  // The null base ends every walk along the chain, and the zero count makes the loop over this
  // table empty.
  static const RecordFields kRoot{"Record", nullptr, nullptr, 0};
  return kRoot;
}

// A name declared in both a class and its base is set in both, since the walk does not stop at the
// first match. A refused value is passed over and the remaining fields are still filled.
void Record::fillFromDictionary(const Json::Value& dict) {
  if (!dict.isObject()) return;
  for (const RecordFields* table = &recordFields(); table; table = table->base) {
    for (const RecordField& f : *table) {
      const Json::Value* v = json::find(dict, f.name);
      // Null is skipped before the field sees it, so filling cannot clear an optional field;
      // setField passes null through and can.
      if (!v || v->isNull()) continue;
      f.set(*this, *v);
    }
  }
}

Json::Value Record::toDictionary() const {
  Json::Value out(Json::objectValue);
  for (const RecordFields* table = &recordFields(); table; table = table->base) {
    for (const RecordField& f : *table) {
      // The derived class comes first, so its value wins over a base field of the same name. A
      // derived field that holds none writes no key, which lets the base's value through.
      if (json::hasKey(out, f.name)) continue;
      Json::Value v = f.get(*this);
      if (!v.isNull()) out[f.name] = std::move(v);
    }
  }
  return out;
}

std::string Record::toJson(json::Style style) const { return json::write(toDictionary(), style); }

const RecordField* Record::findField(std::string_view name) const {
  for (const RecordFields* table = &recordFields(); table; table = table->base) {
    if (const RecordField* f = table->own(name)) return f;
  }
  return nullptr;
}

bool Record::setField(std::string_view name, const Json::Value& value) {
  const RecordField* f = findField(name);
  // False covers both an unknown name and a refused value.
  return f && f->set(*this, value);
}

Json::Value Record::fieldValue(std::string_view name) const {
  const RecordField* f = findField(name);
  return f ? f->get(*this) : Json::Value();
}

namespace detail {
namespace {

// The gate shared by the text and number readings: what fails here is refused with the field
// untouched.
bool isScalar(const Json::Value& v) { return json::isNumber(v) || v.isString(); }

}  // namespace

bool setText(std::string& field, const Json::Value& v) {
  if (!isScalar(v)) return false;
  field = json::textForm(v);
  return true;
}

bool setOptionalText(std::optional<std::string>& field, const Json::Value& v) {
  // Null has to be handled before the scalar test, which would refuse it.
  if (v.isNull()) {
    field.reset();
    return true;
  }
  if (!isScalar(v)) return false;
  field = json::textForm(v);
  return true;
}

// Fetches into int64_t for integer fields of every width; the codec then casts to the member's
// type. On false, *out is not written.
bool readInteger(int64_t* out, const Json::Value& v, bool narrow) {
  if (!isScalar(v)) return false;
  // A 4-byte field reads as the phone's 32-bit reader does (a text
  // saturates at the 32-bit limits, a real too).
  *out = narrow ? json::intValue(v) : json::longLongValue(v);
  return true;
}

bool setDouble(double& field, const Json::Value& v) {
  if (!isScalar(v)) return false;
  field = json::doubleValue(v);
  return true;
}

bool setFloat(float& field, const Json::Value& v) {
  if (!isScalar(v)) return false;
  field = json::floatValue(v);
  return true;
}

bool setBool(bool& field, const Json::Value& v) {
  if (!isScalar(v)) return false;
  field = json::boolValue(v);
  return true;
}

// Elements that are not scalars are dropped without failing the whole: ["a", {}, "b"] gives two
// texts. The field is replaced, not appended to, and an empty array empties it.
bool setTextArray(std::vector<std::string>& field, const Json::Value& v) {
  if (!v.isArray()) return false;
  std::vector<std::string> fresh;
  for (const Json::Value& e : v) {
    if (isScalar(e)) fresh.push_back(json::textForm(e));
  }
  field = std::move(fresh);
  return true;
}

bool setValue(Json::Value& field, const Json::Value& v, FieldKind kind) {
  // Null passes for every kind, so a field narrowed to an array or dictionary may still hold null.
  if (!v.isNull()) {
    if (kind == FieldKind::kArray && !v.isArray()) return false;
    if (kind == FieldKind::kDictionary && !v.isObject()) return false;
  }
  field = v;
  return true;
}

// A float written as the double of its shortest text (0.1f as 0.1, not
// 0.10000000149011612), so that JSON of a float field reads as written.
Json::Value floatToJson(float f) {
  char buf[32];
  const auto printed = std::to_chars(buf, buf + sizeof buf, f);
  // The plain widening stands as the result if printing fails.
  double d = static_cast<double>(f);
  if (printed.ec == std::errc()) std::from_chars(buf, printed.ptr, d);
  return Json::Value(d);
}

// No texts give an empty array, not null, so toDictionary still writes the key.
Json::Value textArrayToJson(const std::vector<std::string>& field) {
  Json::Value out(Json::arrayValue);
  for (const std::string& s : field) out.append(Json::Value(s));
  return out;
}

// An empty map likewise gives an empty object and keeps its key.
Json::Value FieldCodec<std::map<std::string, std::string>>::get(
    const std::map<std::string, std::string>& m) {
  Json::Value out(Json::objectValue);
  for (const auto& [key, value] : m) out[key] = Json::Value(value);
  return out;
}

// Members that are not scalars are skipped, as in a text array.
bool FieldCodec<std::map<std::string, std::string>>::set(std::map<std::string, std::string>& m,
                                                          const Json::Value& v, FieldKind) {
  if (!v.isObject()) return false;
  std::map<std::string, std::string> fresh;
  for (auto it = v.begin(); it != v.end(); ++it) {
    // A text is taken directly, so its bytes stay as they are; only numbers need textForm. Keys
    // come from it.name().
    if (isScalar(*it)) fresh[it.name()] = it->isString() ? it->asString() : json::textForm(*it);
  }
  // Old entries whose keys are missing from the dictionary disappear, as the map is replaced
  // whole.
  m = std::move(fresh);
  return true;
}

}  // namespace detail
}  // namespace plat
