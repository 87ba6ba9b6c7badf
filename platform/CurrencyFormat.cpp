/*
 * Writes an amount as money text for a locale identifier. The identifier is cut into language,
 * region and an optional currency keyword; keyword or region gives the currency code, which picks
 * the symbol and the number of decimals from the table. The language alone picks grouping, decimal
 * mark and the symbol's side, so "de_DE@currency=USD" writes dollars the German way.
 */
#include "platform/CurrencyFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

namespace plat {

namespace {

struct CurrencyInfo {
  const char* code;
  const char* symbol;  // empty: the code is shown
  int digits;
};

constexpr CurrencyInfo kCurrencies[] = {
    {"CNY", "¥", 2}, {"USD", "$", 2},  {"GBP", "£", 2},   {"EUR", "€", 2},  {"JPY", "¥", 0},
    {"KRW", "₩", 0}, {"HKD", "HK$", 2}, {"TWD", "NT$", 2}, {"CAD", "CA$", 2}, {"AUD", "A$", 2},
    {"RUB", "₽", 2}, {"INR", "₹", 2},
};

struct RegionCurrency {
  const char* region;
  const char* code;
};

constexpr RegionCurrency kRegions[] = {
    {"CN", "CNY"}, {"US", "USD"}, {"GB", "GBP"}, {"JP", "JPY"}, {"KR", "KRW"}, {"HK", "HKD"},
    {"TW", "TWD"}, {"CA", "CAD"}, {"AU", "AUD"}, {"RU", "RUB"}, {"IN", "INR"}, {"DE", "EUR"},
    {"FR", "EUR"}, {"ES", "EUR"}, {"IT", "EUR"}, {"NL", "EUR"}, {"PT", "EUR"}, {"AT", "EUR"},
    {"BE", "EUR"}, {"IE", "EUR"}, {"FI", "EUR"}, {"GR", "EUR"},
};

enum class Style { kSymbolFirst, kDotGroupSymbolAfter, kSpaceGroupSymbolAfter };

Style styleOf(std::string_view language) {
  // The match is exact and in lower case, so "DE" falls to the symbol-first style.
  for (const char* l : {"de", "es", "it", "nl", "pt"}) {
    if (language == l) return Style::kDotGroupSymbolAfter;
  }
  for (const char* l : {"fr", "ru"}) {
    if (language == l) return Style::kSpaceGroupSymbolAfter;
  }
  return Style::kSymbolFirst;
}

// Digits of the whole part with a separator every three from the right.
std::string grouped(const std::string& digits, std::string_view separator) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // For 1234567 the separator goes in at i = 1 and i = 4, where 6 and 3 digits remain; i > 0
    // keeps 123456 from starting with one.
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string currencyText(double amount, std::string_view localeIdentifier) {
  // "ll_RR@currency=CCC" (also "ll-RR").
  std::string_view base = localeIdentifier;
  std::string code;
  const size_t at = localeIdentifier.find('@');
  if (at != std::string_view::npos) {
    base = localeIdentifier.substr(0, at);
    const std::string_view keywords = localeIdentifier.substr(at + 1);
    const std::string_view key = "currency=";
    const size_t k = keywords.find(key);
    if (k != std::string_view::npos) {
      const std::string_view value = keywords.substr(k + key.size());
      // Without a ';' find() gives npos and the rest of the text is the value.
      code = std::string(value.substr(0, value.find(';')));
      for (char& c : code) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
  }
  const size_t cut = base.find_first_of("_-");
  const std::string_view language = base.substr(0, cut);
  std::string_view region;
  if (cut != std::string_view::npos) {
    region = base.substr(cut + 1);
    // A script comes before the region ("zh_Hans_CN").
    const size_t next = region.find_first_of("_-");
    // "Hans" is told from a region by its four letters.
    if (next != std::string_view::npos && next == 4) region = region.substr(next + 1);
  }
  if (code.empty()) {
    for (const RegionCurrency& r : kRegions) {
      if (region == r.region) code = r.code;
    }
  }
  // A code the table lacks keeps this entry: no symbol and two decimals.
  CurrencyInfo info{code.c_str(), "", 2};
  for (const CurrencyInfo& c : kCurrencies) {
    if (code == c.code) info = c;
  }
  // Without a symbol the code stands in its place; without a currency the
  // generic sign.
  const std::string shown = *info.symbol ? std::string(info.symbol) : code.empty() ? std::string("¤") : code;
  // The space only matters in the symbol-first style: "CHF" gives "CHF 5.00", while the generic
  // sign stands directly at the number.
  const std::string symbol = *info.symbol || code.empty() ? shown : shown + " ";
  const bool finite = std::isfinite(amount);
  // Infinity and NaN are written as an unsigned zero.
  const double value = finite ? std::fabs(amount) : 0;
  char text[64];
  // Rounding happens here, and the sign test below reads this text back: -0.004 prints as "0.00"
  // and so shows no minus.
  std::snprintf(text, sizeof text, "%.*f", info.digits, value);
  std::string digits = text;
  std::string fraction;
  if (const size_t point = digits.find('.'); point != std::string::npos) {
    fraction = digits.substr(point + 1);
    digits.resize(point);
  }
  // An amount that rounds to zero shows no sign.
  const bool negative = finite && amount < 0 && std::strtod(text, nullptr) != 0;
  const Style style = styleOf(language);
  std::string number;
  switch (style) {
    case Style::kSymbolFirst:
      number = grouped(digits, ",") + (fraction.empty() ? "" : "." + fraction);
      return (negative ? "-" : "") + symbol + number;
    case Style::kDotGroupSymbolAfter:
      number = grouped(digits, ".") + (fraction.empty() ? "" : "," + fraction);
      break;
    case Style::kSpaceGroupSymbolAfter:
      number = grouped(digits, "\u00A0") + (fraction.empty() ? "" : "," + fraction);
      break;
  }
  // The sign leads the number, not the symbol: -1234.5 in "de_DE" gives "-1.234,50 €".
  return (negative ? "-" : "") + number + "\u00A0" + shown;
}

}  // namespace plat
