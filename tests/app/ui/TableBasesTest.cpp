// The table bases: the network-error page and its retry, touches passed on
// and through, the refreshable list's selection, heights and timer, the
// refresh kit's texts and the last-update wording.
#include <gtest/gtest.h>

#include "app/core/LangUtil.h"
#include "app/ui/BQHitTableView.h"
#include "app/ui/BQTableView.h"
#include "app/ui/BaseCell.h"
#include "app/ui/BaseCollectionView.h"
#include "app/ui/BaseTableView.h"
#include "app/ui/PQBaseTableView.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Calendar.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/app/ui/ViewKitTestSupport.h"

namespace {

using plat::ui::Rect;

// Puts the table bases through simulated taps, direct data source and delegate calls and a
// controlled clock, then checks the page, selection and wording that result. The recorders and the
// counting list do nothing but raise counters, so the numbers tell how often a base called out.
// The error page tests follow one cycle: show the page, tap retry, then show it again after a
// failure or hide it after a success. Expected button and refresh texts are looked up in the
// "demvo" table under the same keys, so those checks follow the table and not a fixed language.
class RecordingTableDelegate : public BaseTableViewDelegate {
 public:
  void btnRefreshClick() override { ++retries; }
  void clearDataSource() override { ++clears; }
  int retries = 0;
  int clears = 0;
};

class TableBasesTest : public viewkittest::ViewKitTest {
 protected:
  void SetUp() override {
    ViewKitTest::SetUp();
    LangUtil::initUserLanguage();
  }
  std::string demvo(const char* key) { return LangUtil::langForKey(key, "demvo"); }
};

TEST_F(TableBasesTest, TwoFailuresShowOnePageAndASuccessRemovesIt) {
  auto table = plat::ui::make<BaseTableView>(Rect{{0, 0}, {320, 400}});
  window_->addSubview(table);
  // The page does not exist until the first failure asks for it.
  EXPECT_FALSE(table->getNetErrorView());
  table->showNetErrorPage();
  auto page = table->getNetErrorView();
  ASSERT_TRUE(page);
  table->showNetErrorPage();
  EXPECT_EQ(table->getNetErrorView(), page) << "built once";
  size_t pages = 0;
  // Each comparison adds 0 or 1, so the sum is the number of times the page sits among the
  // subviews; a second insertion would make it 2.
  for (const auto& v : table->subviews()) pages += v == page;
  EXPECT_EQ(pages, 1u);
  // The last subview is drawn on top, so the page covers the rows.
  EXPECT_EQ(table->subviews().back(), page) << "in front";
  EXPECT_EQ(page->frame(), (Rect{{0, 0}, {320, 400}}));
  EXPECT_EQ(table->btnRefresh()->frame().size, (plat::ui::Size{103, 30}));
  EXPECT_EQ(table->btnRefresh()->frame().origin.y, 166);
  EXPECT_EQ(table->btnRefresh()->currentTitle(), demvo("demvo_net_error_refresh_btn"));
  // Guards the check above, which would also hold if both sides were merely the bare key.
  EXPECT_NE(demvo("demvo_net_error_refresh_btn"), "demvo_net_error_refresh_btn") << "the table has the text";
  table->hideNetErrorPage();
  EXPECT_EQ(page->superview(), nullptr);
}

TEST_F(TableBasesTest, RetryRunsOnlyWithADelegateAndShowsTheSpinner) {
  auto table = plat::ui::make<BaseTableView>(Rect{{0, 0}, {320, 400}});
  window_->addSubview(table);
  table->showNetErrorPage();
  // The assertion matters here: a tap that never reached the button would leave it enabled as well
  // and prove nothing.
  ASSERT_TRUE(finger_->tapView(*table->btnRefresh()));
  EXPECT_TRUE(table->btnRefresh()->isEnabled()) << "without a delegate the button does nothing";
  // The spinner object already exists at this point but is in no view; it joins the page when a
  // retry starts.
  EXPECT_EQ(table->loading()->superview(), nullptr);

  auto delegate = std::make_shared<RecordingTableDelegate>();
  table->setBaseTbDelegate(delegate);
  table->showNetErrorPage();
  // The count is 1 and not 2 because the first showNetErrorPage() ran before the delegate was set.
  // It also shows that the delegate is asked to clear even when the page is already up.
  EXPECT_EQ(delegate->clears, 1) << "the rows shown are dropped";
  ASSERT_TRUE(finger_->tapView(*table->btnRefresh()));
  EXPECT_EQ(delegate->retries, 1);
  // The button stays disabled after the tap until the outcome is reported; the next
  // showNetErrorPage() enables it again. A delegate that starts a load in btnRefreshClick()
  // therefore has to finish with a call to show or hide the page.
  EXPECT_FALSE(table->btnRefresh()->isEnabled());
  EXPECT_EQ(table->btnRefresh()->currentTitle(), demvo("demvo_net_error_refresh_ing"));
  EXPECT_EQ(table->loading()->superview(), table->getNetErrorView().get());
  EXPECT_FALSE(table->loading()->isHidden());
  // The button is 103 wide, so 35 left of its centre puts the spinner's centre 51.5 - 35 = 16.5
  // points inside the left edge, beside the title.
  EXPECT_EQ(table->loading()->center().x, table->btnRefresh()->center().x - 35);

  table->showNetErrorPage();  // the retry failed again
  EXPECT_TRUE(table->btnRefresh()->isEnabled());
  EXPECT_EQ(table->loading()->superview(), nullptr);
  table->hideNetErrorPage();  // then it succeeded
  EXPECT_TRUE(table->loading()->isHidden());
}

TEST_F(TableBasesTest, TheCollectionViewHasTheSamePage) {
  auto collection = plat::ui::make<BaseCollectionView>(Rect{{0, 0}, {320, 400}});
  window_->addSubview(collection);
  // The collection view takes the same delegate interface as the table, so one delegate class can
  // serve both.
  auto delegate = std::make_shared<RecordingTableDelegate>();
  collection->setBaseTbDelegate(delegate);
  collection->showNetErrorPage();
  ASSERT_TRUE(collection->getNetErrorView());
  EXPECT_EQ(delegate->clears, 1);
  ASSERT_TRUE(finger_->tapView(*collection->btnRefresh()));
  EXPECT_EQ(delegate->retries, 1);
}

// One object stands in for both delegates. In the test a tap on the BQTableView raises ended and a
// tap on a cell of the BQHitTableView raises began, so the two counts do not mix.
class TouchRecorder : public BQTableViewDelegate, public BQHitTableViewDelegate {
 public:
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>&, const plat::ui::Event&) override { ++ended; }
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>&, const plat::ui::Event&) override { ++began; }
  int ended = 0;
  int began = 0;
};

