// CurrencyFormat: an amount of money written as the phone's currency-style
// number formatter writes it for a locale. The currency is the locale's
// "@currency=" keyword, else the one of its region; the digits after the
// point are the currency's (2, none for yen and won); the sign, grouping,
// decimal mark and the symbol's side follow the language: symbol first
// with "," grouping and "." decimals for English, Chinese, Japanese,
// Korean and any language not listed; "." grouping, "," decimals and the
// symbol after a no-break space for German, Spanish, Italian, Dutch and
// Portuguese; no-break spaces for grouping and before the symbol and ","
// decimals for French and Russian. A currency without a symbol shows its
// code (followed by a space when it comes first). Stateless.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// "zh_CN@currency=CNY", 6 -> "¥6.00"; "en_US", 0.99 -> "$0.99";
// "de_DE", 1234.5 -> "1.234,50 €".
std::string currencyText(double amount, std::string_view localeIdentifier);

}  // namespace plat
