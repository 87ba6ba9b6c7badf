// ReceiptModel: the pending record of one purchased store transaction: the
// buyer's login uid, the store transaction identifier and the enciphered
// receipt text that the server verifies. Kept, as its keyed archive, in the
// "APPLEID" dictionary of the user defaults under its transaction
// identifier until the server accepts it. A plain record.
#pragma once

#include <optional>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class ReceiptModel : public BaseModel {
  PLAT_RECORD(ReceiptModel)

  // {"uid", "transactionIdentifier", "receipt"}
  Json::Value archive() const;
  // None unless `archived` is a dictionary; texts read as texts, any other
  // value as "".
  static std::optional<ReceiptModel> unarchive(const Json::Value& archived);

  std::string uid;
  std::string transactionIdentifier;
  std::string receipt;
};
