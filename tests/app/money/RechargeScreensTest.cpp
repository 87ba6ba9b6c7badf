// The recharge screens: the amount check, the WeChat order and the
// outcome texts and notifications of a payment, the withdrawal line, the
// coin purchase screen's loading, its top-up close and how the openers
// show it, money counted once through the wallet, and the drawn recharge
// screen whose WeChat button reaches the WeChat kit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/core/LangUtil.h"
#include "app/money/BillCell.h"
#include "app/money/IAPMgr.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyUtil.h"
#include "app/money/MoneyViewController.h"
#include "app/money/RechangeViewController.h"
#include "app/money/UserMoneyCell.h"
#include "app/ui/BQCustomAlertView.h"
#include "platform/CalendarTimeZone.h"
#include "platform/Json.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/money/MoneyTestSupport.h"

namespace rechargescreenstest {

using moneytest::Heard;
using moneytest::MoneyTest;

// Expected texts are looked up at the moment of the call, so they follow the language that SetUp
// has chosen. Call it from a test body, not from a static initialiser, or the language would not
// be set yet.
std::string kesa(const char* key) { return LangUtil::langForKey(key, "varsk"); }

// Whether a text overlay on any part of the view tree shows `text`.
bool hudShows(const plat::ui::View& view, const std::string& text) {
  // A HUD whose text differs does not end the search: its own subviews are still walked below. The
  // walk goes depth first and stops at the first match.
  if (auto* hud = dynamic_cast<const plat::ui::ProgressHUD*>(&view)) {
    if (hud->labelText() == text) return true;
  }
  for (const auto& child : view.subviews()) {
    if (hudShows(*child, text)) return true;
  }
  return false;
}

// Puts a navigation controller with a plain root screen into the base fixture's window and answers
// the package list, so that a test can push or present the money screens as the app does. Tests
// that open the recharge screen keep it in recharge_, which typeAmount and the checks read.
class RechargeScreensTest : public MoneyTest {
 protected:
  void SetUp() override {
    MoneyTest::SetUp();
    // Bills are grouped by day, so the day boundary must not depend on the machine's own zone. The
    // default zone holds for the whole process, which is why TearDown clears it again.
    plat::TimeZone::setDefaultTimeZone(plat::TimeZone::named("Asia/Shanghai"));
    LangUtil::setUserlanguage("en");
    home_ = std::make_shared<BaseViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(home_);
    window_->setRootViewController(nav_);
    // The dearer package comes first on purpose. The purchase tests expect coins60 in row 0 and
    // coins300 in row 1, which shows that the app sorts the list and does not just keep the
    // server's order.
    answer("bank/applePay/loadProductList", 0,
           plat::json::parse(R"([{"product_id": "coins300", "bank_amount": "30000", "rmb_money": "30",
                                  "product_desc": "300 coins"},
                                 {"product_id": "coins60", "bank_amount": "6000", "rmb_money": "6",
                                  "product_desc": "60 coins"}])")
               .value());
    settle();
  }
  void TearDown() override {
    // The screens are let go from the pushed one down to the root, before the base fixture takes
    // down what they were running on.
    recharge_.reset();
    nav_.reset();
    home_.reset();
    plat::TimeZone::setDefaultTimeZone(std::nullopt);
    MoneyTest::TearDown();
  }
  // Opens the screen through the public opener and waits twice: for the screen to be on top, then
  // for a balance above zero, which means the account has been read. An account with a zero
  // balance would therefore never pass here. A failed ASSERT leaves this helper but not the
  // calling test, so recharge_ may still be null there.
  void openRecharge() {
    MoneyUtil::goRechargePageWithVc(home_, true);
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<RechangeViewController>(nav_->topViewController()) != nullptr; }));
    recharge_ = std::dynamic_pointer_cast<RechangeViewController>(nav_->topViewController());
    ASSERT_TRUE(runUntil([&] { return recharge_->cash() > 0; }));
    settle();
  }
  // Sets the field's text directly, without focus or key input. The focus check in the refusal
  // test thus sees focus that came from recharge().
  void typeAmount(const std::string& text) { recharge_->payCell()->money()->setText(text); }
  // Reads the amount the server stored for an order, in fen, so 15 yuan give 1500. An unknown
  // order gives -1, which cannot be confused with an order of zero.
  int64_t orderFen(const std::string& orderId) {
    const auto rows = server_.store().query("SELECT rmb_fen, body FROM money_order WHERE order_id = ?", {orderId});
    return rows.empty() ? -1 : rows[0]["rmb_fen"].asInt64();
  }

  std::shared_ptr<BaseViewController> home_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<RechangeViewController> recharge_;
};

