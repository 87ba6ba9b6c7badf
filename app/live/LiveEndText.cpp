/*
 * Formats the money texts of the live end pages. coins turns fen into an amount with its word,
 * incomeLine puts the role's label before it, and moneyLine joins such pieces into one styled
 * line, choosing between a plain form and a discounted one.
 */
#include "app/live/LiveEndText.h"

#include "app/core/LangUtil.h"
#include "app/live/BQLiveEndModel.h"
#include "app/money/MoneyMgr.h"
#include "platform/Text.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace liveendtext {

namespace {
// The plural coin word from 200 fen on.
constexpr int64_t kSingularMost = 199;
// The struck price's line.
constexpr int kThickLine = 2;
}  // namespace

std::string coins(int64_t fen) {
  // No decimals are printed, so a fraction of a coin is rounded away.
  const std::string amount = plat::text::format("%0.f", MoneyMgr::converseMoneyFenToYuan(static_cast<double>(fen)));
  return amount + LangUtil::langForKey(fen > kSingularMost ? kCoins : kCoin);
}

std::string incomeLine(bool owner, int64_t totalFen) {
  return LangUtil::langForKey(owner ? kIncome : kCost) + ":" + coins(totalFen);
}

plat::ui::AttributedString moneyLine(const BQLiveEndModel& bill, bool owner, const plat::ui::Font& font) {
  namespace ui = plat::ui;
  ui::TextAttributes plain;
  plain.font = font;
  ui::TextAttributes red = plain;
  red.foregroundColor = ui::Color::redColor();
  // Stays empty when nothing is owed, so both forms below can use it without another check of the
  // debt.
  const std::string suffix =
      bill.unpay_price > 0
          ? "(" + LangUtil::langForKey(owner ? kOwnerUnpaid : kViewerUnpaid) + " " + coins(bill.unpay_price) + ")"
          : std::string();
  // Summed wide: a bill's figures may be anything.
  const bool discounted = !owner && static_cast<long double>(bill.total_price) +
                                            static_cast<long double>(bill.unpay_price) <
                                        static_cast<long double>(bill.original_price);
  // A viewer who paid 800 and owes 200 against an original 1200 has a discount, as 1000 < 1200;
  // with an original of 1000 there is none. An owner always gets this plain form, where just the
  // unpaid part is red.
  if (!discounted) {
    ui::AttributedString line(incomeLine(owner, bill.total_price), plain);
    if (!suffix.empty()) line.append(ui::AttributedString(suffix, red));
    return line;
  }
  ui::AttributedString line(LangUtil::langForKey(kCost) + ":", plain);
  ui::TextAttributes struck = plain;
  struck.strikethroughStyle = kThickLine;
  struck.strikethroughColor = ui::Color::redColor();
  line.append(ui::AttributedString(coins(bill.original_price), struck));
  line.append(ui::AttributedString(" ", plain));
  // Here the price is red together with the unpaid part, to stand out from the struck original
  // before it.
  line.append(ui::AttributedString(coins(bill.total_price) + suffix, red));
  return line;
}

}  // namespace liveendtext
