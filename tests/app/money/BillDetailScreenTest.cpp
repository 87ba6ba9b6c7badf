// The bill detail against the local server's bill-detail service: a bill
// of another kind than the live lesson closes at once; a live-lesson bill
// pages its gifts, rewards and course fees one list after the other and
// closes with the feedback row; a pending expense entry opens the coin
// purchase and the next balance is taken off it; the complaint's limits
// and its request; the header's growing kind row; and, from the seeded
// wallet, the live-lesson bill opened by a tap and pictured.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/money/BillCell.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "app/money/MoneyBillCell.h"
#include "app/money/MoneyBillViewController.h"
#include "app/money/MoneyHistoryCell.h"
#include "app/money/MoneyViewController.h"
#include "app/ui/RefreshCustomText.h"
#include "app/ui/TextAreaViewController.h"
#include "platform/CalendarTimeZone.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchInjector.h"
#include "testnet/appserver/BillDetailService.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/money/MoneyTestSupport.h"

namespace billdetailscreentest {

using moneytest::MoneyTest;

// A request counts towards a sub-list only when it went to one of the first three paths. The
// feedback path is watched apart from them, so a complaint never changes that count.
constexpr const char* kGiftsPath = "/liveapi/v2/multilive/gift/loadRecordList";
constexpr const char* kRewardsPath = "/liveapi/v2/multilive/record/loadRewardRecordList";
constexpr const char* kFeesPath = "/liveapi/v2/multilive/course/loadClassBillsList";
constexpr const char* kFeedbackPath = "/liveapi/bank/feedback/submit";
// Milliseconds since 1970. This is 11:00 UTC on 15 December 2026, which the header must print as
// 19:00 in the Shanghai zone that SetUp installs.
constexpr double kBillMs = 1797332400000.0;

// Expected texts are looked up by key, so the checks follow the wording in the language table
// instead of repeating it.
std::string kesa(const char* key) { return LangUtil::langForKey(key, "varsk"); }

// Builds a sub-list newest first with entries one minute apart, so the last entry is also the
// oldest. With a count of 8 the eighth lies 7 minutes, or 420000 ms, before the first. Type 2 is
// an expense and 1 an income.
Json::Value entries(int count, double newestMs, int type = 2) {
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < count; ++i) {
    Json::Value e(Json::objectValue);
    e["uid"] = moneytest::kTeacherUid;
    e["amount"] = 100;
    e["type"] = type;
    // The time is stored as an integer, so the JSON holds plain digits and not a floating-point
    // form.
    e["create_time"] = Json::Int64(static_cast<int64_t>(newestMs) - i * 60000);
    list.append(e);
  }
  return list;
}

// An expense of 1500, which the header shows as "-15coins". Tests that need another kind or
// direction change order_src or type on the returned bill before they show it.
std::shared_ptr<BillCell> liveBill(const std::string& orderId, const std::string& title = "Everyday English") {
  Json::Value dic(Json::objectValue);
  dic["serial_id"] = "77";
  dic["type"] = 2;
  dic["order_src"] = BillCell::kKindLive;
  dic["amount"] = 1500;
  dic["order_id"] = orderId;
  dic["title"] = title;
  dic["create_time"] = kBillMs;
  return std::make_shared<BillCell>(BillCell::initWithDic(dic));
}