TEST_F(RechargeScreensTest, AnAmountThatIsNoWholeYuanAboveZeroIsRefused) {
  openRecharge();
  // One text that is no number, one empty, one zero and one negative: each must be refused before
  // an order is made.
  for (const char* text : {"abc", "", "0", "-5"}) {
    SCOPED_TRACE(text);
    typeAmount(text);
    recharge_->recharge();
    settle();
    bool shown = false;
    // The notice may hang on another window than the fixture's, so each window of the application
    // is searched and one hit is enough.
    for (plat::ui::Window* w : plat::ui::Application::sharedApplication().windows()) {
      shown = shown || hudShows(*w, kesa("please input recharge"));
    }
    EXPECT_TRUE(shown);
    // After a refusal the amount field takes the focus, so the user can correct the text at once.
    EXPECT_TRUE(recharge_->payCell()->money()->isFirstResponder());
    EXPECT_TRUE(orderIds().empty());
    // The notice of this round is removed without animation. If it stayed, the next text would
    // pass the check above even when its own refusal showed nothing.
    for (plat::ui::Window* w : plat::ui::Application::sharedApplication().windows()) {
      plat::ui::ProgressHUD::hideHUDForView(w, false);
    }
  }
  // The counterexample to the refusals: 12.9 is accepted, cut to 12 yuan and ordered as 12 * 100 =
  // 1200 fen, neither refused nor rounded up to 1300.
  typeAmount("12.9");
  recharge_->recharge();
  ASSERT_TRUE(runUntil([&] { return orderIds().size() == 1; }));
  EXPECT_EQ(orderFen(orderIds()[0]), 1200) << "a fraction is cut to whole yuan";
}

TEST_F(RechargeScreensTest, AWeChatOrderOfFifteenYuanIsPaidOnceAndToldOnce) {
  openRecharge();
  EXPECT_EQ(recharge_->balanceCell()->withDrawLab()->text(),
            LangUtil::fill(kesa("Withdrawal amount:%@"), {MoneyMgr::stringConverseMoneyFenToYuan(moneytest::kOpeningFen)}));
  EXPECT_EQ(recharge_->balanceCell()->cashLabel()->text(), "300");

  // Listening starts after the screen has loaded, so notifications from opening it cannot take the
  // first two places that are checked below.
  Heard heard({kNotificationMoneyUpdateBalance, kNotificationMoneyUpdateList});
  typeAmount("15");
  recharge_->recharge();
  // The order is created at the server before the kit is asked to pay, so once a pay request is
  // seen the order row can be read without a further wait.
  ASSERT_TRUE(runUntil([&] { return wechat_->sentPayRequests().size() == 1; }));
  ASSERT_EQ(orderIds().size(), 1u);
  EXPECT_EQ(orderFen(orderIds()[0]), 1500);
  const auto rows = server_.store().query("SELECT body FROM money_order", {});
  EXPECT_EQ(rows[0]["body"].asString(), LangUtil::langForKey(kesa("Recharge")));

  // The server is told of the payment first and the kit answers the app afterwards. In this order
  // the balance and bills that the app reads again after the answer already hold the credit.
  ASSERT_EQ(money_.payOrder(orderIds()[0]), testnet::MoneyNotice::kCredited);
  wechatAnswers(0);
  settle();
  EXPECT_EQ(recharge_->lastToast(), kesa("Recharge Ok"));
  // The screen's own pair, then the manager's.
  ASSERT_GE(heard.events.size(), 2u);
  EXPECT_EQ(heard.events[0], kNotificationMoneyUpdateBalance);
  EXPECT_EQ(heard.events[1], kNotificationMoneyUpdateList);

  // A second payment on the same screen shows that the first one left it usable, and that the
  // failure text replaces the success toast.
  typeAmount("3");
  recharge_->recharge();
  ASSERT_TRUE(runUntil([&] { return wechat_->sentPayRequests().size() == 2; }));
  // The code -2 is what the WeChat kit reports when the user cancels. The screen tells it with the
  // same text as a failure.
  wechatAnswers(-2);
  settle();
  EXPECT_EQ(recharge_->lastToast(), kesa("pay fail"));
}

