// PaymentViewController: the payment kit's payment screen. It shows the
// merchant, the payment's description and amount, a pay button and a cancel
// button. The user's answer comes from whoever plays the user (the host or
// a test) through pay() and cancel(), or a tap on either button, and goes to
// the delegate once: a payment, with the kit's confirmation dictionary
// ({"response": {"id", "state": "approved", "create_time", "intent":
// "sale"}, "response_type": "payment", "client": {"environment"}}), or a
// cancellation. A payment that is not processable cannot be paid. The
// delegate closes the screen. Main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "platform/PaymentKit.h"
#include "platform/ui/ViewController.h"

namespace plat::ui {

class Button;
class Label;
class PaymentViewController;

class PaymentViewControllerDelegate {
 public:
  virtual ~PaymentViewControllerDelegate() = default;
  virtual void paymentViewControllerDidCompletePayment(PaymentViewController& screen,
                                                       const Json::Value& completedPayment) = 0;
  virtual void paymentViewControllerDidCancel(PaymentViewController& screen) = 0;
};

class PaymentViewController : public ViewController {
 public:
  PaymentViewController(Payment payment, PaymentConfiguration configuration,
                        std::weak_ptr<PaymentViewControllerDelegate> delegate);

  const Payment& payment() const { return payment_; }
  const PaymentConfiguration& configuration() const { return configuration_; }

  // The user pays (false, and nothing is told, when the payment is not
  // processable or the screen has answered already).
  bool pay();
  // The user cancels (false when the screen has answered already).
  bool cancel();
  bool hasAnswered() const { return answered_; }

  std::shared_ptr<Button> payButton();
  std::shared_ptr<Button> cancelButton();
  std::shared_ptr<Label> amountLabel();

  void loadView() override;

 private:
  Payment payment_;
  PaymentConfiguration configuration_;
  std::weak_ptr<PaymentViewControllerDelegate> delegate_;
  bool answered_ = false;
  std::shared_ptr<Button> pay_;
  std::shared_ptr<Button> cancel_;
  std::shared_ptr<Label> merchant_;
  std::shared_ptr<Label> description_;
  std::shared_ptr<Label> amount_;
};

}  // namespace plat::ui
