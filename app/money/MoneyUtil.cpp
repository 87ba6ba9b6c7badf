/*
 * Builds coin amount texts and opens the recharge and in-app purchase screens from a given
 * controller. The entry points create a screen and hand it to one helper that pushes or presents
 * it. The unpaid-bill prompt works in two steps: it keeps the controller and shows an alert, and
 * the alert's button callback later opens the purchase screen from that controller.
 */
#include "app/money/MoneyUtil.h"

#include "app/core/BaseViewController.h"
#include "app/core/LangUtil.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "app/money/MoneyMgr.h"
#include "app/money/RechangeViewController.h"
#include "platform/ui/NavigationController.h"

namespace {
namespace moneyutil {
constexpr const char* kUnitTable = "varsk";
constexpr const char* kCoinKey = "coin";
constexpr const char* kCoinsKey = "coins";
// Below this many fen the amount takes the singular word.
constexpr double kPluralFromFen = 200;
constexpr const char* kAlertTable = "demvo";
constexpr const char* kUnpaidKey = "您有一笔账单未支付\n 金额为%@学习币\n";
constexpr const char* kGoRecharge = "去充值";
constexpr const char* kCancel = "取消";
constexpr int64_t kAlertType = 2;

void open(const std::shared_ptr<plat::ui::ViewController>& vc, const std::shared_ptr<plat::ui::ViewController>& screen,
          bool isPush) {
  if (!vc) return;
  if (isPush) {
    // A BaseViewController pushes through its own method; any other controller needs a navigation
    // controller, and without one nothing opens.
    if (auto base = std::dynamic_pointer_cast<BaseViewController>(vc)) {
      base->pushViewController(screen, true);
    } else if (auto* nav = vc->navigationController()) {
      nav->pushViewController(screen, true);
    }
    return;
  }
  // The new navigation controller gives the presented screen its own stack, so it can push further
  // screens.
  vc->presentViewController(plat::ui::NavigationController::withRootViewController(screen), true);
}
}  // namespace moneyutil
}  // namespace

std::shared_ptr<MoneyUtil> MoneyUtil::sharedInstance() {
  static const std::shared_ptr<MoneyUtil> shared = std::make_shared<MoneyUtil>();
  return shared;
}

std::string MoneyUtil::getUnit(double fen) {
  using namespace moneyutil;
  // The word follows the fen, not the rounded text: 150 gives "1.5" with the singular, 200 gives
  // "2" with the plural.
  return MoneyMgr::stringConverseMoneyFenToYuan(fen) +
         LangUtil::langForKey(fen < kPluralFromFen ? kCoinKey : kCoinsKey, kUnitTable);
}

void MoneyUtil::goRechargePageWithVc(const std::shared_ptr<plat::ui::ViewController>& vc, bool isPush) {
  moneyutil::open(vc, std::make_shared<RechangeViewController>(), isPush);
}

void MoneyUtil::goInAppPay(const std::shared_ptr<plat::ui::ViewController>& vc, bool isPush) {
  moneyutil::open(vc, std::make_shared<InAPPPurchaseViewController>(), isPush);
}

void MoneyUtil::goInAppPayWithVc(const std::shared_ptr<plat::ui::ViewController>& vc) {
  moneyutil::open(vc, std::make_shared<InAPPPurchaseViewController>(), false);
}

void MoneyUtil::upPayAndGoInAppPay(double unpayPrice, const std::shared_ptr<BaseViewController>& vc, bool isPush) {
  (void)isPush;
  using namespace moneyutil;
  // Set before the alert shows, because the button callback reads it; a later call replaces it.
  baseVC_ = vc;
  const std::string message =
      LangUtil::fill(LangUtil::langForKey(kUnpaidKey, kAlertTable), {MoneyMgr::stringConverseMoneyFenToYuan(unpayPrice)});
  // weak_from_this is empty unless a shared_ptr owns this object, as the one from sharedInstance
  // does.
  auto alert = BQCustomAlertView::create("", message, weak_from_this(), std::string(kGoRecharge),
                                         std::string(kCancel), kAlertType);
  alert_ = alert;
  alert->show();
}

void MoneyUtil::clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) {
  (void)alert;
  // Any other button, cancel included, opens nothing.
  if (buttonIndex == kCustomAlertDoneIndex) goInAppPay(baseVC_, true);
}
