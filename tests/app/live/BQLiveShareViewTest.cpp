// The share-and-coin panel against the local server's activity and money
// services (with the local content's rules and package list) and a local
// store that sells two of the three packages: the rows by kind, the share
// task's progress, the store's status, the row buttons and the packages
// they buy, the failures of both requests, closing, and a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/live/BQLiveShareView.h"
#include "app/money/IAPMgr.h"
#include "app/money/MoneyMgr.h"
#include "platform/Json.h"
#include "platform/LocalStoreKit.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "testnet/appserver/ShareActivityService.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/money/MoneyTestSupport.h"

namespace bqliveshareviewtest {

using moneytest::MoneyTest;

// The two identifiers the local store sells. The package list holds three entries, so the store
// answers for two of them, which is why the tests expect two store rows beside three service
// products.
constexpr const char* kCoins60 = "com.tavolen.student.coins60";
constexpr const char* kCoins300 = "com.tavolen.student.coins300";

// Reads a file below the local content's folder. A file that cannot be opened leaves the text
// empty, and a text that does not parse becomes a null value instead of an error, so the caller
// has to check what it got, as SetUp does by asserting the list's size.
Json::Value localFile(const std::string& relative) {
  std::ifstream in(testnet::LocalContent::defaultFolder() + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return plat::json::parse(text.str()).value_or(Json::Value());
}

class BQLiveShareViewTest : public MoneyTest {
 protected:
  // The base fixture goes first because it sets up what the rest uses. English is fixed because
  // the tests compare texts such as "5 coins" and "Share". An old toast is dropped so that a test
  // reading Toast::current() sees its own.
  void SetUp() override {
    MoneyTest::SetUp();
    LangUtil::setUserlanguage("en");
    plat::ui::Toast::resetForTesting();
    std::string error;
    ASSERT_TRUE(activity_.install(&error)) << error;
    ASSERT_TRUE(activity_.rulesFromFile(testnet::LocalContent::defaultFolder() + "/seed/activity.json", &error))
        << error;
    // The local content's package list, of which the store sells two.
    const Json::Value list = localFile("answers/liveapi/bank/applePay/loadProductList.json");
    // Stops here if the content's list changes size, since the expected rows and amounts in the
    // tests rest on these three packages.
    ASSERT_EQ(list["answer"]["content"].size(), 3u);
    answer("bank/applePay/loadProductList", 0, list["answer"]["content"]);
    store_ = std::make_shared<plat::LocalStoreKit>();
    // The 300 coins product is given first on purpose of order: the rows are expected with 60
    // coins before 300, so the store's own order must not show in the panel.
    store_->setProducts({product(kCoins300, "300 coins", 30), product(kCoins60, "60 coins", 6)});
    // The store has to be the shared one before a test opens a panel, because the purchases are
    // later read back from this very object's recorder.
    plat::StoreKit::setShared(store_);
  }
  // The panel can be null when a test stops before opening one. It leaves the window and is
  // released before the base fixture takes its own state down, so it does not outlive what it
  // talks to.
  void TearDown() override {
    if (panel_) panel_->removeFromSuperview();
    panel_.reset();
    plat::ui::Toast::resetForTesting();
    MoneyTest::TearDown();
  }
  // Both products are priced in yuan whatever the user's language is, so a price of 6 shows as
  // "¥6.00" even though the tests run in English.
  static plat::StoreProduct product(const std::string& id, const std::string& title, double price) {
    plat::StoreProduct p;
    p.productIdentifier = id;
    p.localizedTitle = title;
    p.price = price;
    p.priceLocale = "zh_CN@currency=CNY";
    return p;
  }
  // Opens a panel and waits for two things, the exact row count and the end of the spinner,
  // because tasks and packages come from separate requests. It cannot serve where the spinner
  // keeps turning, as after a failed package list. A failed ASSERT leaves only this helper, and
  // the calling test goes on.
  void open(unsigned kind, size_t rows) {
    panel_ = BQLiveShareView::initWithType(kind);
    window_->addSubview(panel_);
    ASSERT_TRUE(runUntil([&] { return panel_->products().size() == rows && !panel_->activityView().isAnimating(); }))
        << panel_->products().size();
    // The panel is laid out before its table so that the cells exist when cell() asks for them.
    panel_->layoutIfNeeded();
    panel_->tableView().layoutIfNeeded();
  }
  // Gives null when the table has no cell for the row or the cell is of another type. Ask again
  // after the table has changed rather than keeping an old pointer, since a reload may put another
  // cell in the row.
  std::shared_ptr<BQLiveShareViewCell> cell(int row) {
    return std::dynamic_pointer_cast<BQLiveShareViewCell>(panel_->tableView().cellForRowAtIndexPath({0, row}));
  }
  // A row is a variant that holds either a task model or a store product, so this one check tells
  // the two kinds apart.
  static bool isTask(const BQLiveShareView::Row& row) {
    return std::holds_alternative<std::shared_ptr<ShareMoneyModel>>(row);
  }
  // The identifiers of the payments put to the store, in the order of the calls. SetUp makes a new
  // store for each test, so the list starts empty.
  std::vector<std::string> payments() const {
    std::vector<std::string> ids;
    for (const auto& call : store_->recorder().callsOf("addPayment")) ids.push_back(call.args["productIdentifier"].asString());
    return ids;
  }

  // Built from the base fixture's server, which exists before this member and is destroyed after
  // it, so the reference stays valid throughout.
  testnet::ShareActivityService activity_{server_};
  std::shared_ptr<plat::LocalStoreKit> store_;
  std::shared_ptr<BQLiveShareView> panel_;
};

TEST_F(BQLiveShareViewTest, TwoTaskRowsThenTwoStoreRowsAndTheStoreRowsBuyWithTheLastPackages) {
  open(0, 4);
  const auto& rows = panel_->products();
  EXPECT_TRUE(isTask(rows[0]));
  EXPECT_TRUE(isTask(rows[1]));
  EXPECT_EQ(std::get<std::shared_ptr<ShareMoneyModel>>(rows[0])->type, 0);
  EXPECT_EQ(std::get<std::shared_ptr<ShareMoneyModel>>(rows[1])->type, 1);
  EXPECT_EQ(std::get<plat::StoreProduct>(rows[2]).productIdentifier, kCoins60);
  EXPECT_EQ(std::get<plat::StoreProduct>(rows[3]).productIdentifier, kCoins300);
  // The panel keeps the server's full list, including the package the store does not sell, so this
  // count differs from the two store rows.
  ASSERT_EQ(panel_->serviceProducts().size(), 3u);

  // The rows as shown: the share task's reward and progress, the invite
  // task's reward, the packages' first title words and store prices.
  auto share = cell(0);
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->title().text(), "5 coins");
  EXPECT_EQ(share->progressTitle().text(), "0/3");
  EXPECT_FALSE(share->progressBg().isHidden());
  EXPECT_EQ(share->rightBtn().titleForState(plat::ui::kControlStateNormal), std::optional<std::string>("Share"));
  // The button's tag is its row's index: 0 here and 3 on the last row below.
  EXPECT_EQ(share->rightBtn().tag(), 0);
  auto invite = cell(1);
  EXPECT_EQ(invite->title().text(), "10 coins");
  EXPECT_TRUE(invite->progressBg().isHidden());
  EXPECT_EQ(invite->rightBtn().titleForState(plat::ui::kControlStateNormal), std::optional<std::string>("Invitation"));
  auto cheap = cell(2);
  EXPECT_EQ(cheap->title().text(), "60 coins");
  EXPECT_EQ(cheap->rightBtn().titleForState(plat::ui::kControlStateNormal), std::optional<std::string>("¥6.00"));
  EXPECT_TRUE(cheap->progressBg().isHidden());
  EXPECT_EQ(cell(3)->rightBtn().tag(), 3);

  // Rows 2 and 3 match the second and the third package.
  cell(2)->rightBtn().sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().moneying(), 300);
  cell(3)->rightBtn().sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().moneying(), 980);
  // The identifiers come in the order of the taps, so this checks both what was bought and that
  // each tap made one payment.
  EXPECT_EQ(payments(), (std::vector<std::string>{kCoins60, kCoins300}));

  // The task buttons go back to the room.
  std::vector<std::string> asked;
  // The buttons are tapped in the reverse of the rows' order, so two callbacks wired the wrong way
  // round would give "share" before "invite" and fail.
  panel_->setGoShare([&] { asked.push_back("share"); });
  panel_->setGoInvite([&] { asked.push_back("invite"); });
  cell(1)->rightBtn().sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  cell(0)->rightBtn().sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_EQ(asked, (std::vector<std::string>{"invite", "share"}));

  // A share recorded by the room shows at once.
  ShareMoneySuccecedModel recorded;
  // Only the count is set. The goal of 3 stays from the activity report, so the label goes from
  // "0/3" to "2/3".
  recorded.unpayCount = 2;
  panel_->setShareMoneySuccecedModel(recorded);
  panel_->tableView().layoutIfNeeded();
  EXPECT_EQ(cell(0)->progressTitle().text(), "2/3");
}

