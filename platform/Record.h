// Record: field tables for the application's records, standing in for the
// property lists the phone's runtime keeps for every class.
//
// A record class derives (publicly, not virtually) from plat::Record or
// from another record class, declares its fields once in a table next to
// the class, and every generic operation works from that table: filling
// from a decoded dictionary, turning back into a dictionary (own class
// first, then each base, as the phone walks property lists), writing JSON,
// setting and reading a field by name.
//
//   // Teacher.h
//   struct Teacher : plat::Record {
//     PLAT_RECORD(Teacher)
//     std::string nickname;
//     int64_t uid = 0;
//     std::vector<Course> courses;        // Course is a record too
//   };
//   // Teacher.cpp
//   PLAT_RECORD_FIELDS(Teacher, plat::Record,
//                      PLAT_FIELD(nickname), PLAT_FIELD(uid), PLAT_FIELD(courses))
//
// The JSON key of a field is its member name (PLAT_FIELD_NAMED gives another
// key where the name is a C++ keyword). The kind follows from the member's
// type:
//   text          std::string, std::optional<std::string> (none = nil)
//   int / long    integer types of 4 / 8 bytes
//   double, float, bool
//   record        a record class by value, or std::shared_ptr (null = nil)
//   record array  std::vector of a record class or of std::shared_ptr to one
//   text array    std::vector<std::string>
//   text map      std::map<std::string, std::string>: a dictionary of texts
//                 (byte strings travel as texts, every byte kept)
//   optional      std::optional of any kind above: none = nil
//   value         Json::Value: any decoded value, unchanged (null = nil);
//                 PLAT_FIELD_AS(member, kArray) or (member, kDictionary)
//                 takes only that container.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <json/value.h>

#include "platform/Json.h"

namespace plat {

enum class FieldKind {
  kText,
  kInt,
  kLong,
  kDouble,
  kFloat,
  kBool,
  kRecord,
  kRecordArray,
  kTextArray,
  kValue,
  kArray,
  kDictionary,
};

class Record;

// One field of a record class.
struct RecordField {
  const char* name = nullptr;
  FieldKind kind = FieldKind::kValue;
  // The field as the phone's property list gives it: texts and numbers as
  // such, records as dictionaries, record arrays as arrays of dictionaries;
  // nullValue when the field holds none (a nil text, record or value).
  Json::Value (*get)(const Record&) = nullptr;
  // Sets the field from a decoded value by the reading rules: a text "10"
  // fills an int field, a number fills a text field with its "%@" form, a
  // dictionary fills a record. Answers false, and leaves the field as it
  // was, for a value it cannot take (a container where a text or number
  // belongs, null where the field cannot hold none). Null clears a field
  // that can hold none.
  bool (*set)(Record&, const Json::Value&) = nullptr;
};

// The fields one class declares, and the table of its base.
struct RecordFields {
  const char* className = "";
  const RecordFields* base = nullptr;
  const RecordField* first = nullptr;
  size_t count = 0;

  const RecordField* begin() const { return first; }
  const RecordField* end() const { return first + count; }
  // This class's own field of that name, or nullptr.
  const RecordField* own(std::string_view name) const;
};

class Record {
 public:
  virtual ~Record() = default;

  // The root's table: no fields, no base.
  static const RecordFields& fields();
  // The table of the record's own (most derived) class; its `base` chain
  // leads to the root.
  virtual const RecordFields& recordFields() const { return fields(); }

  // Sets every field, of the record's class and its bases, whose name is a
  // key of `dict`. Null members and missing keys leave the field as it is;
  // values a field cannot take are ignored. Not a dictionary: no change.
  void fillFromDictionary(const Json::Value& dict);
  // A dictionary of every field that holds something, the class's own
  // fields first, then each base's; a base field whose name a derived class
  // already gave is not written again.
  Json::Value toDictionary() const;
  std::string toJson(json::Style style = json::Style::kPretty) const;

  // The field of that name in the class or its bases (own class first).
  const RecordField* findField(std::string_view name) const;
  // Sets one field by name; false when there is no such field or it did
  // not take the value.
  bool setField(std::string_view name, const Json::Value& value);
  // One field's value as toDictionary() gives it; null when there is no
  // such field or it holds none.
  Json::Value fieldValue(std::string_view name) const;

