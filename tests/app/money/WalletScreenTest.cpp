// The wallet: its tips by the balance parts and the withdrawal flag, the
// header without the conversion area, paging with its footer, bills by
// local day across pages, the restart on "MONEY_UPDATE_LIST", the title
// bar while scrolling, and, against the local server's ledger with the
// seeded bills, the drawn screen and the taps that open recharge and a
// bill.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/money/BillCell.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "app/money/MoneyBillViewController.h"
#include "app/money/MoneyHistoryCell.h"
#include "app/money/MoneyViewController.h"
#include "app/money/UserMoneyCell.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Json.h"
#include "platform/CalendarTimeZone.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/money/MoneyTestSupport.h"

namespace walletscreentest {

using moneytest::MoneyTest;

// The full path as the server records it, for counting with requestsTo. Answers are set under the
// shorter API name, without the "/liveapi/" part.
constexpr const char* kBillsPath = "/liveapi/bank/account/serialDetailList";
constexpr const char* kBalancePath = "/liveapi/bank/account/getBalance";
// 2026-12-15 23:59 and 2026-12-16 00:01 in Shanghai.
constexpr double kLateMs = 1797350340000.0;
// Two minutes after kLateMs, so the "early" bill is the newer one. In UTC both moments fall on
// December 15 (15:59 and 16:01), so grouping by UTC days would put them under one header and fail
// the day tests.
constexpr double kEarlyMs = 1797350460000.0;

std::string kesa(const char* key) { return LangUtil::langForKey(key, "varsk"); }

// Shanghai has kept UTC+8 all year since 1991: its days, counted here apart
// from the calendar the wallet groups by.
constexpr int64_t kShanghaiOffsetMs = 8 * 3600000LL;
// Number of the Shanghai day since 1970: the moment is shifted by eight hours, then divided by a
// day's milliseconds, rounding down. kLateMs gives 20802 and kEarlyMs 20803. The second branch is
// for negative values, where plain division would round toward zero: -1 must give day -1, not 0.
int64_t shanghaiDay(double ms) {
  const int64_t local = static_cast<int64_t>(ms) + kShanghaiOffsetMs;
  return local >= 0 ? local / 86400000 : (local - 86399999) / 86400000;
}
// The day number already carries the eight-hour shift, so its midnight is read back as UTC; a
// local-time conversion would shift it a second time. Day 20803 gives "2026-12-16", ten characters
// that fit the buffer with their terminator.
std::string dateOfShanghaiDay(int64_t day) {
  const std::time_t seconds = static_cast<std::time_t>(day * 86400);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

// Builds one page of the bill list with the bills in the order of `times`; nothing is sorted here,
// so the caller decides which day comes first. Serial ids restart at "1" with each call, so two
// pages built this way share ids.
Json::Value billsOf(const std::vector<double>& times, int kind = 3) {
  Json::Value list(Json::arrayValue);
  int serial = 0;
  for (double t : times) {
    Json::Value bill(Json::objectValue);
    bill["serial_id"] = std::to_string(++serial);
    bill["type"] = 2;
    bill["order_src"] = kind;
    bill["amount"] = 100;
    bill["nickname"] = "Dan";
    bill["create_time"] = t;
    list.append(bill);
  }
  return list;
}

class WalletScreenTest : public MoneyTest {
 protected:
  // The zone is fixed before a wallet exists, so the day headers don't depend on the machine's own
  // zone. The plain root controller gives the wallet something to be pushed on and popped back to.
  void SetUp() override {
    MoneyTest::SetUp();
    plat::TimeZone::setDefaultTimeZone(plat::TimeZone::named("Asia/Shanghai"));
    LangUtil::setUserlanguage("en");
    nav_ = plat::ui::NavigationController::withRootViewController(std::make_shared<BaseViewController>());
    window_->setRootViewController(nav_);
    settle();
  }
  // The default time zone is shared by the whole process, so it is put back here; otherwise later
  // tests would run in Shanghai time. The base fixture is taken down last, mirroring SetUp.
  void TearDown() override {
    wallet_.reset();
    nav_.reset();
    plat::TimeZone::setDefaultTimeZone(std::nullopt);
    MoneyTest::TearDown();
  }
  // Sets the balance answer in fen: an `available` of 12345 is shown as "123.45". Call it before
  // open(), because pushing the wallet sends the balance request.
  void answerBalance(double available, double withdraw, double unpay = 0) {
    Json::Value content(Json::objectValue);
    content["available_money"] = available;
    content["withdraw_money"] = withdraw;
    content["unpay_money"] = unpay;
    content["duein_money"] = 0;
    answer("bank/account/getBalance", 0, content);
  }
  // The wallet pushed with the flag, once its first page is in.
  void open(int64_t hasWithdraw, const Json::Value& firstPage = Json::Value(Json::arrayValue)) {
    // Both answers must be in place before the push, which starts the requests.
    answer("bank/account/serialDetailList", 0, firstPage);
    answer("/bank/account/getWithdrawVisible", 0, Json::Value(static_cast<Json::Int64>(hasWithdraw)));
    // Tests open the wallet more than once and the server keeps the earlier requests, so the wait
    // below compares with the count from before this push.
    const size_t before = requestsTo(kBillsPath).size() + requestsTo(kBalancePath).size();
    wallet_ = std::make_shared<MoneyViewController>();
    wallet_->setHasWithdraw(hasWithdraw);
    nav_->pushViewController(wallet_, false);
    // Two new requests are expected, one for the list and one for the balance. A failure here
    // returns from open() only; the calling test goes on.
    ASSERT_TRUE(runUntil([&] { return requestsTo(kBillsPath).size() + requestsTo(kBalancePath).size() == before + 2; }));
    // The count rises when the requests arrive, not when their answers are applied; settling lets
    // the cells and sections be filled before the test reads them.
    settle();
  }
  std::string tips() { return wallet_->usermoneyCell()->withDrawLab()->text(); }
  // The date a day header shows, as the wallet makes it for its table
  // (those scrolled out of the window too).
  std::string headerText(size_t section) {
    // Asks the wallet's own delegate method rather than the table, so a section outside the window
    // has a text too. The first label found decides; a missing header or label gives "".
    auto header = wallet_->tableViewViewForHeaderInSection(*wallet_->tableView(), static_cast<int>(section));
    if (!header) return "";
    for (const auto& v : header->subviews()) {
      if (auto label = std::dynamic_pointer_cast<plat::ui::Label>(v)) return label->text();
    }
    return "";
  }

  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<MoneyViewController> wallet_;
};

// Amounts are in fen and the red-envelope text counts whole yuan: 99 shows nothing, 100 shows
// "1.00", and 250 shows "2.00" because the remaining 50 fen are dropped. With the flag at 0 the
// same 250 shows nothing.
TEST_F(WalletScreenTest, TheRedEnvelopeTextNeedsOneYuanAndTheFlag) {
  const std::string red = kesa("(can be to receive a red envelope: %.02f yuan)");
  struct Case {
    double withdraw;
    int64_t flag;
    std::string shown;  // empty: no red-envelope text
  };
  for (const Case& c : std::vector<Case>{{99, 1, ""}, {100, 1, "1.00"}, {250, 1, "2.00"}, {250, 0, ""}}) {
    SCOPED_TRACE(testing::Message() << c.withdraw << " flag " << c.flag);
    answerBalance(12345, c.withdraw);
    open(c.flag);
    EXPECT_EQ(wallet_->usermoneyCell()->cashLabel()->text(), "123.45");
    // The expected text is only the start of the tips: the template with its "%.02f" replaced by
    // the amount, then a comma and a space. What follows in the label is left open.
    const std::string expected =
        c.shown.empty() ? std::string() : plat::text::replaceOccurrences(red, "%.02f", c.shown) + ", ";
    EXPECT_EQ(tips().substr(0, expected.size()), expected) << tips();
    // With an empty expectation the prefix comparison above is true for any text, so the absence
    // is checked here, by the template's opening characters, which come before the amount.
    if (c.shown.empty()) { EXPECT_EQ(tips().find(red.substr(0, 6)), std::string::npos) << tips(); }
    // Each case needs a newly pushed wallet, so the old one leaves the stack first.
    nav_->popViewControllerAnimated(false);
    settle();
  }
}

TEST_F(WalletScreenTest, WithoutTheFlagTheConversionAreaGoesAndTheHeaderIsShorter) {
  answerBalance(100, 0);
  open(1);
  const auto& with = *wallet_->usermoneyCell();
  // The height and width are copied as numbers because open(0) replaces wallet_; the reference
  // `with` points into the first wallet's cell and must not be used after that.
  const double full = with.cellHeight();
  const double width = wallet_->tableView()->bounds().width();
  EXPECT_FALSE(with.btnView2()->isHidden());
  EXPECT_DOUBLE_EQ(full, with.originMainHeight);
  EXPECT_NEAR(with.payBtn()->frame().width(), width / 2, 0.5) << "recharge and conversion side by side";
  nav_->popViewControllerAnimated(false);
  settle();
  open(0);
  const auto& without = *wallet_->usermoneyCell();
  EXPECT_TRUE(without.btnView2()->isHidden());
  // The cell, its lower area and the table row must all shrink by the same kConversionHeight. A
  // cell that shrank alone would leave a gap above the bills.
  EXPECT_DOUBLE_EQ(without.cellHeight(), full - MoneyViewController::kConversionHeight);
  EXPECT_DOUBLE_EQ(without.btnView2Height, without.originBtnView2Height - MoneyViewController::kConversionHeight);
  auto table = wallet_->tableView();
  // Row 0 of section 0 is the balance card. This reads the height the table laid out, which shows
  // that the table uses the cell's new height.
  EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 0}).height(), full - MoneyViewController::kConversionHeight);
  EXPECT_DOUBLE_EQ(without.payBtn()->frame().width(), width) << "no empty half beside the recharge button";
}