TEST_F(BQLiveShareViewTest, RechargeOnlyListsThePackagesAndASecondStoreAnswerAddsNothing) {
  // With this kind the two task rows are left out, so the same content that gives four rows for
  // kind 0 gives two here.
  open(kBQLiveShareRechargeOnly, 2);
  for (const auto& row : panel_->products()) EXPECT_FALSE(isTask(row));
  EXPECT_TRUE(panel_->shareMoneyModel()->multilive_share_available) << "the report came all the same";

  // The store answers again: status 5 appends nothing.
  IAPMgr::sharedInstance().requestAppleProducts(IAPMgr::sharedInstance().serviceProducts());
  // The listener is added after the request, which relies on the store's answer arriving while the
  // loop runs and not inside the call.
  moneytest::Heard heard({kNotificationIapMgrStatus});
  ASSERT_TRUE(runUntil([&] { return !heard.infos.empty(); }));
  EXPECT_EQ(panel_->products().size(), 2u);

  // A panel opened once the store's products are known lists them at once.
  auto second = BQLiveShareView::initWithType(kBQLiveShareRechargeOnly);
  // This panel is not put in the window, so its rows are shown to fill without a superview or a
  // layout.
  ASSERT_TRUE(runUntil([&] { return second->products().size() == 2; }));
  EXPECT_FALSE(second->activityView().isAnimating());
}

