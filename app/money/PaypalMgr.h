// PaypalMgr: the PayPal side of a recharge. For an order it pre-connects
// the payment kit, shows the kit's payment screen (one item named by the
// order id, priced in US dollars) over the key window's root screen and,
// when the user pays, keeps the payment id under "PAYPALID" before anything
// else (so that a crash or a lost answer cannot lose it), shows a wait
// overlay and has MoneyMgr verify the payment with the server; either
// answer takes the overlay and the screen down. A cancelled screen is
// dismissed and nothing is kept. The kit's delegate; main thread.
// Process-wide.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "platform/ui/PaymentViewController.h"

namespace plat::ui {
class ProgressHUD;
class ViewController;
}  // namespace plat::ui

class PaypalMgr : public plat::ui::PaymentViewControllerDelegate,
                  public std::enable_shared_from_this<PaypalMgr> {
 public:
  static std::shared_ptr<PaypalMgr> sharedManager();

  // `usdMoney`: the dollar amount as text ("19.99").
  void payWithOrderId(const std::string& orderId, const std::string& usdMoney);

  void paymentViewControllerDidCompletePayment(plat::ui::PaymentViewController& screen,
                                               const Json::Value& completedPayment) override;
  void paymentViewControllerDidCancel(plat::ui::PaymentViewController& screen) override;

  // The payment id of a confirmation ("response" -> "id"); "" when it is
  // missing or not a text.
  static std::string paymentIdOf(const Json::Value& completedPayment);
  // The screen that presented the last payment screen.
  std::shared_ptr<plat::ui::ViewController> context() const { return context_; }
  void resetForTesting() { context_.reset(); }

 private:
  std::shared_ptr<plat::ui::ViewController> context_;
};
