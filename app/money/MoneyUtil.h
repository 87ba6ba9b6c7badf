// MoneyUtil: amount texts: fen shown as yuan with the coin word. Stateless.
#pragma once

#include <string>

class MoneyUtil {
 public:
  // The yuan text of the fen amount followed by "coin" below 200 fen, else
  // "coins" (table "brill"), no space between.
  static std::string getUnit(double fen);
};
