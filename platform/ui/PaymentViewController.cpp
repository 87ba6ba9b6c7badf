#include "platform/ui/PaymentViewController.h"

#include "platform/CalendarTimeZone.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/DateFormat.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace plat::ui {

namespace paymentscreen {
constexpr const char* kPayTitle = "Pay";
constexpr const char* kCancelTitle = "Cancel";
constexpr const char* kApprovedState = "approved";
constexpr const char* kSaleIntent = "sale";
constexpr const char* kPaymentResponseType = "payment";
constexpr const char* kPaymentIdPrefix = "PAYID-";
constexpr size_t kPaymentIdBytes = 10;
constexpr double kSideMargin = 20;
constexpr double kRowHeight = 30;
constexpr double kButtonHeight = 44;
// The kit's own blue for its pay button, grey for cancelling.
const Color kPayColor = Color::fromBytes(0, 112, 186);
const Color kCancelColor = Color::fromBytes(205, 205, 205);

std::string newPaymentId() {
  std::string id = kPaymentIdPrefix;
  for (char c : Crypto::hex(Crypto::randomBytes(kPaymentIdBytes))) {
    id += static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
  }
  return id;
}
}  // namespace paymentscreen

PaymentViewController::PaymentViewController(Payment payment, PaymentConfiguration configuration,
                                             std::weak_ptr<PaymentViewControllerDelegate> delegate)
    : payment_(std::move(payment)), configuration_(std::move(configuration)), delegate_(std::move(delegate)) {}

void PaymentViewController::loadView() {
  namespace ps = paymentscreen;
  const Rect bounds = Screen::mainScreen().bounds();
  auto root = std::make_shared<View>(bounds);
  root->setBackgroundColor(Color::whiteColor());
  const double width = bounds.size.width - 2 * ps::kSideMargin;
  double y = 80;
  auto label = [&](const std::string& text, double size) {
    auto l = std::make_shared<Label>(Rect(ps::kSideMargin, y, width, ps::kRowHeight));
    l->setText(text);
    l->setFont(Font::systemFontOfSize(size));
    l->setTextAlignment(TextAlignment::Center);
    root->addSubview(l);
    y += ps::kRowHeight + 10;
    return l;
  };
  merchant_ = label(configuration_.merchantName, 15);
  description_ = label(payment_.shortDescription, 17);
  amount_ = label(payment_.currencyCode + " " + payment_.amount, 24);
  y += 20;
  auto button = [&](const char* title, const Color& fill, const Color& text) {
    auto b = std::make_shared<Button>(Rect(ps::kSideMargin, y, width, ps::kButtonHeight));
    b->setTitle(std::string(title), kControlStateNormal);
    b->setTitleColor(text, kControlStateNormal);
    b->setBackgroundColor(fill);
    root->addSubview(b);
    y += ps::kButtonHeight + 12;
    return b;
  };
  pay_ = button(ps::kPayTitle, ps::kPayColor, Color::whiteColor());
  cancel_ = button(ps::kCancelTitle, ps::kCancelColor, Color::blackColor());
  std::weak_ptr<PaymentViewController> weak =
      std::static_pointer_cast<PaymentViewController>(shared_from_this());
  pay_->addTarget(this, [weak](Control&) {
    if (auto self = weak.lock()) self->pay();
  }, kControlEventTouchUpInside);
  cancel_->addTarget(this, [weak](Control&) {
    if (auto self = weak.lock()) self->cancel();
  }, kControlEventTouchUpInside);
  pay_->setEnabled(payment_.processable());
  setView(root);
}

std::shared_ptr<Button> PaymentViewController::payButton() {
  view();
  return pay_;
}

std::shared_ptr<Button> PaymentViewController::cancelButton() {
  view();
  return cancel_;
}

std::shared_ptr<Label> PaymentViewController::amountLabel() {
  view();
  return amount_;
}

bool PaymentViewController::pay() {
  namespace ps = paymentscreen;
  if (answered_ || !payment_.processable()) return false;
  answered_ = true;
  Json::Value response(Json::objectValue);
  response["id"] = ps::newPaymentId();
  response["state"] = ps::kApprovedState;
  response["intent"] = ps::kSaleIntent;
  response["create_time"] =
      DateFormatter("yyyy-MM-dd'T'HH:mm:ss'Z'", Locale("en_US_POSIX"), TimeZone::gmt())
          .stringFromDate(Clock::current().wallNow());
  Json::Value confirmation(Json::objectValue);
  confirmation["response"] = response;
  confirmation["response_type"] = ps::kPaymentResponseType;
  confirmation["client"]["environment"] = PaymentKit::shared().environment();
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->paymentViewControllerDidCompletePayment(*this, confirmation);
  return true;
}

bool PaymentViewController::cancel() {
  if (answered_) return false;
  answered_ = true;
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->paymentViewControllerDidCancel(*this);
  return true;
}

}  // namespace plat::ui
