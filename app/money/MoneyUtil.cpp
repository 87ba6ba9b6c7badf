#include "app/money/MoneyUtil.h"

#include "app/core/LangUtil.h"
#include "app/money/MoneyMgr.h"

namespace {
constexpr const char* kMoneyUnitTable = "brill";
constexpr const char* kMoneyCoinKey = "coin";
constexpr const char* kMoneyCoinsKey = "coins";
// Below this many fen the amount takes the singular word.
constexpr double kMoneyPluralFromFen = 200;
}  // namespace

std::string MoneyUtil::getUnit(double fen) {
  return MoneyMgr::stringConverseMoneyFenToYuan(fen) +
         LangUtil::langForKey(fen < kMoneyPluralFromFen ? kMoneyCoinKey : kMoneyCoinsKey, kMoneyUnitTable);
}
