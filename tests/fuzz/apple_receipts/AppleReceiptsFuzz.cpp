// Fuzz target: the pending store receipts as the user-defaults file holds
// them (the "APPLEID" dictionary, any JSON or none), unarchived record by
// record. A record reads only from a dictionary; its fields are the
// archive's texts or empty, never another type's form; an unarchived
// record archives back to the same texts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/money/ReceiptModel.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
bool textOf(const Json::Value& archived, const char* key, const std::string& field) {
  const Json::Value* value = plat::json::find(archived, key);
  return value && value->isString() ? field == value->asString() : field.empty();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value pending = parsed ? *parsed : Json::Value();
  if (!pending.isObject()) {
    FUZZ_CHECK(!ReceiptModel::unarchive(pending));
    return 0;
  }
  for (const std::string& key : pending.getMemberNames()) {
    const Json::Value& archived = pending[key];
    const auto record = ReceiptModel::unarchive(archived);
    FUZZ_CHECK(record.has_value() == archived.isObject());
    if (!record) continue;
    FUZZ_CHECK(textOf(archived, "uid", record->uid));
    FUZZ_CHECK(textOf(archived, "transactionIdentifier", record->transactionIdentifier));
    FUZZ_CHECK(textOf(archived, "receipt", record->receipt));
    const auto again = ReceiptModel::unarchive(record->archive());
    FUZZ_CHECK(again && again->uid == record->uid && again->receipt == record->receipt);
  }
  return 0;
}