// Fixture that puts the bill-detail service on the base fixture's server and a navigation
// controller in its window. The usual path is to seed an order or set canned answers, open a bill,
// then drive the controller's own methods and compare its rows with the requests received.
class BillDetailScreenTest : public MoneyTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, since the lines below use its server and window. Zone and
    // language are fixed before any screen is built, because the expected time and texts depend on
    // both.
    MoneyTest::SetUp();
    plat::TimeZone::setDefaultTimeZone(plat::TimeZone::named("Asia/Shanghai"));
    LangUtil::setUserlanguage("en");
    std::string error;
    ASSERT_TRUE(details_.install(&error)) << error;
    nav_ = plat::ui::NavigationController::withRootViewController(std::make_shared<BaseViewController>());
    window_->setRootViewController(nav_);
    settle();
  }
  void TearDown() override {
    // The controllers are released before the base fixture is torn down. The default zone is
    // process-wide, so it is reset here lest it leak into other tests.
    detail_.reset();
    nav_.reset();
    plat::TimeZone::setDefaultTimeZone(std::nullopt);
    MoneyTest::TearDown();
  }
  // Seeds one order with its three sub-lists under the test user's uid. An empty array stands for
  // a list without entries. The ASSERT inside ends only this helper, not the calling test, and
  // needs the void return type.
  void seedOrder(const std::string& orderId, const Json::Value& gifts, const Json::Value& rewards,
                 const Json::Value& fees) {
    Json::Value order(Json::objectValue);
    order["uid"] = moneytest::kUid;
    order["order_id"] = orderId;
    order["gifts"] = gifts;
    order["rewards"] = rewards;
    order["course_fees"] = fees;
    Json::Value seed(Json::objectValue);
    seed["orders"].append(order);
    std::string error;
    ASSERT_TRUE(details_.seed(seed, &error)) << error;
  }
  // Sums the requests to the three sub-list paths since the test began. Repeated pages count
  // again, so the tests can also show that nothing further was asked.
  size_t listRequests() {
    return requestsTo(kGiftsPath).size() + requestsTo(kRewardsPath).size() + requestsTo(kFeesPath).size();
  }
  // The detail of `bill` pushed, once `requests` sub-list pages are in.
  void open(const std::shared_ptr<BillCell>& bill, size_t requests) {
    detail_ = std::make_shared<MoneyBillViewController>();
    // The bill is handed over before the push, because its kind decides whether the screen loads
    // sub-lists at all.
    detail_->setTopViewData(bill);
    nav_->pushViewController(detail_, false);
    // The count must match exactly: a screen that asks for more pages than expected fails here
    // instead of passing by. With 0 requests the wait is only for the table to exist.
    ASSERT_TRUE(runUntil([&] { return listRequests() == requests && detail_->tableView(); }));
    settle();
  }
  // Asks the controller for the cell directly, so the row need not be on screen. Entries live in
  // section 1. The result is null when the row holds another kind of cell, such as the feedback
  // row.
  std::shared_ptr<MoneyHistoryCell> rowCell(int row) {
    return std::dynamic_pointer_cast<MoneyHistoryCell>(
        detail_->tableViewCellForRowAtIndexPath(*detail_->tableView(), {1, row}));
  }

  // Built on the base fixture's server_, which exists by then because base members are constructed
  // before those of the derived class.
  testnet::BillDetailService details_{server_};
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<MoneyBillViewController> detail_;
};

TEST_F(BillDetailScreenTest, AOneToOneBillShowsItsRowAndTheFeedbackRowAndNeverLoads) {
  auto bill = liveBill("500");
  // Any kind but the live lesson takes the path without sub-lists. The change has to come before
  // open, which starts the screen.
  bill->order_src = BillCell::kKindOneToOne;
  open(bill, 0);
  ASSERT_EQ(detail_->numberOfSectionsInTableView(*detail_->tableView()), 2);
  ASSERT_EQ(detail_->rows().size(), 2u);
  // Compares pointers: the row holds the very bill that was handed in, not a copy.
  EXPECT_EQ(detail_->rows()[0].bill, bill);
  EXPECT_TRUE(detail_->rows()[1].feedback);
  EXPECT_TRUE(detail_->isNoMoreData());
  EXPECT_EQ(detail_->footer()->state(), plat::ui::RefreshState::NoMoreData);
  // The footer is in its final state but shows no text beneath the feedback row.
  EXPECT_EQ(detail_->footer()->stateLabel()->text(), "");
  EXPECT_EQ(detail_->tableViewCellForRowAtIndexPath(*detail_->tableView(), {1, 1}), detail_->feedbackView());
  EXPECT_DOUBLE_EQ(*detail_->tableViewHeightForRowAtIndexPath(*detail_->tableView(), {1, 1}), 100);
  EXPECT_DOUBLE_EQ(*detail_->tableViewHeightForRowAtIndexPath(*detail_->tableView(), {1, 0}), 55);
  // A further pull on a closed list must neither send a request nor add a second feedback row.
  detail_->getDetailList();
  settle();
  EXPECT_EQ(listRequests(), 0u);
  EXPECT_EQ(detail_->rows().size(), 2u);
}

