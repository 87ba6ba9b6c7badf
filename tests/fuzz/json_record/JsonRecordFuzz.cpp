// Fuzz target: an application-server answer as the application reads it:
// JSON text through plat::json::parse, then the decoded value filled into a
// record that has a field of every kind the field tables know (nested and
// recursive records included), written back, and read in the phone's value
// readings. Whatever parses writes back as a document that parses again,
// and so does the filled record.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "platform/Json.h"
#include "platform/Record.h"
#include "tests/fuzz/FuzzCheck.h"

namespace json_record_fuzz {

struct Leaf : plat::Record {
  PLAT_RECORD(Leaf)
  std::string name;
  int32_t count = 0;
};

struct Node : plat::Record {
  PLAT_RECORD(Node)
  std::string text;
  std::optional<std::string> note;
  int32_t small = 0;
  int64_t big = 0;
  uint32_t unsignedSmall = 0;
  double real = 0;
  float single = 0;
  bool flag = false;
  Leaf leaf;
  std::shared_ptr<Node> child;
  std::vector<Leaf> leaves;
  std::vector<std::shared_ptr<Node>> children;
  std::vector<std::string> names;
  std::map<std::string, std::string> texts;
  std::optional<int64_t> maybe;
  Json::Value any;
  Json::Value list;
  Json::Value dict;
};

}  // namespace json_record_fuzz

PLAT_RECORD_FIELDS(json_record_fuzz::Leaf, plat::Record, PLAT_FIELD(name), PLAT_FIELD(count))
PLAT_RECORD_FIELDS(json_record_fuzz::Node, plat::Record, PLAT_FIELD(text), PLAT_FIELD(note),
                   PLAT_FIELD(small), PLAT_FIELD(big), PLAT_FIELD(unsignedSmall),
                   PLAT_FIELD(real), PLAT_FIELD(single), PLAT_FIELD(flag), PLAT_FIELD(leaf),
                   PLAT_FIELD(child), PLAT_FIELD(leaves), PLAT_FIELD(children),
                   PLAT_FIELD(names), PLAT_FIELD(texts), PLAT_FIELD(maybe), PLAT_FIELD(any),
                   PLAT_FIELD_AS(list, kArray), PLAT_FIELD_AS(dict, kDictionary))

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<Json::Value> value = plat::json::parse(text);
  if (!value) return 0;
  FUZZ_CHECK(value->isObject() || value->isArray());

  for (const plat::json::Style style : {plat::json::Style::kCompact, plat::json::Style::kPretty}) {
    if (const std::optional<std::string> written = plat::json::writeDocument(*value, style)) {
      FUZZ_CHECK(plat::json::parse(*written).has_value());
    }
  }
  plat::json::textForm(*value);

  const json_record_fuzz::Node node = plat::recordFromDictionary<json_record_fuzz::Node>(*value);
  const Json::Value dict = node.toDictionary();
  FUZZ_CHECK(dict.isObject());
  if (const std::optional<std::string> written = plat::json::writeDocument(dict)) {
    FUZZ_CHECK(plat::json::parse(*written).has_value());
  }
  if (value->isObject()) {
    for (const std::string& key : value->getMemberNames()) {
      const Json::Value* member = plat::json::find(*value, key);
      FUZZ_CHECK(member != nullptr);
      plat::json::intValue(*member);
      plat::json::longLongValue(*member);
      plat::json::doubleValue(*member);
      plat::json::floatValue(*member);
      plat::json::boolValue(*member);
    }
  }
  return 0;
}