 protected:
  Record() = default;
  Record(const Record&) = default;
  Record& operator=(const Record&) = default;
  Record(Record&&) = default;
  Record& operator=(Record&&) = default;
};

// A new record of type T filled from `dict`.
template <typename T>
T recordFromDictionary(const Json::Value& dict) {
  T record;
  record.fillFromDictionary(dict);
  return record;
}

// ---- How field tables are built (used through the macros below) ----

namespace detail {

// The readings, in Record.cpp so that a table instantiates little.
bool setText(std::string& field, const Json::Value& v);
bool setOptionalText(std::optional<std::string>& field, const Json::Value& v);
bool readInteger(int64_t* out, const Json::Value& v, bool narrow);
bool setDouble(double& field, const Json::Value& v);
bool setFloat(float& field, const Json::Value& v);
bool setBool(bool& field, const Json::Value& v);
bool setTextArray(std::vector<std::string>& field, const Json::Value& v);
bool setValue(Json::Value& field, const Json::Value& v, FieldKind kind);
Json::Value floatToJson(float f);
Json::Value textArrayToJson(const std::vector<std::string>& field);

template <typename T>
struct MemberTraits;
template <typename C, typename M>
struct MemberTraits<M C::*> {
  using Class = C;
  using Type = M;
};

template <typename T>
concept RecordType = std::derived_from<T, Record>;

template <typename M>
struct FieldCodec;

template <>
struct FieldCodec<std::string> {
  static constexpr FieldKind kKind = FieldKind::kText;
  static Json::Value get(const std::string& m) { return Json::Value(m); }
  static bool set(std::string& m, const Json::Value& v, FieldKind) { return setText(m, v); }
};

template <>
struct FieldCodec<std::optional<std::string>> {
  static constexpr FieldKind kKind = FieldKind::kText;
  static Json::Value get(const std::optional<std::string>& m) {
    return m ? Json::Value(*m) : Json::Value();
  }
  static bool set(std::optional<std::string>& m, const Json::Value& v, FieldKind) {
    return setOptionalText(m, v);
  }
};

template <std::integral I>
  requires(!std::is_same_v<I, bool>)
struct FieldCodec<I> {
  static constexpr FieldKind kKind = sizeof(I) <= 4 ? FieldKind::kInt : FieldKind::kLong;
  static Json::Value get(const I& m) {
    if constexpr (std::is_signed_v<I>) {
      return Json::Value(static_cast<Json::Int64>(m));
    } else {
      return Json::Value(static_cast<Json::UInt64>(m));
    }
  }
  static bool set(I& m, const Json::Value& v, FieldKind) {
    int64_t n = 0;
    if (!readInteger(&n, v, sizeof(I) <= 4)) return false;
    m = static_cast<I>(n);
    return true;
  }
};

template <>
struct FieldCodec<bool> {
  static constexpr FieldKind kKind = FieldKind::kBool;
  static Json::Value get(const bool& m) { return Json::Value(m); }
  static bool set(bool& m, const Json::Value& v, FieldKind) { return setBool(m, v); }
};

template <>
struct FieldCodec<double> {
  static constexpr FieldKind kKind = FieldKind::kDouble;
  static Json::Value get(const double& m) { return Json::Value(m); }
  static bool set(double& m, const Json::Value& v, FieldKind) { return setDouble(m, v); }
};

template <>
struct FieldCodec<float> {
  static constexpr FieldKind kKind = FieldKind::kFloat;
  static Json::Value get(const float& m) { return floatToJson(m); }
  static bool set(float& m, const Json::Value& v, FieldKind) { return setFloat(m, v); }
};

template <>
struct FieldCodec<std::vector<std::string>> {
  static constexpr FieldKind kKind = FieldKind::kTextArray;
  static Json::Value get(const std::vector<std::string>& m) { return textArrayToJson(m); }
  static bool set(std::vector<std::string>& m, const Json::Value& v, FieldKind) {
    return setTextArray(m, v);
  }
};

template <>
struct FieldCodec<Json::Value> {
  static constexpr FieldKind kKind = FieldKind::kValue;
  static Json::Value get(const Json::Value& m) { return m; }
  static bool set(Json::Value& m, const Json::Value& v, FieldKind kind) {
    return setValue(m, v, kind);
  }
};

template <RecordType R>
struct FieldCodec<R> {
  static constexpr FieldKind kKind = FieldKind::kRecord;
  static Json::Value get(const R& m) { return m.toDictionary(); }
  static bool set(R& m, const Json::Value& v, FieldKind) {
    if (!v.isObject()) return false;
    // A nested record read from a dictionary shows that dictionary only.
    m = R();
    m.fillFromDictionary(v);
    return true;
  }
};

template <RecordType R>
struct FieldCodec<std::shared_ptr<R>> {
  static constexpr FieldKind kKind = FieldKind::kRecord;
  static Json::Value get(const std::shared_ptr<R>& m) {
    return m ? m->toDictionary() : Json::Value();
  }
  static bool set(std::shared_ptr<R>& m, const Json::Value& v, FieldKind) {
    if (v.isNull()) {
      m.reset();
      return true;
    }
    if (!v.isObject()) return false;
    auto fresh = std::make_shared<R>();
    fresh->fillFromDictionary(v);
    m = std::move(fresh);
    return true;
  }
};

// Elements that are not dictionaries are skipped: an array of records holds
// records only.
template <RecordType R>
struct FieldCodec<std::vector<R>> {
  static constexpr FieldKind kKind = FieldKind::kRecordArray;
  static Json::Value get(const std::vector<R>& m) {
    Json::Value out(Json::arrayValue);
    for (const R& r : m) out.append(r.toDictionary());
    return out;
  }
  static bool set(std::vector<R>& m, const Json::Value& v, FieldKind) {
    if (!v.isArray()) return false;
    std::vector<R> fresh;
    for (const Json::Value& e : v) {
      if (e.isObject()) fresh.push_back(recordFromDictionary<R>(e));
    }
    m = std::move(fresh);
    return true;
  }
};

template <RecordType R>
struct FieldCodec<std::vector<std::shared_ptr<R>>> {
  static constexpr FieldKind kKind = FieldKind::kRecordArray;
  static Json::Value get(const std::vector<std::shared_ptr<R>>& m) {
    Json::Value out(Json::arrayValue);
    for (const auto& r : m) {
      if (r) out.append(r->toDictionary());
    }
    return out;
  }
  static bool set(std::vector<std::shared_ptr<R>>& m, const Json::Value& v, FieldKind) {
    if (!v.isArray()) return false;
    std::vector<std::shared_ptr<R>> fresh;
    for (const Json::Value& e : v) {
      if (!e.isObject()) continue;
      auto r = std::make_shared<R>();
      r->fillFromDictionary(e);
      fresh.push_back(std::move(r));
    }
    m = std::move(fresh);
    return true;
  }
};

template <>
struct FieldCodec<std::map<std::string, std::string>> {
  static constexpr FieldKind kKind = FieldKind::kDictionary;
  static Json::Value get(const std::map<std::string, std::string>& m);
  static bool set(std::map<std::string, std::string>& m, const Json::Value& v, FieldKind);
};

// Any other kind that may hold none: none is nil, null clears it.
template <typename T>
  requires(!std::is_same_v<T, std::string>)
struct FieldCodec<std::optional<T>> {
  static constexpr FieldKind kKind = FieldCodec<T>::kKind;
  static Json::Value get(const std::optional<T>& m) {
    return m ? FieldCodec<T>::get(*m) : Json::Value();
  }
  static bool set(std::optional<T>& m, const Json::Value& v, FieldKind kind) {
    if (v.isNull()) {
      m.reset();
      return true;
    }
    T fresh{};
    if (!FieldCodec<T>::set(fresh, v, kind)) return false;
    m = std::move(fresh);
    return true;
  }
};

template <auto Member>
using MemberType = typename MemberTraits<decltype(Member)>::Type;

}  // namespace detail

// The table entry of one member. `Kind` may narrow a Json::Value member to
// kArray or kDictionary; other members take the kind of their type.
template <auto Member, FieldKind Kind = detail::FieldCodec<detail::MemberType<Member>>::kKind>
constexpr RecordField recordField(const char* name) {
  using Traits = detail::MemberTraits<decltype(Member)>;
  using Class = typename Traits::Class;
  using Type = typename Traits::Type;
  using Codec = detail::FieldCodec<Type>;
  static_assert(std::is_base_of_v<Record, Class>, "a record field belongs to a plat::Record");
  static_assert(Kind == Codec::kKind ||
                    (Codec::kKind == FieldKind::kValue &&
                     (Kind == FieldKind::kArray || Kind == FieldKind::kDictionary)),
                "only a Json::Value field can be narrowed to an array or a dictionary");
  return RecordField{
      name, Kind,
      [](const Record& r) -> Json::Value {
        return Codec::get(static_cast<const Class&>(r).*Member);
      },
      [](Record& r, const Json::Value& v) -> bool {
        return Codec::set(static_cast<Class&>(r).*Member, v, Kind);
      }};
}

}  // namespace plat