TEST_F(BillDetailScreenTest, ALiveBillAsksGiftsRewardsAndFeesInARowAndClosesAfterTheLastFees) {
  // A page holds 8 entries, and a shorter one means that its list is finished. The 3 gifts lead
  // straight on to the rewards, the empty rewards to the fees, and the full page of 8 fees stops
  // the chain: three requests and 3 + 8 = 11 rows.
  seedOrder("300001", entries(3, kBillMs - 100000), Json::Value(Json::arrayValue), entries(10, kBillMs));
  open(liveBill("300001"), 3);
  ASSERT_EQ(requestsTo(kGiftsPath).size(), 1u);
  ASSERT_EQ(requestsTo(kRewardsPath).size(), 1u);
  ASSERT_EQ(requestsTo(kFeesPath).size(), 1u);
  const auto gift = requestsTo(kGiftsPath)[0];
  // Gifts and rewards are paged by the time of the last entry, with -1 for the first page. Fees
  // are paged by the number already loaded, which starts at 0.
  EXPECT_EQ(fieldOf(gift, "create_time"), "-1");
  EXPECT_EQ(fieldOf(gift, "order_id"), "300001");
  EXPECT_EQ(fieldOf(gift, "type"), "2");
  EXPECT_EQ(fieldOf(gift, "page_size"), "8");
  EXPECT_EQ(fieldOf(requestsTo(kRewardsPath)[0], "create_time"), "-1");
  EXPECT_EQ(fieldOf(requestsTo(kFeesPath)[0], "current_count"), "0");
  ASSERT_EQ(detail_->rows().size(), 11u) << "3 gifts and the first 8 fees";
  EXPECT_EQ(detail_->rows()[0].bill->billPayType, 1);
  EXPECT_EQ(detail_->rows()[3].bill->billPayType, 3);
  EXPECT_EQ(detail_->rows()[3].bill->type, 2) << "a fee takes the bill's direction";
  EXPECT_FALSE(detail_->isNoMoreData());
  EXPECT_EQ(detail_->current_count(), 8);
  EXPECT_NE(detail_->footer()->state(), plat::ui::RefreshState::NoMoreData);
  // It waits: nothing more is asked until the next pull.
  settle();
  EXPECT_EQ(listRequests(), 3u);

  // The second pull resumes at the fees from offset 8 and gets the remaining 2. That short page
  // ends the last list, so the rows become 11 + 2 + 1 feedback row = 14 and current_count becomes
  // 10.
  detail_->getDetailList();
  ASSERT_TRUE(runUntil([&] { return detail_->isNoMoreData(); }));
  ASSERT_EQ(requestsTo(kFeesPath).size(), 2u);
  EXPECT_EQ(fieldOf(requestsTo(kFeesPath)[1], "current_count"), "8");
  ASSERT_EQ(detail_->rows().size(), 14u);
  EXPECT_TRUE(detail_->rows().back().feedback);
  EXPECT_EQ(detail_->current_count(), 10);
  EXPECT_EQ(detail_->footer()->state(), plat::ui::RefreshState::NoMoreData);
  detail_->getDetailList();
  settle();
  EXPECT_EQ(listRequests(), 4u) << "a closed list asks nothing";
}

