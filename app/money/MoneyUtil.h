// MoneyUtil: the small money utilities of the screens: the coin unit text
// of an amount, the four openers of the recharge and coin purchase screens
// (pushed, or presented in a navigation screen of their own), and the
// alert that points from an unpaid bill to the coin purchase. Process-wide
// (the alert's delegate); main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BQCustomAlertView.h"

class BaseViewController;
namespace plat::ui {
class ViewController;
}

class MoneyUtil : public BQCustomAlertViewDelegate, public std::enable_shared_from_this<MoneyUtil> {
 public:
  static std::shared_ptr<MoneyUtil> sharedInstance();

  // The yuan text of the fen amount followed by "coin" below 200 fen, else
  // "coins" (table "varsk"), no space between.
  static std::string getUnit(double fen);

  // A new recharge screen, pushed (animated) on `vc` with the flag, else
  // presented (animated) as the root of a new navigation screen.
  static void goRechargePageWithVc(const std::shared_ptr<plat::ui::ViewController>& vc, bool isPush);
  // The same with a new coin purchase screen of type 0.
  static void goInAppPay(const std::shared_ptr<plat::ui::ViewController>& vc, bool isPush);
  // A new coin purchase screen of type 0, always presented.
  static void goInAppPayWithVc(const std::shared_ptr<plat::ui::ViewController>& vc);

  // Remembers `vc` and shows the unpaid-bill alert for `unpayPrice` fen
  // (any record's "unpay_price"); its confirming button pushes the coin
  // purchase screen on `vc`. The flag changes nothing.
  void upPayAndGoInAppPay(double unpayPrice, const std::shared_ptr<BaseViewController>& vc, bool isPush);
  void clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) override;

  std::shared_ptr<BaseViewController> baseVC() const { return baseVC_; }
  // The alert of the last upPayAndGoInAppPay.
  std::shared_ptr<BQCustomAlertView> alert() const { return alert_.lock(); }
  // Forgets the remembered screen.
  void resetForTesting() { baseVC_.reset(); }

 private:
  std::shared_ptr<BaseViewController> baseVC_;
  std::weak_ptr<BQCustomAlertView> alert_;
};