// Inside a record class: declares its table and hands it to the base (the
// members after it are public).
#define PLAT_RECORD(ClassName)                                                        \
 public:                                                                              \
  static const ::plat::RecordFields& fields();                                        \
  const ::plat::RecordFields& recordFields() const override { return fields(); }

// In the class's source file: the table, after the class and its base.
#define PLAT_RECORD_FIELDS(ClassName, BaseName, ...)                                  \
  const ::plat::RecordFields& ClassName::fields() {                                   \
    static_assert(std::is_base_of_v<BaseName, ClassName> &&                          \
                      !std::is_same_v<BaseName, ClassName>,                           \
                  #BaseName " is not a base of " #ClassName);                         \
    using Self [[maybe_unused]] = ClassName;                                          \
    static const ::plat::RecordField kFields[] = {                                    \
        ::plat::RecordField{} __VA_OPT__(, ) __VA_ARGS__};                           \
    static const ::plat::RecordFields kTable{#ClassName, &BaseName::fields(),         \
                                             kFields + 1, std::size(kFields) - 1};    \
    return kTable;                                                                    \
  }

#define PLAT_FIELD(member) ::plat::recordField<&Self::member>(#member)
#define PLAT_FIELD_NAMED(member, key) ::plat::recordField<&Self::member>(key)
#define PLAT_FIELD_AS(member, kind) \
  ::plat::recordField<&Self::member, ::plat::FieldKind::kind>(#member)