TEST_F(WalletScreenTest, AFullPageKeepsTheFooterAndAShortOneEndsIt) {
  std::vector<double> twenty;
  // Twenty bills, a full page, one minute apart and newest first. They cross midnight: the first
  // two (00:01 and 00:00) are of the 16th and the other eighteen of the 15th, so the footer has to
  // go by bills, not by days.
  for (int i = 0; i < 20; ++i) twenty.push_back(kEarlyMs - i * 60000.0);
  open(0, billsOf(twenty));
  EXPECT_NE(wallet_->footer()->state(), plat::ui::RefreshState::NoMoreData);
  // lastTime is the time of the page's oldest bill, the point from which the next page is asked.
  EXPECT_DOUBLE_EQ(wallet_->lastTime(), twenty.back());

  // Nineteen bills are one short of a page, which tells the wallet that nothing follows.
  twenty.pop_back();
  nav_->popViewControllerAnimated(false);
  settle();
  open(0, billsOf(twenty));
  EXPECT_EQ(wallet_->footer()->state(), plat::ui::RefreshState::NoMoreData);
  EXPECT_EQ(wallet_->footer()->stateLabel()->text(), kesa("no more date"));
}

TEST_F(WalletScreenTest, BillsFallIntoLocalDaysAndANextPageContinuesTheLastDay) {
  open(0, billsOf({kEarlyMs, kLateMs}));
  // Section 0 holds the balance, so days start at section 1: the 16th there and the 15th in
  // section 2.
  ASSERT_EQ(wallet_->sections().size(), 3u) << "the header and two days";
  EXPECT_EQ(wallet_->sections()[1].items.size(), 1u);
  auto header = wallet_->tableView()->headerViewForSection(1);
  ASSERT_TRUE(header);
  bool dated = false;
  for (const auto& v : header->subviews()) {
    // Each label found overwrites the result, so the header's last label must be the one with the
    // date.
    if (auto label = std::dynamic_pointer_cast<plat::ui::Label>(v)) dated = label->text() == "2026-12-16";
  }
  EXPECT_TRUE(dated);

  // A next page whose first bill is of the last day continues it.
  answer("bank/account/serialDetailList", 0, billsOf({kLateMs - 3600000.0, kLateMs - 86400000.0}));
  // Loads the next page directly, without scrolling to the footer. Its bills are from 22:59 on the
  // 15th, which joins section 2, and from 23:59 on the 14th, which opens section 3. That makes
  // four sections, where a header per page would give five.
  wallet_->getDetailList();
  ASSERT_TRUE(runUntil([&] { return wallet_->sections().size() == 4; }));
  EXPECT_EQ(wallet_->sections()[2].items.size(), 2u);
  const auto requests = requestsTo(kBillsPath);
  ASSERT_EQ(requests.size(), 2u);
  // "-1" asks for the first page; later pages send the last bill's time instead.
  EXPECT_EQ(fieldOf(requests[0], "create_time"), "-1");
  // The time travels as whole milliseconds, "1797350340000", with no decimals or exponent.
  EXPECT_EQ(fieldOf(requests[1], "create_time"), plat::text::format("%.0f", kLateMs));
  EXPECT_EQ(fieldOf(requests[1], "page_size"), "20");

  // The list restarts from the first page.
  NotificationUtil::postNotification(kNotificationMoneyUpdateList);
  // The notification alone must cause a third request, and its "-1" shows that the paging position
  // was reset and not continued from the second page.
  ASSERT_TRUE(runUntil([&] { return requestsTo(kBillsPath).size() == 3; }));
  EXPECT_EQ(fieldOf(requestsTo(kBillsPath)[2], "create_time"), "-1");
}