TEST_F(BillDetailScreenTest, EightGiftsStopAfterOnePageAndTheNextPullAsksWithTheEighthGiftsTime) {
  // Exactly one full page: the screen cannot tell from 8 entries that the list is over, so it
  // stays on the gifts and waits for the next pull.
  const Json::Value gifts = entries(8, kBillMs - 100000);
  seedOrder("300002", gifts, Json::Value(Json::arrayValue), entries(1, kBillMs));
  open(liveBill("300002"), 1);
  settle();
  EXPECT_EQ(listRequests(), 1u);
  EXPECT_EQ(detail_->loadListIdx(), MoneyBillViewController::kGifts);
  EXPECT_DOUBLE_EQ(detail_->lastTime(), gifts[7]["create_time"].asDouble());
  // This pull finds no older gifts and runs on through the empty rewards and the single fee to the
  // end, all from one call.
  detail_->getDetailList();
  ASSERT_TRUE(runUntil([&] { return detail_->isNoMoreData(); }));
  ASSERT_EQ(requestsTo(kGiftsPath).size(), 2u);
  // The format writes the time out in full, here 1797331880000, without an exponent or decimals.
  EXPECT_EQ(fieldOf(requestsTo(kGiftsPath)[1], "create_time"),
            plat::text::format("%.0f", gifts[7]["create_time"].asDouble()));
  EXPECT_EQ(detail_->rows().size(), 8u + 1u + 1u) << "the gifts, the fee, the feedback row";
}

TEST_F(BillDetailScreenTest, AFailedFeePageClosesTheListAndAFailedGiftPageIsAskedAgain) {
  // A failed gift page does not lead on to the rewards, so a single request is expected. The list
  // stays open and its position unchanged, and the next pull asks for the same page again.
  answer("v2/multilive/gift/loadRecordList", 500);
  open(liveBill("300003"), 1);
  // The request is counted before its failure has been handled, so the test waits for the loading
  // flag to drop before it reads the rows.
  ASSERT_TRUE(runUntil([&] { return !detail_->isLoading(); }));
  EXPECT_TRUE(detail_->rows().empty());
  EXPECT_FALSE(detail_->isNoMoreData());
  detail_->getDetailList();
  ASSERT_TRUE(runUntil([&] { return requestsTo(kGiftsPath).size() == 2 && !detail_->isLoading(); }));
  EXPECT_EQ(fieldOf(requestsTo(kGiftsPath)[1], "create_time"), "-1");
  EXPECT_TRUE(detail_->rows().empty());

  // Now gifts and rewards succeed but are empty, and only the fees fail. As the last list, a
  // failed fee page ends the loading, and the feedback row is the only one left.
  answer("v2/multilive/gift/loadRecordList", 0, Json::Value(Json::arrayValue));
  answer("v2/multilive/record/loadRewardRecordList", 0, Json::Value(Json::arrayValue));
  answer("v2/multilive/course/loadClassBillsList", 309);
  detail_->getDetailList();
  ASSERT_TRUE(runUntil([&] { return detail_->isNoMoreData(); }));
  ASSERT_EQ(detail_->rows().size(), 1u);
  EXPECT_TRUE(detail_->rows()[0].feedback);
}

