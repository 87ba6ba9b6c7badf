// The payment kit's screen: what it shows, drawn, and its one answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/LocalPaymentKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PaymentViewController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

// Puts a PaymentViewController through touches and direct calls and checks what reaches its
// delegate. The fixture shares a LocalPaymentKit, preconnected to "sandbox", before a test builds
// its screen, and the confirmation is expected to name that environment. Answers collects payments
// and cancels over a whole test, so two screens that share it append to the same list.
class Answers : public PaymentViewControllerDelegate {
 public:
  void paymentViewControllerDidCompletePayment(PaymentViewController&, const Json::Value& payment) override {
    payments.push_back(payment);
  }
  void paymentViewControllerDidCancel(PaymentViewController&) override { ++cancels; }
  std::vector<Json::Value> payments;
  int cancels = 0;
};

// The amount is summed from the items, so the two agree. "19.99" at quantity 1 shows as "USD
// 19.99", while "0" gives a payment that the screen refuses to process.
Payment dollars(const char* price) {
  Payment payment;
  payment.items = {PaymentItem::itemWithName("ORDER-1", 1, price, "USD", "Hip-00037")};
  payment.amount = PaymentItem::totalPriceOfItems(payment.items);
  payment.currencyCode = "USD";
  payment.shortDescription = "paypal";
  return payment;
}

class PaymentScreenTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = std::make_shared<Window>(Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    kit_ = std::make_shared<LocalPaymentKit>();
    PaymentKit::setShared(kit_);
    kit_->preconnectWithEnvironment("sandbox");
  }
  // The shared kit is process-wide, so it is cleared here to keep it from reaching the next test.
  void TearDown() override {
    PaymentKit::setShared(nullptr);
    window_.reset();
    UiTest::TearDown();
  }
  std::shared_ptr<Window> window_;
  std::shared_ptr<LocalPaymentKit> kit_;
  std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();
};

TEST_F(PaymentScreenTest, ATappedPayButtonCompletesOnceWithTheKitsConfirmation) {
  PaymentConfiguration configuration;
  configuration.merchantName = "Awesome Shirts, Inc.";
  auto screen = std::make_shared<PaymentViewController>(dollars("19.99"), configuration, answers_);
  window_->setRootViewController(screen);
  window_->layoutTree();
  EXPECT_EQ(screen->amountLabel()->text(), "USD 19.99");

  // Drawn: the pay button's blue fill and the cancel button's grey.
  auto shot = snapshotImage(*window_, 1);
  ASSERT_TRUE(shot);
  // Samples 4 points in from the button's top-left corner, clear of a centred title. Converting to
  // a null view gives window coordinates, and at snapshot scale 1 a point is a pixel.
  const auto centre = [&](const std::shared_ptr<Button>& b) {
    const Rect r = b->convertRectToView(b->bounds(), nullptr);
    return shot->pixelAt(static_cast<int>(r.minX() + 4), static_cast<int>(r.minY() + 4));
  };
  const Color pay = centre(screen->payButton());
  EXPECT_GT(pay.blue, 0.6);
  EXPECT_LT(pay.red, 0.2);
  const Color cancel = centre(screen->cancelButton());
  // 205 / 255 is about 0.804; the tolerance of 0.02 allows roughly 5 steps of 255.
  EXPECT_NEAR(cancel.red, 205.0 / 255, 0.02);
  EXPECT_NEAR(cancel.blue, 205.0 / 255, 0.02);

  TouchInjector touch(*window_);
  ASSERT_TRUE(touch.tapView(*screen->payButton()));
  ASSERT_EQ(answers_->payments.size(), 1u);
  const Json::Value& confirmation = answers_->payments[0];
  // Held as a string of its own: the second payment below grows the vector, which may move its
  // elements and leave `confirmation` dangling.
  const std::string id = confirmation["response"]["id"].asString();
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(id.rfind("PAYID-", 0), 0u) << id;
  EXPECT_EQ(confirmation["response"]["state"], "approved");
  EXPECT_EQ(confirmation["response_type"], "payment");
  EXPECT_EQ(confirmation["client"]["environment"], "sandbox");

  // One answer per screen: a second tap and a late cancel do nothing.
  touch.tapView(*screen->payButton());
  EXPECT_FALSE(screen->cancel());
  EXPECT_EQ(answers_->payments.size(), 1u);
  EXPECT_EQ(answers_->cancels, 0);

  // This screen is never put in the window; pay() works without a touch.
  auto again = std::make_shared<PaymentViewController>(dollars("19.99"), configuration, answers_);
  ASSERT_TRUE(again->pay());
  EXPECT_NE(answers_->payments[1]["response"]["id"].asString(), id) << "every payment has its own id";
}

TEST_F(PaymentScreenTest, CancellingTellsTheDelegateAndANonProcessablePaymentCannotBePaid) {
  auto screen = std::make_shared<PaymentViewController>(dollars("0"), PaymentConfiguration(), answers_);
  window_->setRootViewController(screen);
  window_->layoutTree();
  EXPECT_FALSE(screen->payButton()->isEnabled());
  // A refused payment does not use up the screen's one answer, so the cancel below still gets
  // through.
  EXPECT_FALSE(screen->pay());
  EXPECT_TRUE(answers_->payments.empty());
  TouchInjector touch(*window_);
  ASSERT_TRUE(touch.tapView(*screen->cancelButton()));
  EXPECT_EQ(answers_->cancels, 1);
  EXPECT_TRUE(screen->hasAnswered());
}

}  // namespace
}  // namespace plat::ui