TEST_F(WalletScreenTest, TheTitleBarFadesInWhileScrollingAndThePullStretchesTheHeader) {
  open(0, billsOf({kEarlyMs}));
  auto bar = wallet_->getNavBackgroudView();
  ASSERT_TRUE(bar);
  wallet_->tableView()->setContentOffset({0, 50});
  // The delegate method is called by hand after each offset, so the check doesn't depend on when
  // the table reports its scrolling.
  wallet_->scrollViewDidScroll(*wallet_->tableView());
  EXPECT_NEAR(bar->alpha(), 0.5, 1e-6);
  wallet_->tableView()->setContentOffset({0, -30});
  wallet_->scrollViewDidScroll(*wallet_->tableView());
  // A pull below the top gives a negative offset; the opacity must stop at 0 and not follow it.
  EXPECT_NEAR(bar->alpha(), 0, 1e-6);
  EXPECT_DOUBLE_EQ(wallet_->usermoneyCell()->bgHeight, -94);
  // The 30-point pull widens the background by 15 points on each side, so it grows evenly about
  // its centre.
  EXPECT_DOUBLE_EQ(wallet_->usermoneyCell()->bgLeft, -15);
  EXPECT_DOUBLE_EQ(wallet_->usermoneyCell()->bgRight, -15);
}

