/*
 * Does the kit's decimal arithmetic in 64-bit integers counting hundred-millionths, so that sums
 * carry no binary rounding. readDecimal is the strict way in and writeDecimal the way out; item
 * prices, totals and the processable check all rest on them. The local kit's methods at the end
 * pass their arguments to a recorder and keep the last environment under a mutex.
 */
#include "platform/PaymentKit.h"

#include <cstdint>
#include <limits>

#include "platform/KitSlot.h"
#include "platform/LocalPaymentKit.h"

namespace plat {

PLAT_KIT_SLOT(PaymentKit, LocalPaymentKit)

namespace {

// Decimals as whole hundred-millionths.
constexpr int kPaymentDecimals = 8;
// Ten to the power kPaymentDecimals; the two must change together.
constexpr int64_t kPaymentUnit = 100000000;
// Whole digits a decimal may have, so that sums of a few items stay exact.
constexpr size_t kPaymentWholeDigits = 10;

// Takes an optional sign, digits and an optional point with digits: "5." and ".5" pass, while "",
// ".", spaces and exponents do not. The largest magnitude, 9999999999.99999999, becomes
// 999999999999999999, which fits in int64_t.
std::optional<int64_t> readDecimal(std::string_view text) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t whole = 0;
  size_t wholeDigits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    // Leading zeros count too, so an eleven-digit "00000000001" is refused.
    if (++wholeDigits > kPaymentWholeDigits) return std::nullopt;
    whole = whole * 10 + (text[at++] - '0');
  }
  int64_t fraction = 0;
  int fractionDigits = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // A ninth decimal is refused rather than rounded, even when it is 0.
      if (fractionDigits == kPaymentDecimals) return std::nullopt;
      fraction = fraction * 10 + (text[at++] - '0');
      ++fractionDigits;
    }
  }
  if (at != text.size() || (wholeDigits == 0 && fractionDigits == 0)) return std::nullopt;
  // Scales a short fraction up: "19.99" reads 99 with two digits, six zeros make it 99000000, and
  // the value is 1999000000.
  for (int i = fractionDigits; i < kPaymentDecimals; ++i) fraction *= 10;
  const int64_t value = whole * kPaymentUnit + fraction;
  return negative ? -value : value;
}

std::string writeDecimal(int64_t value) {
  const bool negative = value < 0;
  // Negated as unsigned, because the lowest int64_t has no positive counterpart.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string text = std::to_string(magnitude / kPaymentUnit);
  uint64_t fraction = magnitude % kPaymentUnit;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    // Restores the zeros that the number lost: 0.05 is 5000000, padded to "05000000" and then
    // trimmed to "05".
    digits.insert(0, kPaymentDecimals - digits.size(), '0');
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return (negative && magnitude != 0 ? "-" : "") + text;
}

}  // namespace

// Gives equal numbers one spelling: "+5.50" becomes "5.5" and "-0" becomes "0".
std::optional<std::string> paymentDecimal(std::string_view text) {
  const auto value = readDecimal(text);
  if (!value) return std::nullopt;
  return writeDecimal(*value);
}

PaymentItem PaymentItem::itemWithName(const std::string& name, int quantity, std::string_view price,
                                      const std::string& currency, const std::string& sku) {
  PaymentItem item;
  item.name = name;
  item.quantity = quantity;
  // A refused price is stored as empty text, which later makes the whole total empty.
  item.price = paymentDecimal(price).value_or("");
  item.currency = currency;
  item.sku = sku;
  return item;
}

std::string PaymentItem::totalPriceOfItems(const std::vector<PaymentItem>& items) {
  int64_t total = 0;
  for (const PaymentItem& item : items) {
    const auto price = readDecimal(item.price);
    if (!price) return "";
    int64_t line = 0;
    // The digit limit bounds a price but not its product with a quantity, so both steps are
    // checked. Three items at "19.99" add 5997000000, written "59.97".
    if (__builtin_mul_overflow(*price, static_cast<int64_t>(item.quantity), &line) ||
        __builtin_add_overflow(total, line, &total)) {
      return "";
    }
  }
  return writeDecimal(total);
}

bool Payment::processable() const {
  const auto value = readDecimal(amount);
  // The smallest amount that passes is "0.00000001".
  return value && *value > 0 && !currencyCode.empty() && !shortDescription.empty();
}

Json::Value Payment::toDictionary() const {
  Json::Value v(Json::objectValue);
  v["amount"] = amount;
  v["currencyCode"] = currencyCode;
  v["shortDescription"] = shortDescription;
  Json::Value list(Json::arrayValue);
  for (const PaymentItem& item : items) {
    Json::Value i(Json::objectValue);
    i["name"] = item.name;
    i["quantity"] = item.quantity;
    i["price"] = item.price;
    i["currency"] = item.currency;
    i["sku"] = item.sku;
    list.append(i);
  }
  v["items"] = list;
  return v;
}

void LocalPaymentKit::initializeWithClientIdsForEnvironments(const Json::Value& clientIds) {
  Json::Value args;
  // Anything but an object, null included, is recorded as an empty object.
  args["clientIds"] = clientIds.isObject() ? clientIds : Json::Value(Json::objectValue);
  recorder_.record("initializeWithClientIdsForEnvironments", args);
}

void LocalPaymentKit::preconnectWithEnvironment(const std::string& environment) {
  Json::Value args(Json::objectValue);
  args["environment"] = environment;
  recorder_.record("preconnectWithEnvironment", args);
  // Taken after recording, so the lock covers just the assignment.
  std::lock_guard<std::mutex> lock(mutex_);
  environment_ = environment;
}

std::string LocalPaymentKit::environment() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return environment_;
}

}  // namespace plat