TEST_F(RechargeScreensTest, TheWalletCountsAPaymentDeliveredTwiceOnceAndAFailedOneNever) {
  // The wallet stays in the navigation stack below the recharge screen, so its balance and bills
  // must follow the payment while it is covered.
  auto wallet = std::make_shared<MoneyViewController>();
  answer("/bank/account/getWithdrawVisible", 0, Json::Value(0));
  home_->pushViewController(wallet, false);
  ASSERT_TRUE(runUntil([&] { return wallet->sections().size() == 2; }));
  ASSERT_TRUE(runUntil([&] { return wallet->usermoneyCell()->cashLabel()->text() == "300"; }));
  // The count is taken before paying and compared relatively later, so the check does not depend
  // on how many bills the fixture starts with.
  const size_t billsBefore = wallet->sections()[1].items.size();

  // openRecharge() is not used here because it starts from home_. This opening has to start from
  // the wallet, so that the wallet lies underneath.
  MoneyUtil::goRechargePageWithVc(wallet, true);
  ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<RechangeViewController>(nav_->topViewController()) != nullptr; }));
  recharge_ = std::dynamic_pointer_cast<RechangeViewController>(nav_->topViewController());
  settle();
  typeAmount("15");
  recharge_->recharge();
  ASSERT_TRUE(runUntil([&] { return wechat_->sentPayRequests().size() == 1; }));
  ASSERT_EQ(money_.payOrder(orderIds()[0]), testnet::MoneyNotice::kCredited);
  wechatAnswers(0);
  // The kit's success arrives a second time for the same order. The expected 315 is 300 plus one
  // payment of 15; a screen that added the amount for each answer would show 330.
  wechatAnswers(0);
  ASSERT_TRUE(runUntil([&] { return wallet->usermoneyCell()->cashLabel()->text() == "315"; }));
  settle();
  ASSERT_EQ(wallet->sections().size(), 2u) << "both bills are of today";
  // The new bill joins the section of the same day, so the number of sections stays at two while
  // section 1 grows by one item.
  EXPECT_EQ(wallet->sections()[1].items.size(), billsBefore + 1);
  // The newest bill stands first. Its amount is kept in fen, 1500, while the balance label shows
  // yuan.
  const BillCell& top = *wallet->sections()[1].items.front();
  EXPECT_EQ(top.order_src, BillCell::kKindRecharge);
  EXPECT_EQ(top.recharge_type, MoneyMgr::kPayTypeWeChat);
  EXPECT_FLOAT_EQ(top.amount, 1500);
  EXPECT_EQ(top.type, BillCell::kTypeIncome);

  // A payment that fails: no credit, no bill.
  typeAmount("20");
  recharge_->recharge();
  ASSERT_TRUE(runUntil([&] { return wechat_->sentPayRequests().size() == 2; }));
  // The code -1 is the kit's general error. No payOrder call precedes it, so the order of 20 yuan
  // stays unpaid at the server.
  wechatAnswers(-1);
  settle();
  // Both notifications are posted by hand to make the wallet read its balance and bills again.
  // Otherwise the unchanged figures below could simply be old ones.
  NotificationUtil::postNotification(kNotificationMoneyUpdateBalance);
  NotificationUtil::postNotification(kNotificationMoneyUpdateList);
  ASSERT_TRUE(runUntil([&] { return wallet->sections().size() == 2; }));
  settle();
  EXPECT_EQ(wallet->usermoneyCell()->cashLabel()->text(), "315");
  EXPECT_EQ(wallet->sections()[1].items.size(), billsBefore + 1);
  // The ledger has the last word: the opening amount plus the 1500 fen of the one paid order,
  // nothing for the second answer or for the failed payment.
  EXPECT_EQ(money_.ledger().balance(moneytest::kUid).available, moneytest::kOpeningFen + 1500);
}