TEST_F(WalletScreenTest, OpeningABillWithANoticeReadsTheNoticeOnce) {
  Json::Value page = billsOf({kEarlyMs});
  // The message id is what makes this bill one with a notice; billsOf leaves it out.
  page[0]["repay_message_id"] = "m-9";
  answer("/bank/repayMessage/read", 0);
  open(0, page);
  wallet_->tableViewDidSelectRowAtIndexPath(*wallet_->tableView(), {1, 0});
  // The double slash belongs to the path: this API name begins with a slash of its own and is
  // joined to "/liveapi/".
  ASSERT_TRUE(runUntil([&] { return requestsTo("/liveapi//bank/repayMessage/read").size() == 1; }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi//bank/repayMessage/read")[0], "message_id"), "m-9");
  EXPECT_FALSE(wallet_->sections()[1].items[0]->rightNowPay);
  auto detail = std::dynamic_pointer_cast<MoneyBillViewController>(nav_->topViewController());
  ASSERT_TRUE(detail);
  // Compares pointers: the detail screen shows the very bill object the wallet holds, not a copy.
  EXPECT_EQ(detail->topViewData(), wallet_->sections()[1].items[0]);
  nav_->popViewControllerAnimated(false);
  settle();
  wallet_->tableViewDidSelectRowAtIndexPath(*wallet_->tableView(), {1, 0});
  // Gives a second read request time to arrive before the count; without the wait the check could
  // pass too early.
  settle();
  EXPECT_EQ(requestsTo("/liveapi//bank/repayMessage/read").size(), 1u);
}

// A recharge while the wallet is covered: the purchase's "MONEY_UPDATE_LIST"
// reloads the wallet's list while its delegate is cleared. Back on the
// wallet, the list is laid out by the wallet again: the balance header at
// its own height above the rows, 55-point rows under their day headers.
TEST_F(WalletScreenTest, AfterARechargeAndBackTheHeaderRowsAndDayHeadersAreTheWallets) {
  answer("bank/applePay/loadProductList", 0,
         plat::json::parse(R"([{"product_id": "coins60", "bank_amount": "6000", "rmb_money": "6"}])").value());
  // The older day is first on purpose: sections follow the order of the page, so section 1 is the
  // 15th here, which the header check at the end relies on.
  open(1, billsOf({kLateMs, kEarlyMs}));
  ASSERT_EQ(wallet_->sections().size(), 3u);
  plat::ui::TouchInjector finger(*window_);
  ASSERT_TRUE(finger.tapView(*wallet_->usermoneyCell()->payBtn()));
  auto purchase = std::dynamic_pointer_cast<InAPPPurchaseViewController>(nav_->topViewController());
  ASSERT_TRUE(purchase);
  ASSERT_TRUE(runUntil([&] { return !purchase->products().empty(); }));
  settle();
  // Counted just before the purchase, so the wait below sees only a reload that the purchase
  // caused.
  const size_t lists = requestsTo(kBillsPath).size();
  auto row = purchase->tableView()->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(row);
  ASSERT_TRUE(finger.tapView(*row));
  ASSERT_TRUE(runUntil([&] { return requestsTo(kBillsPath).size() > lists; })) << "the list restarts";
  settle();
  nav_->popViewControllerAnimated(false);
  settle();

  auto& table = *wallet_->tableView();
  const double cardHeight = wallet_->usermoneyCell()->cellHeight();
  // The card must be taller than a bill row; if both were 55 points, the height checks below could
  // not tell which of the two the table had used.
  ASSERT_GT(cardHeight, 55);
  EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 0}).height(), cardHeight);
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 0}), wallet_->usermoneyCell());
  EXPECT_DOUBLE_EQ(table.rectForHeaderInSection(1).height(), 25);
  EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({1, 0}).height(), 55);
  // The first bill starts below the card and the 25-point day header; a smaller value would mean
  // rows drawn over the balance.
  EXPECT_GE(table.rectForRowAtIndexPath({1, 0}).minY(), cardHeight + 25) << "no row over the balance";
  auto dayHeader = table.headerViewForSection(1);
  ASSERT_TRUE(dayHeader);
  ASSERT_FALSE(dayHeader->subviews().empty());
  auto day = std::dynamic_pointer_cast<plat::ui::Label>(dayHeader->subviews().front());
  ASSERT_TRUE(day);
  EXPECT_EQ(day->text(), "2026-12-15");
}

