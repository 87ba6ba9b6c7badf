// Amount texts: fen shown as yuan, rounded half up to at most two decimals
// without trailing zeros, and the coin word by the amount.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/LangUtil.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyUtil.h"
#include "platform/AppPaths.h"
#include "platform/UserDefaults.h"

namespace moneytexttest {

// Each row is an amount in fen and the exact text expected for it. The half cases pin the
// rounding: 99.5 fen is 0.995 yuan, which rounds up to 1.00 and loses its zeros to read "1", while
// 0.4 fen rounds down to "0".
TEST(MoneyTextTest, FenBecomeYuanWithoutTrailingZeros) {
  struct Case {
    double fen;
    const char* yuan;
  };
  for (const Case& c : std::vector<Case>{{150, "1.5"},
                                         {0, "0"},
                                         {100, "1"},
                                         {12345, "123.45"},
                                         {1, "0.01"},
                                         {10, "0.1"},
                                         {99.5, "1"},
                                         {0.4, "0"},
                                         {250.5, "2.51"},
                                         {-150, "-1.5"}}) {
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(MoneyMgr::stringConverseMoneyFenToYuan(c.fen), c.yuan);
  }
}

// The word changes at 200 fen, not just above 100: 199 gives "1.99" with the singular, 200 gives
// "2" with the plural, and zero takes the singular.
TEST(MoneyTextTest, TheCoinWordIsSingularBelowTwoYuan) {
  plat::ScopedTestHome home;
  // Defaults and language are process-wide, so both are reset before the language is chosen.
  plat::UserDefaults::resetForTesting();
  LangUtil::resetForTesting();
  LangUtil::setUserlanguage("en");
  const std::string coin = LangUtil::langForKey("coin", "varsk");
  const std::string coins = LangUtil::langForKey("coins", "varsk");
  // If both words were equal, the table below could not tell which one was picked.
  ASSERT_NE(coin, coins);
  struct Case {
    double fen;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{100, "1" + coin},
                                         {199, "1.99" + coin},
                                         {200, "2" + coins},
                                         {0, "0" + coin},
                                         {1050, "10.5" + coins},
                                         {150, "1.5" + coin}}) {
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(MoneyUtil::getUnit(c.fen), c.text);
  }
  LangUtil::resetForTesting();
}

}  // namespace moneytexttest