TEST_F(RechargeScreensTest, ThePurchaseScreenLoadsThePackagesThenPricesThem) {
  auto screen = std::make_shared<InAPPPurchaseViewController>();
  home_->pushViewController(screen, false);
  // The wait ends with the server's packages; the store's products come from a separate request
  // and may arrive at any time after it.
  ASSERT_TRUE(runUntil([&] { return !screen->serviceProducts().empty(); }));
  EXPECT_EQ(countOf("bank/applePay/loadProductList"), 1u);
  auto table = screen->tableView();
  // Packages first, with turning indicators; their first words as labels.
  bool sawPackages = false;
  // If the store has answered by now, the indicator state is already over and cannot be looked at.
  // The block is then skipped, so the test does not depend on which of the two answers is quicker.
  if (screen->products().empty()) {
    sawPackages = true;
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    auto cell = std::dynamic_pointer_cast<DiamondCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    // Row 0 is coins60, the second entry of the server's list, and its label takes "60" from the
    // description "60 coins".
    EXPECT_EQ(cell->diamondLabel()->text(), "60");
    EXPECT_TRUE(cell->diamondBtn()->isHidden());
    EXPECT_TRUE(cell->activityView()->isAnimating());
  }
  // Status 5 brings the store products: priced rows.
  ASSERT_TRUE(runUntil([&] { return screen->products().size() == 2; }));
  EXPECT_TRUE(sawPackages || !screen->serviceProducts().empty());
  settle();
  auto cell = std::dynamic_pointer_cast<DiamondCell>(table->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  // Once the price is known the button takes the place of the indicator; the two are expected in
  // opposite states before and after.
  EXPECT_FALSE(cell->diamondBtn()->isHidden());
  EXPECT_FALSE(cell->activityView()->isAnimating());
  EXPECT_EQ(cell->diamondBtn()->titleForState(plat::ui::kControlStateNormal).value_or(""),
            IAPMgr::productFormattedPrice(screen->products()[0]));

  // A row bought: the package's coins as the purchase's yuan.
  screen->tableViewDidSelectRowAtIndexPath(*table, {0, 1});
  // Row 1 is coins300 after sorting. The amount noted is its 300 coins, not the 30 of its
  // rmb_money.
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().moneying(), 300);
}

// The package list starts under the bar, which stays in front with the
// title and the back button on its painted ground; a tap in the middle of
// the first row buys that row's package.
TEST_F(RechargeScreensTest, ThePackageListStartsUnderTheBarAndItsFirstRowTakesATap) {
  auto screen = std::make_shared<InAPPPurchaseViewController>();
  home_->pushViewController(screen, false);
  ASSERT_TRUE(runUntil([&] { return screen->products().size() == 2; }));
  settle();
  auto first = screen->tableView()->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(first);
  // The row's top edge, converted to window coordinates, must lie at or below the bar's lower
  // edge. Touching edges pass, an overlap of any height fails.
  EXPECT_GE(first->convertRectToView(first->bounds(), nullptr).minY(), nav_->navigationBar()->frame().maxY());
  auto shot = apptest::drawn(*window_, "coin-purchase");
  ASSERT_TRUE(shot);
  // The point is given in layout units and multiplied by the picture's scale, so at scale 2 the
  // pixel (8, 80) is read. It lies near the left edge at the bar's height, clear of the title in
  // the middle.
  const plat::ui::Color ground = shot->pixelAt(static_cast<int>(4 * shot->scale()), static_cast<int>(40 * shot->scale()));
  EXPECT_LT(ground.red, 0.5) << "the bar's painted ground: " << apptest::describeColour(ground);
  EXPECT_FALSE(nav_->navigationBar()->leftItemViews().empty()) << "the back button";

  plat::ui::TouchInjector finger(*window_);
  // The touch goes in through the window and reaches whatever lies at the row's centre. A view
  // covering the row would take the tap, and the two checks below would fail.
  ASSERT_TRUE(finger.tapView(*first));
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().moneying(), 60);
  EXPECT_EQ(store_->recorder().callsOf("addPayment").size(), 1u);
}

TEST_F(RechargeScreensTest, ATopUpScreenRunsItsBlockAndClosesOnAPurchase) {
  // The type given to the constructor is what makes this screen close after a purchase; the plain
  // screen further down is built without it.
  auto screen = std::make_shared<InAPPPurchaseViewController>(InAPPPurchaseViewController::kTypeTopUp);
  int runs = 0;
  screen->setOption([&] { ++runs; });
  home_->pushViewController(screen, false);
  settle();
  Json::Value info(Json::objectValue);
  info[kIapMgrStatusKey] = kIapStatusPurchased;
  // The status is posted directly, so no store purchase is needed and exactly one purchased status
  // reaches the screen.
  NotificationUtil::postNotification(kNotificationIapMgrStatus, {}, info);
  settle();
  EXPECT_EQ(runs, 2) << "once for the status, once through the right button's action";
  EXPECT_EQ(nav_->topViewController(), home_);
  // The test's own hold on the closed screen is dropped before the same status is posted again for
  // the plain one.
  screen.reset();

  // A plain screen stays.
  auto plain = std::make_shared<InAPPPurchaseViewController>();
  home_->pushViewController(plain, false);
  settle();
  NotificationUtil::postNotification(kNotificationIapMgrStatus, {}, info);
  settle();
  EXPECT_EQ(nav_->topViewController(), plain);
}