TEST_F(BQLiveShareViewTest, AFailedReportIsToastedAndThePackagesStillLoad) {
  // The envelope's code 1 marks the report as refused, and its message is the text the toast has
  // to show.
  server_.setAnswer("/liveapi//activity/getInfo", testnet::Answer::envelope(1, "activity closed", Json::Value()));
  // Kind 0 would give four rows. Without the report the two tasks are missing, and the two
  // packages remain.
  open(0, 2);
  for (const auto& row : panel_->products()) EXPECT_FALSE(isTask(row));
  ASSERT_NE(plat::ui::Toast::current(), nullptr);
  EXPECT_EQ(plat::ui::Toast::current()->text(), "activity closed");
}

TEST_F(BQLiveShareViewTest, AFailedPackageListGoesToTheBugReportAndOnlyTheTasksShow) {
  // The refusal's message "closed" has to turn up again at the end of the reported text below.
  server_.setAnswer("/liveapi/bank/applePay/loadProductList", testnet::Answer::envelope(4, "closed", Json::Value()));
  // The panel is opened by hand because open() waits for the spinner to stop, which does not
  // happen here.
  panel_ = BQLiveShareView::init();
  window_->addSubview(panel_);
  ASSERT_TRUE(runUntil([&] { return countOf("base/bug/gather") == 1; }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/base/bug/gather")[0], "text"),
            BugMgr::reportText("拉取服务器产品列表失败：closed", "BQLiveShareView"));
  // The bug report says nothing about the activity request, so the pending work is given time to
  // finish before the rows are counted.
  settle();
  ASSERT_EQ(panel_->products().size(), 2u);
  EXPECT_TRUE(isTask(panel_->products()[0]));
  EXPECT_TRUE(isTask(panel_->products()[1]));
  EXPECT_TRUE(panel_->activityView().isAnimating()) << "the spinner keeps turning";
}

TEST_F(BQLiveShareViewTest, TheShareTasksProgressDoneAndFinishedStates) {
  // The count and cycle go into the model, and the other fields are what the cell must show. The
  // last two flags stand for visible views: the done label and the button.
  struct Case {
    int64_t count;
    int64_t cycle;
    bool finished;
    std::string label;
    double fill;
    bool done;
    bool button;
  };
  const double bar = BQLiveShareViewCell::kBarWidth;
  const std::vector<Case> cases = {
      {0, 0, false, "0/1", 0, false, true},         // a round of 0 counts as 1
      {1, 0, false, "1/1", bar, true, false},       // and is done at 1
      {1, 3, false, "1/3", bar / 3, false, true},   //
      {3, 3, false, "3/3", bar, true, false},       // n = c: done, no button
      {1, 3, true, "3/3", bar, false, false},       // finished: c over c, full
  };
  for (const Case& c : cases) {
    // Two cases share the label "3/3", one done and one finished, so the suffix tells them apart
    // in a failure message.
    SCOPED_TRACE(c.label + (c.finished ? " finished" : ""));
    // The cell is made directly, without table, panel or server, so each case depends on the
    // model's fields alone.
    BQLiveShareViewCell row("cell", 375);
    auto model = std::make_shared<ShareMoneyModel>();
    model->multilive_share_unpayCount = c.count;
    model->multilive_share_cycle_time = c.cycle;
    model->multilive_share_is_finished = c.finished;
    // The money is held in hundredths of a coin: 500 / 100 gives the "5 coins" expected below.
    model->multilive_share_cycle_money = 500;
    row.setShareMoneyModel(model);
    EXPECT_EQ(row.progressTitle().text(), c.label);
    // The fill is the bar's width times count over cycle. For 1 of 3 that is a third of kBarWidth,
    // while a finished task with the same numbers fills the bar.
    EXPECT_DOUBLE_EQ(row.progressView().frame().size.width, c.fill);
    EXPECT_EQ(!row.doneLab().isHidden(), c.done);
    EXPECT_EQ(!row.finishLab().isHidden(), c.finished);
    EXPECT_EQ(!row.rightBtn().isHidden(), c.button);
    EXPECT_EQ(row.title().text(), "5 coins");
    // The title's lower edge stays on the row's middle line in each state, whether or not the
    // button or a label is hidden.
    EXPECT_EQ(row.title().frame().maxY(), BQLiveShareViewCell::kHeight / 2);
  }
}

TEST_F(BQLiveShareViewTest, PurchaseStatusesEndTheLoadingAndClosingSlidesThePanelAway) {
  open(0, 4);
  // The listener starts after open(), so the statuses sent while the products loaded are not in
  // its list, and entry 0 belongs to the purchase.
  moneytest::Heard heard({kNotificationIapMgrStatus});
  cell(2)->rightBtn().sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  ASSERT_TRUE(runUntil([&] { return heard.infos.size() >= 2; }));
  EXPECT_EQ(heard.infos[0][kIapMgrStatusKey], kIapStatusPurchasing);
  EXPECT_EQ(heard.infos[1][kIapMgrStatusKey], kIapStatusPurchased);
  EXPECT_EQ(panel_->products().size(), 4u) << "a purchase changes no row";

  bool closed = false;
  panel_->setGoClose([&] { closed = true; });
  // Kept before the taps, because closing moves the frame down by kBottomHeight and the end
  // position is measured from here.
  const double top = panel_->frame().origin.y;
  // A touch on a row leaves the panel; one outside the list closes it.
  plat::ui::TouchInjector finger(*window_);
  // The tap needs window coordinates. The point just inside the title's corner is converted with a
  // null target, which means the window.
  finger.tap(cell(1)->title().convertPointToView({2, 2}, nullptr));
  // Runs for as long as a close would take, so a close started by mistake would have called back
  // by now.
  plat::MainLoop::main().runFor(plat::seconds(BQLiveShareView::kCloseSeconds));
  EXPECT_FALSE(closed);
  EXPECT_EQ(panel_->frame().origin.y, top);
  finger.tap({100, 100});
  plat::MainLoop::main().runFor(plat::seconds(BQLiveShareView::kCloseSeconds));
  ASSERT_TRUE(closed);
  // The panel has left its superview, but panel_ still owns it, so its final frame can be read.
  EXPECT_EQ(panel_->frame().origin.y, top + BQLiveShareView::kBottomHeight);
  EXPECT_EQ(panel_->superview(), nullptr);
  EXPECT_FALSE(IAPMgr::sharedInstance().hasAddObserver()) << "the store's queue is left";
}

TEST_F(BQLiveShareViewTest, PictureOfTwoTasksAndTwoPackages) {
  namespace ui = plat::ui;
  // A white view goes under the panel before it opens, which gives the blended colours below a
  // known background.
  auto room = std::make_shared<ui::View>(window_->bounds());
  room->setBackgroundColor(ui::Color::whiteColor());
  window_->addSubview(room);
  open(0, 4);
  auto image = ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(image);
  // The file is written only when the variable is set. The checks use the image in memory and run
  // either way.
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    ui::writeSnapshot(*window_, std::string(dir) + "/live_share_panel.png", 1);
  }
  // Channels run from 0 to 1. Adding 0.5 before the cast rounds to the nearest value, so a channel
  // a hair under 90 still reads as 0x5A and not 89.
  auto rgb = [&](double x, double y) {
    const ui::Color c = image->pixelAt(static_cast<int>(x), static_cast<int>(y));
    return std::vector<int>{static_cast<int>(c.red * 255 + 0.5), static_cast<int>(c.green * 255 + 0.5),
                            static_cast<int>(c.blue * 255 + 0.5)};
  };
  const double h = window_->bounds().height();
  // The room above the panel is untouched; the panel's backdrop is black
  // at 0.8 over it.
  EXPECT_EQ(rgb(200, 100), (std::vector<int>{255, 255, 255}));
  // Black at 0.8 lets a fifth of the white through: 255 × 0.2 = 51 in each channel.
  EXPECT_EQ(rgb(200, h - 255), (std::vector<int>{51, 51, 51}));
  // The share row's bar (the empty part of 0/3) in 5A5A5A, under the list's
  // top.
  auto share = cell(0);
  const ui::Rect bg = share->progressBg().convertRectToView(share->progressBg().bounds(), window_.get());
  // Measured from the bar's right end, which the fill reaches only when the task is complete, and
  // moved in by 3 to stay inside the edge.
  EXPECT_EQ(rgb(bg.maxX() - 3, bg.midY() + 3), (std::vector<int>{0x5A, 0x5A, 0x5A}));
  // Each row's mark in the accent colour.
  for (int row = 0; row < 4; ++row) {
    auto c = cell(row);
    const ui::Rect mark = c->icon().convertRectToView(c->icon().bounds(), window_.get());
    // Counts the pixels that match the colour exactly. Blended edge pixels do not count, so the
    // check asks for more than ten and not for a full area.
    int accent = 0;
    for (double y = mark.minY(); y < mark.maxY(); ++y) {
      for (double x = mark.minX(); x < mark.maxX(); ++x) accent += rgb(x, y) == std::vector<int>{0xF2, 0xAD, 0x2E};
    }
    EXPECT_GT(accent, 10) << row;
  }
}

}  // namespace bqliveshareviewtest