// The smallest source that gives a table both a cell to hit and an empty area below it.
class OneRow : public plat::ui::TableViewDataSource {
 public:
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int) override { return 1; }
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                         const plat::ui::IndexPath&) override {
    return std::make_shared<plat::ui::TableViewCell>();
  }
};

TEST_F(TableBasesTest, TouchesArePassedOnAndTheEmptyAreaLetsThemThrough) {
  auto recorder = std::make_shared<TouchRecorder>();
  auto bq = plat::ui::make<BQTableView>(Rect{{0, 0}, {320, 200}});
  bq->setDelegate1(recorder);
  // The clock has not been advanced yet, so a new table's update time equals the start of the test
  // clock.
  EXPECT_EQ(bq->updateTime(), static_cast<double>(apptest::kStartUnixSeconds));
  window_->addSubview(bq);
  finger_->tap({100, 100});
  EXPECT_EQ(recorder->ended, 1);

  auto behind = plat::ui::make<plat::ui::Button>(Rect{{0, 200}, {320, 200}});
  int behindTaps = 0;
  behind->addTarget(this, [&](plat::ui::Control&) { ++behindTaps; }, plat::ui::kControlEventTouchUpInside);
  window_->addSubview(behind);
  auto rows = std::make_shared<OneRow>();
  // Same frame as the button and added after it, so the table lies on top and would take every tap
  // if it did not let some through.
  auto hit = plat::ui::make<BQHitTableView>(Rect{{0, 200}, {320, 200}});
  hit->setDataSource(rows);
  hit->setBqTableViewDelegate(recorder);
  window_->addSubview(hit);
  window_->layoutIfNeeded();
  // The cell has to exist before the taps: reloadData() asks the source for rows and the layout
  // call places them. Without a cell at y 220 the second tap would fall through like the first.
  hit->reloadData();
  hit->layoutIfNeeded();
  // The table starts at y 200, so this tap is 150 points down, past the only row; the one at 220
  // is 20 points down, inside it.
  finger_->tap({100, 350});
  EXPECT_EQ(behindTaps, 1) << "the empty area of the table lets the tap through";
  EXPECT_EQ(recorder->began, 0);
  finger_->tap({100, 220});
  EXPECT_EQ(behindTaps, 1) << "a cell keeps the tap";
  EXPECT_EQ(recorder->began, 1);
}

// A model without content: the two records in the test differ only in being separate objects.
class Note : public BaseModel {};