TEST_F(RechargeScreensTest, OpenersPresentOrPushAndTheUnpaidAlertLeadsToThePurchase) {
  // With false as the last argument the screen is presented in a navigation controller of its own
  // instead of being pushed.
  MoneyUtil::goInAppPay(home_, false);
  settle();
  // The presentation may be recorded on the screen that asked for it or on the navigation
  // controller around it, so both are asked. The dismissal check below looks at both as well.
  auto presented = std::dynamic_pointer_cast<plat::ui::NavigationController>(home_->presentedViewController()
                                                                                 ? home_->presentedViewController()
                                                                                 : nav_->presentedViewController());
  ASSERT_TRUE(presented);
  auto screen = std::dynamic_pointer_cast<InAPPPurchaseViewController>(presented->topViewController());
  ASSERT_TRUE(screen);
  EXPECT_EQ(presented->viewControllers().size(), 1u);
  // The screen is the root of the presented controller, so there is nothing to pop back to and
  // done() has to dismiss the whole presentation.
  screen->done();
  settle();
  EXPECT_FALSE(home_->presentedViewController() || nav_->presentedViewController()) << "done dismisses it";

  MoneyUtil::sharedInstance()->upPayAndGoInAppPay(350, home_, false);
  settle();
  auto alert = MoneyUtil::sharedInstance()->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(MoneyUtil::sharedInstance()->baseVC(), home_);
  // The button handler is called directly, without a tap on the alert. That lets the same alert be
  // answered first with cancel, which must leave the navigation alone, and then with done. The
  // handler also relies on the base screen kept from the opening call.
  MoneyUtil::sharedInstance()->clickedButtonAtIndexView(*alert, kCustomAlertCancelIndex);
  settle();
  EXPECT_EQ(nav_->topViewController(), home_);
  MoneyUtil::sharedInstance()->clickedButtonAtIndexView(*alert, kCustomAlertDoneIndex);
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<InAPPPurchaseViewController>(nav_->topViewController()))
      << "\"去充值\" pushes the purchase screen even when asked not to push";
}

TEST_F(RechargeScreensTest, TheDrawnRechargeScreenShowsTheAmountAndBothButtonsAndTheWeChatButtonPays) {
  openRecharge();
  apptest::drawn(*window_, "recharge");
  // At scale 1 a window coordinate is also a pixel coordinate, so the centres below need no
  // factor.
  auto shot = plat::ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(shot);
  auto& cell = *recharge_->payCell();
  const auto centre = [&](plat::ui::View& v) { return plat::ui::TouchInjector::centerInWindow(v); };
  // The sample is taken 60 to the left of the centre, to meet the button's ground and not a
  // caption drawn in its middle.
  const plat::ui::Color wechat = shot->pixelAt(static_cast<int>(centre(*cell.weixinPayButton()).x) - 60,
                                               static_cast<int>(centre(*cell.weixinPayButton()).y));
  // Colour parts run from 0 to 1 and are brought to the range up to 255. The tolerance of 3
  // accepts 181 to 187 here, enough for rounding in the drawing.
  EXPECT_NEAR(wechat.green * 255, 184, 3) << "the WeChat button's green";
  const plat::ui::Color paypal = shot->pixelAt(static_cast<int>(centre(*cell.paypalPayButton()).x) - 60,
                                               static_cast<int>(centre(*cell.paypalPayButton()).y));
  EXPECT_NEAR(paypal.red * 255, 242, 3) << "the PayPal button's orange";
  const plat::ui::Color field = shot->pixelAt(static_cast<int>(centre(*cell.money()).x) + 40,
                                              static_cast<int>(centre(*cell.money()).y));
  EXPECT_GT(field.red, 0.98) << "the amount field's white";
  EXPECT_EQ(cell.tips()->text(), kesa("Amount"));
  EXPECT_EQ(cell.money()->placeholder(), LangUtil::langForKey("please input recharge"));

  typeAmount("15");
  plat::ui::TouchInjector finger(*window_);
  // The other tests call recharge() themselves. A real tap also covers the connection from the
  // button to the payment.
  ASSERT_TRUE(finger.tapView(*cell.weixinPayButton()));
  ASSERT_TRUE(runUntil([&] { return wechat_->sentPayRequests().size() == 1; }));
}

}  // namespace rechargescreenstest