TEST_F(BillDetailScreenTest, APendingExpenseOpensThePurchaseAndTheNextBalanceIsTakenOffIt) {
  // Three gifts with 500 pending each: rows 0 and 2 are expenses and row 1 is an income. The other
  // lists are empty, so the feedback row follows as row 3.
  Json::Value gifts = entries(3, kBillMs - 100000);
  gifts[0]["unpay_price"] = 500;
  gifts[1]["unpay_price"] = 500;
  gifts[1]["type"] = 1;
  gifts[2]["unpay_price"] = 500;
  seedOrder("300004", gifts, Json::Value(Json::arrayValue), Json::Value(Json::arrayValue));
  open(liveBill("300004"), 3);
  ASSERT_EQ(detail_->rows().size(), 4u);
  auto table = detail_->tableView();

  // An income entry with an amount pending does nothing.
  detail_->tableViewDidSelectRowAtIndexPath(*table, {1, 1});
  settle();
  EXPECT_FALSE(detail_->selectedPath());
  EXPECT_FALSE(detail_->presentedViewController());

  // `left` is what stays pending once the balance is taken off: 500 - 200 = 300 for row 0, while
  // 500 - 800 stops at 0 for row 2 and never goes negative.
  struct Case {
    int row;
    double available;
    float left;
  };
  for (const Case& c : std::vector<Case>{{0, 200, 300}, {2, 800, 0}}) {
    SCOPED_TRACE(c.row);
    detail_->tableViewDidSelectRowAtIndexPath(*table, {1, c.row});
    // The tapped row is remembered while the purchase is open and must outlast its dismissal,
    // since the next balance is applied to that row.
    ASSERT_TRUE(detail_->selectedPath());
    auto presented = std::dynamic_pointer_cast<plat::ui::NavigationController>(detail_->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<InAPPPurchaseViewController>(presented->topViewController()));
    detail_->dismissViewControllerAnimated(false);
    settle();
    Json::Value balance(Json::objectValue);
    balance["available_money"] = c.available;
    // The balance answer is in place before the notification is posted, so the update it sets off
    // finds the new amount. The cleared selection then marks the deduction as done.
    answer("bank/account/getBalance", 0, balance);
    NotificationUtil::postNotification(kNotificationMoneyUpdateBalance);
    ASSERT_TRUE(runUntil([&] { return !detail_->selectedPath(); }));
    EXPECT_FLOAT_EQ(detail_->rows()[c.row].bill->unpay_price, c.left);
    auto cell = rowCell(c.row);
    ASSERT_TRUE(cell);
    // The pending label goes away only when nothing is left to pay, so it still shows for the
    // remaining 300.
    EXPECT_EQ(cell->readyToPayLabel()->isHidden(), c.left == 0);
  }
  EXPECT_FLOAT_EQ(detail_->rows()[1].bill->unpay_price, 500) << "the untouched entry keeps its amount";
}

TEST_F(BillDetailScreenTest, TheComplaintRefusesEmptyAndOverlongTextsAndSendsAnother) {
  auto bill = liveBill("600");
  // A recharge bill loads no sub-lists, so the feedback row and its button are there without any
  // list request.
  bill->order_src = BillCell::kKindRecharge;
  // A bill of the student's own, as the server numbers it.
  const auto bills = money_.ledger().bills(moneytest::kUid);
  ASSERT_FALSE(bills.empty());
  bill->serial_id = plat::json::textForm(bills.front()["serial_id"]);
  open(bill, 0);
  ASSERT_TRUE(detail_->feedbackButton());
  detail_->feedbackButton()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  settle();
  auto editor = std::dynamic_pointer_cast<TextAreaViewController>(nav_->topViewController());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->maxCount(), 1000);
  EXPECT_EQ(editor->title(), kesa("Feedback"));
  // The two lengths just outside the accepted range of 1 to 1000. Both must leave the editor open
  // and send nothing; the text of exactly 1000 characters further down must go through.
  for (const std::string& refused : {std::string(), std::string(1001, 'a')}) {
    editor->textView()->setText(refused);
    editor->done();
    settle();
    EXPECT_EQ(nav_->topViewController(), editor) << refused.size();
  }
  EXPECT_TRUE(requestsTo(kFeedbackPath).empty());
  editor->textView()->setText(std::string(1000, 'b'));
  editor->done();
  // Waits for the service to have recorded the complaint, which shows more than that a request was
  // sent.
  ASSERT_TRUE(runUntil([&] { return details_.complaints().size() == 1; }));
  EXPECT_EQ(details_.complaints()[0]["serial_id"].asString(), bill->serial_id);
  EXPECT_EQ(details_.complaints()[0]["content"].asString(), std::string(1000, 'b'));
  ASSERT_TRUE(runUntil([&] { return accounttest::shownToastText() == kesa("Feedback success"); }));
  EXPECT_EQ(nav_->topViewController(), detail_);
}