// Against the ledger: the seeded bills of the local content, drawn.
TEST_F(WalletScreenTest, TheSeededStudentsWalletShowsBalanceAndDaysAndOpensRechargeAndABill) {
  std::ifstream in(testnet::LocalContent::defaultFolder() + "/seed/money.json");
  std::stringstream text;
  text << in.rdbuf();
  const auto seed = plat::json::parse(text.str());
  ASSERT_TRUE(seed);
  std::string error;
  ASSERT_TRUE(money_.seedBills((*seed)["bills"], &error)) << error;
  // Seeding again with the same bills must succeed and change nothing, so the balance check below
  // also covers bills booked twice.
  ASSERT_TRUE(money_.seedBills((*seed)["bills"], &error)) << "seeding twice moves nothing: " << error;
  EXPECT_EQ(money_.ledger().balance(moneytest::kUid).available, moneytest::kOpeningFen)
      << "the seeded bills add up to nothing";

  // The wallet is pushed without open(), which would set an empty list as the answer; here the
  // local ledger has to answer.
  wallet_ = std::make_shared<MoneyViewController>();
  wallet_->setHasWithdraw(MoneyMgr::sharedInstance().hasWithdraw());
  nav_->pushViewController(wallet_, false);
  ASSERT_TRUE(runUntil([&] { return wallet_->sections().size() > 2; }));
  // The list and the balance come as separate answers in either order, so each has its own wait.
  ASSERT_TRUE(runUntil([&] { return !wallet_->usermoneyCell()->cashLabel()->text().empty(); }));
  settle();
  EXPECT_EQ(wallet_->usermoneyCell()->cashLabel()->text(), "300");
  // The opening and the seeded bills by day, newest first: the two
  // one-to-one lessons, the red packets around the live class, then the
  // share and the recharges.
  // The opening is dated by the wall clock, so it shares a header with a
  // seeded bill on that bill's day: the headers expected are the distinct
  // Shanghai days of the bills the ledger holds, whatever today is.
  const std::vector<Json::Value> held = money_.ledger().bills(moneytest::kUid);
  size_t seededHers = 0;
  // The seed holds bills of several accounts; the comparison adds 1 for each bill of the signed-in
  // student and 0 for the others.
  for (const Json::Value& bill : (*seed)["bills"]) seededHers += bill["uid"].asString() == moneytest::kUid;
  ASSERT_EQ(held.size(), seededHers + 1) << "her seeded bills and the opening";
  std::set<int64_t> heldDays;
  for (const Json::Value& bill : held) heldDays.insert(shanghaiDay(bill["create_time"].asDouble()));
  ASSERT_EQ(wallet_->sections().size(), heldDays.size() + 1) << "the balance and a header a day";
  size_t shown = 0;
  for (size_t section = 1; section < wallet_->sections().size(); ++section) {
    SCOPED_TRACE(testing::Message() << "section " << section);
    const auto& items = wallet_->sections()[section].items;
    ASSERT_FALSE(items.empty());
    const int64_t day = shanghaiDay(items.front()->create_time);
    // Each header's bills are that day's, and the days run newest first.
    EXPECT_EQ(headerText(section), dateOfShanghaiDay(day));
    for (const auto& bill : items) EXPECT_EQ(shanghaiDay(bill->create_time), day);
    // Strictly older than the section before, so the order is newest first and no day gets two
    // headers.
    if (section > 1) EXPECT_LT(day, shanghaiDay(wallet_->sections()[section - 1].items.front()->create_time));
    shown += items.size();
  }
  EXPECT_EQ(shown, held.size()) << "every bill under a header";
  std::vector<std::shared_ptr<BillCell>> seededBills;
  for (size_t day = 1; day < wallet_->sections().size(); ++day) {
    for (const auto& bill : wallet_->sections()[day].items) {
      // Benefit bills are left out because the opening's place depends on today's date; the
      // remaining nine have a fixed order.
      if (bill->order_src != BillCell::kKindBenefit) seededBills.push_back(bill);
    }
  }
  ASSERT_EQ(seededBills.size(), 9u);
  std::vector<int> kinds;
  for (const auto& bill : seededBills) kinds.push_back(static_cast<int>(bill->order_src));
  EXPECT_EQ(kinds, (std::vector<int>{BillCell::kKindOneToOne, BillCell::kKindOneToOne, BillCell::kKindHongbao,
                                     BillCell::kKindHongbao, BillCell::kKindLive, BillCell::kKindHongbao,
                                     BillCell::kKindShare, BillCell::kKindRecharge, BillCell::kKindRecharge}));
  EXPECT_EQ(seededBills[0]->nickname, "Oliver Hayes");
  // The teacher this server holds, as his profile names him now.
  EXPECT_EQ(seededBills[1]->nickname, "Dan");
  EXPECT_FLOAT_EQ(seededBills[1]->original_price, 2400);
  EXPECT_EQ(seededBills.back()->recharge_type, 1) << "the oldest: a WeChat recharge";

  apptest::drawn(*window_, "wallet");
  // At scale 1 a point of the window is one pixel of the picture, so label coordinates can be used
  // directly below.
  auto shot = plat::ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(shot);
  // The card's orange behind the balance, and a bill row's white.
  const plat::ui::Rect cash =
      wallet_->usermoneyCell()->cashLabel()->convertRectToView(wallet_->usermoneyCell()->cashLabel()->bounds(), nullptr);
  // Two points in from the label's top right corner, away from the digits, so the card's own
  // colour is read.
  const plat::ui::Color card = shot->pixelAt(static_cast<int>(cash.maxX() - 2), static_cast<int>(cash.minY() + 2));
  EXPECT_NEAR(card.red * 255, 242, 3);
  EXPECT_NEAR(card.green * 255, 173, 3);
  EXPECT_NEAR(card.blue * 255, 46, 3);
  bool whiteText = false;
  for (int x = static_cast<int>(cash.minX()); x < static_cast<int>(cash.minX() + 60) && !whiteText; ++x) {
    for (int y = static_cast<int>(cash.minY()); y < static_cast<int>(cash.maxY()); ++y) {
      const plat::ui::Color c = shot->pixelAt(x, y);
      // Near-white is enough because glyph edges are blended with the orange; one such pixel in
      // the label's first 60 columns proves that the text is drawn.
      whiteText = whiteText || (c.red > 0.95 && c.green > 0.95 && c.blue > 0.95);
    }
  }
  EXPECT_TRUE(whiteText) << "the balance is drawn in white on the card";

  // The coin packages, as the local content answers them.
  answer("bank/applePay/loadProductList", 0, plat::json::parse(R"([{"product_id": "coins60", "bank_amount": "6000"}])").value());
  plat::ui::TouchInjector finger(*window_);
  ASSERT_TRUE(finger.tapView(*wallet_->usermoneyCell()->payBtn()));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<InAPPPurchaseViewController>(nav_->topViewController()));
  nav_->popViewControllerAnimated(false);
  settle();
  // Section 2 is the second day, so the tap also shows that a row's section leads to the right
  // bill and not simply to the newest one.
  auto row = wallet_->tableView()->cellForRowAtIndexPath({2, 0});
  ASSERT_TRUE(row);
  ASSERT_TRUE(finger.tapView(*row));
  settle();
  auto detail = std::dynamic_pointer_cast<MoneyBillViewController>(nav_->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->topViewData(), wallet_->sections()[2].items[0]);
}

}  // namespace walletscreentest
