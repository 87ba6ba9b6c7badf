/*
 * Fills coin-package records from server dictionaries or keyed archives and puts a server list in
 * ascending order of price. sortedList builds each record through initWithDic, asks rmbValue for
 * its key and inserts the record where that key belongs. The price stays a text in the record;
 * rmbValue parses it anew on each call.
 */
#include "app/money/DiamondModel.h"

#include <cmath>
#include <cstdlib>

#include "app/money/MoneyArchive.h"
#include "platform/Text.h"

PLAT_RECORD_FIELDS(DiamondModel, BaseModel, PLAT_FIELD(product_id), PLAT_FIELD(product_desc),
                   PLAT_FIELD(is_consumable), PLAT_FIELD(sale_status), PLAT_FIELD(bank_amount),
                   PLAT_FIELD(rmb_money), PLAT_FIELD(usd_money))

DiamondModel DiamondModel::initWithDic(const Json::Value& dic) {
  DiamondModel record;
  record.formatWithDic(dic);
  return record;
}

void DiamondModel::formatWithDic(const Json::Value& dic) { readFieldsInDic(dic); }

Json::Value DiamondModel::archive() const { return toDictionary(); }

std::optional<DiamondModel> DiamondModel::unarchive(const Json::Value& archived) {
  if (!archived.isObject()) return std::nullopt;
  DiamondModel record;
  readArchivedTexts(record, archived);
  return record;
}

std::optional<double> DiamondModel::rmbValue() const {
  const std::string text = plat::text::trimWhitespaceAndNewlines(rmb_money);
  if (text.empty()) return std::nullopt;
  // Decimal notation only: digits with an optional sign, point and
  // exponent, nothing after them.
  for (char c : text) {
    // Turns away forms that strtod itself would accept, such as "inf", "nan" or the hexadecimal
    // "0x10".
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
      return std::nullopt;
    }
  }
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "1.2.3" ends early and gives none;
  // "1e999" is read whole but overflows to infinity and gives none too.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::vector<DiamondModel> DiamondModel::sortedList(const Json::Value& list) {
  std::vector<DiamondModel> sorted;
  if (!list.isArray()) return sorted;
  // Runs parallel to `sorted`: both inserts below use the same position. A missing key stops the
  // walk towards the front, so prices "6", "x", "1" stay in that order, while "6", "1" become "1",
  // "6".
  std::vector<std::optional<double>> keys;
  for (const Json::Value& entry : list) {
    DiamondModel package = initWithDic(entry);
    const std::optional<double> key = package.rmbValue();
    // An insertion sort: stable, and sound for a key that compares equal to
    // every other one, which no ordering of the standard sorts allows.
    size_t at = sorted.size();
    while (at > 0 && key && keys[at - 1] && *key < *keys[at - 1]) --at;
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at), std::move(package));
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), key);
  }
  return sorted;
}