TEST_F(TableBasesTest, RefreshableListSelectsOnlyWhileEditingAndOnce) {
  auto list = PQBaseTableView::create(Rect{{0, 0}, {375, 600}});
  auto a = std::make_shared<Note>();
  auto b = std::make_shared<Note>();
  // datas() hands out the list's own storage, so assigning to it fills the list. The delegate
  // methods are then called by hand, without taps or a reload.
  list->datas() = {a, b};
  EXPECT_EQ(list->tableViewNumberOfRowsInSection(*list, 0), 2);
  // The default height comes from the screen's width and not from the list's frame; a 375-point
  // screen would give 250.
  EXPECT_EQ(list->tableViewHeightForRowAtIndexPath(*list, plat::ui::IndexPath::forRow(0, 0)),
            plat::ui::Screen::mainScreen().bounds().size.width * 2 / 3);
  EXPECT_FALSE(list->tableViewCanEditRowAtIndexPath(*list, plat::ui::IndexPath::forRow(0, 0)));
  list->tableViewDidSelectRowAtIndexPath(*list, plat::ui::IndexPath::forRow(0, 0));
  EXPECT_TRUE(list->selectArray().empty()) << "outside editing nothing is selected";

  // Two switches are involved: setCanEdit() lets rows be edited at all, and setEditing() puts the
  // list into editing. Both are on before the selections that should count.
  list->setCanEdit(true);
  list->setEditing(true, false);
  list->tableViewDidSelectRowAtIndexPath(*list, plat::ui::IndexPath::forRow(0, 0));
  // Selecting row 0 again adds no second entry, and row 5, beyond the two records, is ignored
  // instead of being read from the data.
  list->tableViewDidSelectRowAtIndexPath(*list, plat::ui::IndexPath::forRow(0, 0));
  list->tableViewDidSelectRowAtIndexPath(*list, plat::ui::IndexPath::forRow(1, 0));
  list->tableViewDidSelectRowAtIndexPath(*list, plat::ui::IndexPath::forRow(5, 0));
  EXPECT_EQ(list->selectArray(), (std::vector<PQBaseTableView::Record>{a, b}));
  // Deselecting takes out that row's record alone and leaves the other selection in place.
  list->tableViewDidDeselectRowAtIndexPath(*list, plat::ui::IndexPath::forRow(0, 0));
  EXPECT_EQ(list->selectArray(), (std::vector<PQBaseTableView::Record>{b}));
  EXPECT_TRUE(list->tableViewCanEditRowAtIndexPath(*list, plat::ui::IndexPath::forRow(0, 0)));
  EXPECT_EQ(list->separatorStyle(), plat::ui::TableViewCellSeparatorStyle::SingleLine);
}

// Replaces both loads with counters. Neither override ends the refresh, so the test has to call
// endRefreshing() itself, as a real load would when its data has arrived.
class CountingList : public PQBaseTableView {
 public:
  using PQBaseTableView::PQBaseTableView;
  void refreshData() override { ++refreshes; }
  void loadData() override { ++loads; }
  int refreshes = 0;
  int loads = 0;
};

TEST_F(TableBasesTest, HeaderFooterAndTimerCallTheListsLoads) {
  auto list = PQBaseTableView::create<CountingList>(Rect{{0, 0}, {375, 600}});
  window_->addSubview(list);
  ASSERT_TRUE(list->header() && list->footer());
  EXPECT_EQ(list->header()->scrollView(), list.get());
  EXPECT_EQ(list->footer()->scrollView(), list.get());
  list->beginRefreshing();
  advance(1);
  EXPECT_EQ(list->refreshes, 1);
  // The header is ended before the footer starts, so that the two loads run one after the other.
  list->header()->endRefreshing();
  list->footer()->beginRefreshing();
  advance(1);
  EXPECT_EQ(list->loads, 1);

  list->startRefreshTimer();
  list->startRefreshTimer();  // restarts, one timer
  // The count goes from 1 to 3, two ticks, with the extra 0.01 carrying the clock just past the
  // second. A first timer left running after the restart would add its own ticks and push the
  // count higher.
  advance(10.01);
  EXPECT_EQ(list->refreshes, 3);
  list->stopRefreshTimer();
  // Long enough for two more ticks, so an unchanged count means that the timer has really stopped.
  advance(10);
  EXPECT_EQ(list->refreshes, 3);
}

