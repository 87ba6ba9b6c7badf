/*
 * Names the three fields kept for a receipt record and converts the record to its stored
 * dictionary form and back.
 */
#include "app/money/ReceiptModel.h"

#include "app/money/MoneyArchive.h"

PLAT_RECORD_FIELDS(ReceiptModel, BaseModel, PLAT_FIELD(uid), PLAT_FIELD(transactionIdentifier),
                   PLAT_FIELD(receipt))

Json::Value ReceiptModel::archive() const { return toDictionary(); }

std::optional<ReceiptModel> ReceiptModel::unarchive(const Json::Value& archived) {
  if (!archived.isObject()) return std::nullopt;
  ReceiptModel record;
  readArchivedTexts(record, archived);
  return record;
}