TEST_F(BillDetailScreenTest, TheHeaderShowsTheBillAndALongKindGrowsItsRow) {
  auto header = MoneyBillCell::create();
  ASSERT_TRUE(header);
  header->updateWithBillModel(*liveBill("1", "Short"));
  EXPECT_DOUBLE_EQ(header->view2Height, MoneyBillCell::kRowHeight);
  // The escapes are the UTF-8 bytes of the double angle brackets 《 and 》 that enclose the course
  // title.
  EXPECT_EQ(header->courseTitle()->text(), kesa("LiveKe") + "\xE3\x80\x8AShort\xE3\x80\x8B");
  EXPECT_EQ(header->money()->text(), "-15coins");
  EXPECT_EQ(header->title1()->text(), kesa("charge off money"));
  EXPECT_EQ(header->time()->text(), "2026-12-15 19:00");
  EXPECT_EQ(header->billTitle()->text(), "77");
  EXPECT_EQ(header->timeTipsLab()->text(), kesa("Time"));
  const double shortHeight = header->frame().height();
  // The header ends where its last row ends, so its height follows from the rows above.
  EXPECT_DOUBLE_EQ(shortHeight, header->view5()->frame().maxY());

  auto grown = MoneyBillCell::create();
  // 300 letters without a space cannot fit on one line. Only the kind row may grow, and the header
  // must grow by exactly the same amount, with the rows below moved down.
  grown->updateWithBillModel(*liveBill("1", std::string(300, 'w')));
  EXPECT_GT(grown->view2Height, MoneyBillCell::kRowHeight);
  EXPECT_DOUBLE_EQ(grown->frame().height(), shortHeight + grown->view2Height - MoneyBillCell::kRowHeight);

  auto income = liveBill("1");
  income->type = BillCell::kTypeIncome;
  income->order_src = BillCell::kKindShare;
  // The grown header is filled again with another bill, so texts from the live lesson must be
  // replaced. An income gets a plus sign, and a share shows just its kind, without a bracketed
  // title.
  grown->updateWithBillModel(*income);
  EXPECT_EQ(grown->money()->text(), "+15coins");
  EXPECT_EQ(grown->courseTitle()->text(), kesa("share"));
  EXPECT_EQ(grown->title2()->text(), kesa("Source"));
}