TEST_F(TableBasesTest, RefreshTextsComeFromTheTable) {
  auto header = plat::ui::RefreshComponent::create<CustomTextNormalHeader>({});
  auto back = plat::ui::RefreshComponent::create<CustomTextBackFooter>({});
  auto autoFooter = plat::ui::RefreshComponent::create<CustomTextAutoFooter>({});
  using plat::ui::RefreshState;
  struct Case {
    RefreshState state;
    const char* header;
    const char* footer;
  };
  // The key names do not follow the component names: the header takes its NoMoreData text from an
  // AutoFooter key, and the auto footer uses the BackFooter keys for all the states listed.
  // Changing one of those texts therefore changes both footers.
  for (const Case& c : {Case{RefreshState::Idle, "PQRefreshHeaderIdleText", "PQRefreshBackFooterIdleText"},
                        Case{RefreshState::Pulling, "PQRefreshHeaderPullingText", "PQRefreshBackFooterPullingText"},
                        Case{RefreshState::Refreshing, "PQRefreshHeaderRefreshingText",
                             "PQRefreshBackFooterRefreshingText"},
                        Case{RefreshState::NoMoreData, "PQRefreshAutoFooterNoMoreDataText",
                             "PQRefreshBackFooterNoMoreDataText"}}) {
    SCOPED_TRACE(c.header);
    // If a lookup returned the key itself, the title comparisons below could pass without any text
    // in the table.
    EXPECT_NE(demvo(c.header), c.header);
    EXPECT_NE(demvo(c.footer), c.footer);
    EXPECT_EQ(header->title(c.state), demvo(c.header));
    EXPECT_EQ(back->title(c.state), demvo(c.footer));
    EXPECT_EQ(autoFooter->title(c.state), demvo(c.footer));
  }
  EXPECT_EQ(header->loadingView()->style(), plat::ui::ActivityIndicatorViewStyle::Gray);
  EXPECT_EQ(back->loadingView()->style(), plat::ui::ActivityIndicatorViewStyle::Gray);
}

TEST_F(TableBasesTest, LastUpdateTextIsWordedByDay) {
  // The clock stands at 2026-03-14 10:00 in Asia/Shanghai.
  const plat::WallTime now = plat::Clock::current().wallNow();
  auto at = [](int64_t unix) { return plat::WallTime(std::chrono::seconds(unix)); };
  const int64_t start = apptest::kStartUnixSeconds;
  struct Case {
    std::optional<plat::WallTime> stored;
    const char* text;
  };
  // Two hours before 10:00 is 08:00 of the same day. 28 days back is 14 February of the same year,
  // so the year is left out; 400 days back is 7 February 2025, so it is shown. The space after
  // "Latest" is a no-break space, and an ordinary one would not match.
  const Case cases[] = {
      {std::nullopt, "Latest\u00a0Update: No data"},
      {at(start - 2 * 3600), "Latest\u00a0Update: Today 08:00"},
      {at(start - 28 * 86400), "Latest\u00a0Update: 02-14 10:00"},  // 14th of last month: not today
      {at(start - 400 * 86400), "Latest\u00a0Update: 2025-02-07 10:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(refreshtext::lastUpdatedText(c.stored, now), c.text);

  auto header = plat::ui::RefreshComponent::create<CustomTextNormalHeader>({});
  // The date is stored before the key is set, because setting the key is what fills the label from
  // the defaults.
  plat::UserDefaults::standardUserDefaults().setDate(at(start - 3600), "listTime");
  header->setLastUpdatedTimeKey("listTime");
  EXPECT_EQ(header->lastUpdatedTimeLabel()->text(), "Latest\u00a0Update: Today 09:00");
  header->setLastUpdatedTimeText([](std::optional<plat::WallTime>) { return std::string("custom"); });
  // Setting the same key again rebuilds the label, this time through the custom function, which
  // takes precedence over the built-in wording.
  header->setLastUpdatedTimeKey("listTime");
  EXPECT_EQ(header->lastUpdatedTimeLabel()->text(), "custom");
}

TEST_F(TableBasesTest, CellBases) {
  auto cell = std::make_shared<BaseTableViewCell>(plat::ui::TableViewCellStyle::Default, "c");
  // The width comes from the screen, as the cell is in no table yet.
  EXPECT_EQ(cell->frame().size.width, plat::ui::Screen::mainScreen().bounds().size.width);
  auto label = cell->createLableWithText("Hello", 15);
  EXPECT_EQ(label->textColor(), plat::ui::Color::fromBytes(90, 90, 90));
  EXPECT_EQ(label->font().pointSize(), 15);
  EXPECT_GT(label->frame().size.width, 0);

  // create() can return null, so its result has to be checked; the test builds the next cell
  // directly instead.
  EXPECT_FALSE(BaseCell::create()) << "no interface file, no cell";
  auto base = std::make_shared<BaseCell>();
  {
    // The block holds the only strong reference to the line. The cell neither owns it nor adds it
    // as a subview, so whoever sets a base line must keep it alive, for example by placing it in a
    // view.
    auto line = std::make_shared<plat::ui::View>();
    base->setBaseLine(line);
    EXPECT_EQ(base->baseLine(), line);
    EXPECT_EQ(line->superview(), nullptr);
  }
  EXPECT_FALSE(base->baseLine()) << "held weakly";
}

}  // namespace
