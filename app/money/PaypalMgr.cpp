/*
 * Takes one PayPal payment from an order to the server's check. payWithOrderId presents the
 * payment kit's screen, and the kit reports back through the delegate methods. context_ ties the
 * steps together: it is the presenter found at the start, and it later dismisses the payment
 * screen.
 */
#include "app/money/PaypalMgr.h"

#include "app/money/MoneyMgr.h"
#include "platform/BuildSettings.h"
#include "platform/Device.h"
#include "platform/Json.h"
#include "platform/PaymentKit.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {
constexpr const char* kPaypalEnvironment = "sandbox";
constexpr const char* kMerchantName = "Awesome Shirts, Inc.";
constexpr const char* kPrivacyPolicySetting = "payment.merchantPrivacyPolicyURL";
constexpr const char* kUserAgreementSetting = "payment.merchantUserAgreementURL";
constexpr const char* kUsdCurrency = "USD";
constexpr const char* kItemSku = "Hip-00037";
constexpr const char* kShortDescription = "paypal";
constexpr const char* kWaitText = "load...";
constexpr double kWaitMargin = 10;

// Null when there is no key window or its root is not a ViewController; payWithOrderId then
// presents nothing.
std::shared_ptr<plat::ui::ViewController> keyRootScreen() {
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return nullptr;
  return std::dynamic_pointer_cast<plat::ui::ViewController>(window->rootViewController());
}
}  // namespace

std::shared_ptr<PaypalMgr> PaypalMgr::sharedManager() {
  static std::shared_ptr<PaypalMgr> instance = std::make_shared<PaypalMgr>();
  return instance;
}

void PaypalMgr::payWithOrderId(const std::string& orderId, const std::string& usdMoney) {
  plat::PaymentKit::shared().preconnectWithEnvironment(kPaypalEnvironment);
  const auto& settings = plat::BuildSettings::shared();
  plat::PaymentConfiguration configuration;
  configuration.merchantName = kMerchantName;
  configuration.merchantPrivacyPolicyURL = settings.string(kPrivacyPolicySetting);
  configuration.merchantUserAgreementURL = settings.string(kUserAgreementSetting);
  const std::vector<std::string> languages = plat::Device::current().preferredLanguages();
  // The first entry is the user's preferred language; without one the text stays empty.
  configuration.languageOrLocale = languages.empty() ? std::string() : languages.front();
  configuration.payPalShippingAddressOption = 0;
  configuration.acceptCreditCards = false;

  const plat::PaymentItem item = plat::PaymentItem::itemWithName(orderId, 1, usdMoney, kUsdCurrency, kItemSku);
  plat::Payment payment;
  payment.items = {item};
  // The total is worked out from the items, so the two cannot disagree: one item at "19.99" gives
  // 19.99.
  payment.amount = plat::PaymentItem::totalPriceOfItems(payment.items);
  payment.currencyCode = kUsdCurrency;
  payment.shortDescription = kShortDescription;

  // The kit's screen gets a weak pointer to this manager, which is valid only while a shared_ptr
  // holds the manager, as sharedManager does.
  auto screen = std::make_shared<plat::ui::PaymentViewController>(payment, configuration, weak_from_this());
  context_ = keyRootScreen();
  if (context_) context_->presentViewController(screen, true);
}

// {"response": {"id": "A1"}} gives "A1"; each level is tested, so a confirmation of another shape
// does not fail.
std::string PaypalMgr::paymentIdOf(const Json::Value& completedPayment) {
  const Json::Value* response = plat::json::find(completedPayment, "response");
  const Json::Value* id = response ? plat::json::find(*response, "id") : nullptr;
  return id && id->isString() ? id->asString() : std::string();
}

void PaypalMgr::paymentViewControllerDidCompletePayment(plat::ui::PaymentViewController& /*screen*/,
                                                        const Json::Value& completedPayment) {
  const std::string paymentId = paymentIdOf(completedPayment);
  MoneyMgr::addPendingPaypalId(paymentId);

  std::shared_ptr<plat::ui::ProgressHUD> wait = plat::ui::ProgressHUD::show(true);
  wait->setMode(plat::ui::ProgressHUDMode::Text);
  wait->setLabelText(kWaitText);
  wait->setMargin(kWaitMargin);
  wait->setUserInteractionEnabled(true);

  // A copy, because another payWithOrderId may replace context_ before the server answers; finish
  // then still dismisses the payment through its own presenter.
  std::shared_ptr<plat::ui::ViewController> context = context_;
  // Success and failure share this block, so the overlay cannot stay up after either answer. It
  // holds the overlay and the presenter until then.
  auto finish = [wait, context] {
    wait->hide(true);
    if (context) context->dismissViewControllerAnimated(true);
  };
  MoneyMgr::sharedInstance().paypalVerifyWithId(
      paymentId, [finish](const Json::Value&) { finish(); }, [finish](const Json::Value&) { finish(); });
}

void PaypalMgr::paymentViewControllerDidCancel(plat::ui::PaymentViewController& /*screen*/) {
  // Empty if no screen could be presented or the state was reset.
  if (context_) context_->dismissViewControllerAnimated(true);
}