// The seeded wallet's live-lesson bill, opened by a tap on its row, with
// the seeded sub-lists of the local content.
TEST_F(BillDetailScreenTest, TheSeededLiveBillOpensFromTheWalletAndIsDrawnWithItsEntries) {
  // A file that cannot be opened reads as empty text, and text that does not parse becomes a null
  // value, so the lambda itself never fails the test.
  auto read = [](const char* file) {
    std::ifstream in(testnet::LocalContent::defaultFolder() + "/seed/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return plat::json::parse(text.str()).value_or(Json::Value());
  };
  std::string error;
  // Both services are seeded before the wallet is pushed, since the wallet loads its bills once it
  // is shown.
  ASSERT_TRUE(money_.seedBills(read("money.json")["bills"], &error)) << error;
  ASSERT_TRUE(details_.seed(read("billdetail.json"), &error)) << error;
  auto wallet = std::make_shared<MoneyViewController>();
  nav_->pushViewController(wallet, false);
  ASSERT_TRUE(runUntil([&] { return wallet->sections().size() > 3; }));
  settle();
  // The live-lesson bill, wherever its day stands.
  plat::ui::IndexPath where{-1, -1};
  // The search starts at section 1, so section 0 is never matched. If no live bill is found,
  // `where` keeps its -1 and the check below stops the test before the table is asked to scroll
  // there.
  for (size_t s = 1; s < wallet->sections().size(); ++s) {
    for (size_t r = 0; r < wallet->sections()[s].items.size(); ++r) {
      if (wallet->sections()[s].items[r]->order_src == BillCell::kKindLive) where = {static_cast<int>(s), static_cast<int>(r)};
    }
  }
  ASSERT_GE(where.section, 1);
  // The row is brought to the middle first, because the tap needs a cell that is really on screen.
  wallet->tableView()->scrollToRowAtIndexPath(where, plat::ui::TableViewScrollPosition::Middle, false);
  settle();
  auto row = wallet->tableView()->cellForRowAtIndexPath(where);
  ASSERT_TRUE(row);
  plat::ui::TouchInjector finger(*window_);
  ASSERT_TRUE(finger.tapView(*row));
  ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<MoneyBillViewController>(nav_->topViewController()) != nullptr; }));
  // The wallet created this controller itself, so the test takes it from the navigation stack; the
  // fixture's detail_ stays empty here.
  auto detail = std::dynamic_pointer_cast<MoneyBillViewController>(nav_->topViewController());
  ASSERT_TRUE(runUntil([&] { return detail->rows().size() == 11; }));
  settle();
  EXPECT_EQ(detail->topViewData()->order_id, "299001");
  // The literal is split after the bracket because C is a hex digit and would otherwise be read as
  // part of the \x8A escape.
  EXPECT_EQ(detail->topView()->courseTitle()->text(), kesa("LiveKe") + "\xE3\x80\x8A" "Conversation starters\xE3\x80\x8B");
  EXPECT_EQ(fieldOf(requestsTo(kFeesPath).back(), "current_count"), "0");

  // The list starts under the bar, whose painted ground stays in front.
  auto header = detail->topView();
  // Converting to a null view gives window coordinates, in which the header's top edge can be
  // compared with the bar's bottom edge.
  EXPECT_GE(header->convertRectToView(header->bounds(), nullptr).minY(), nav_->navigationBar()->frame().maxY());
  auto shot = apptest::drawn(*window_, "bill-detail");
  ASSERT_TRUE(shot);
  // The point (4, 40) is given in points and multiplied by the scale, so the same spot is sampled
  // at any pixel density.
  const plat::ui::Color ground = shot->pixelAt(static_cast<int>(4 * shot->scale()), static_cast<int>(40 * shot->scale()));
  EXPECT_LT(ground.red, 0.5) << "the bar's painted ground: " << apptest::describeColour(ground);
  // The header's amount is drawn dark on white; a gift row's second line
  // is orange.
  auto amount = detail->topView()->money();
  bool dark = false;
  bool white = false;
  const plat::ui::Rect a = amount->bounds();
  // Walks along the middle line of the label's left half. Both colours must turn up, as dark alone
  // or white alone would also fit a blank area. The dark tolerance is wider because the edges of
  // glyphs are blended with the ground.
  for (double x = 0; x < a.width() / 2; x += 1) {
    const plat::ui::Color c = apptest::pixelOfView(*shot, *amount, {x, a.height() / 2});
    dark = dark || apptest::nearColour(c, 0x333333, 0.15);
    white = white || apptest::nearColour(c, 0xFFFFFF, 0.02);
  }
  EXPECT_TRUE(dark && white) << "the amount " << amount->text();
  auto giftRow = std::dynamic_pointer_cast<MoneyHistoryCell>(detail->tableView()->cellForRowAtIndexPath({1, 0}));
  ASSERT_TRUE(giftRow);
  EXPECT_EQ(giftRow->lab1()->text(), kesa("Gift"));
  bool orange = false;
  const plat::ui::Rect g = giftRow->lab1()->bounds();
  // Steps by half a point in both directions, since thin strokes could slip between whole points,
  // and stops at the first orange pixel.
  for (double x = 0; x < g.width() && !orange; x += 0.5) {
    for (double y = 0; y < g.height() && !orange; y += 0.5) {
      orange = apptest::nearColour(apptest::pixelOfView(*shot, *giftRow->lab1(), {x, y}), 0xF2AD2E, 0.12);
    }
  }
  EXPECT_TRUE(orange) << "the gift line is drawn orange";
  // The entry's user picture (the placeholder until it comes) is drawn in.
  EXPECT_FALSE(apptest::nearColour(apptest::centreOfView(*shot, *giftRow->avatar()), 0xFFFFFF, 0.02));
}

}  // namespace billdetailscreentest
