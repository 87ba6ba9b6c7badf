// The learning notes list against scripted answers: what its page requests
// carry and how a full page allows another, a next page overtaken by a new
// first page, the count after a deletion,
// the empty view after the last entry went, "reloadListView", the
// network-error page, answers that change nothing, the rows' sizes and
// kind lines as a table, the tap that opens the record's notes and the
// swipe that deletes them.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/feed/LearningNoteViewController.h"
#include "app/feed/MyNoteCell.h"
#include "app/feed/NoteContent.h"
#include "app/feed/NoteDetailViewController.h"
#include "app/feed/NoteModel.h"
#include "app/ui/BaseTableView.h"
#include "app/ui/NoDataView.h"
#include "app/ui/RefreshCustomText.h"
#include "app/ui/ReportUtil.h"
#include "platform/BuildSettings.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace learningnotetest {

namespace ui = plat::ui;

// Base of the entries' creation times, in milliseconds. entry() adds one second per record number,
// so record 7 gets 1799049607000. Each record thus has its own time, and the tests can work out
// the expected time text from the record number alone.
constexpr int64_t kFirstTime = 1799049600000;

// Looks the expected wording up in the same table as the screen, so the tests don't depend on one
// language. A missing key could make both sides equal, which is why some tests also check that the
// shown text differs from the key itself.
std::string texts(const char* key) { return LangUtil::langForKey(key, kFeedTextsTable); }

// An entry's "content" is itself JSON written into a string, so the inner object has to be
// serialised before it goes into the entry.
std::string compact(const Json::Value& value) { return plat::json::write(value, plat::json::Style::kCompact); }

// A list entry as the server sends it: the record's newest note and the
// related user.
Json::Value entry(int record, int kind, int contentType, const Json::Value& content, int userType = 2,
                  int vipStatus = 1, const std::string& groupName = "") {
  Json::Value e(Json::objectValue);
  // "id" and "record_id" differ on purpose: record 6 has id "900006" and record_id "6". A deletion
  // or a tap that used the wrong field would therefore fail the checks.
  e["id"] = std::to_string(900000 + record);
  e["record_id"] = std::to_string(record);
  e["record_type"] = kind;
  e["content_type"] = contentType;
  e["content"] = compact(content);
  e["create_time"] = std::to_string(kFirstTime + record * 1000);
  e["avatar"] = "local/avatar/200001.jpg";
  e["nickname"] = "Teacher " + std::to_string(record);
  e["group_name"] = groupName;
  e["user_type"] = userType;
  e["vip_status"] = vipStatus;
  return e;
}

Json::Value textEntry(int record, int kind = kNoteRecordLesson, const std::string& text = "a kept sentence") {
  Json::Value content(Json::objectValue);
  content["text"] = text;
  content["title"] = "Speaking for beginners";
  return entry(record, kind, kSavedNoteText, content);
}

// The size travels under the keys "weith" and "heigh", spelled exactly so; the picture heights
// expected in RowsAreSizedByTheirKindAndPreview depend on them. A width and height of 0 stand for
// a picture without a known size.
Json::Value pictureEntry(int record, int kind, double width, double height) {
  Json::Value content(Json::objectValue);
  content["imageurl"] = "2027/01/02/" + std::to_string(record) + ".jpg";
  content["weith"] = width;
  content["heigh"] = height;
  content["title"] = "Speaking for beginners";
  return entry(record, kind, kSavedNotePicture, content);
}

// `count` text entries for records from `first`.
Json::Value page(int count, int first = 1) {
  // Starts as an array, so a count of 0 gives an empty list and not null. The order is ascending:
  // page(7, 21) holds the records 21 to 27.
  Json::Value entries(Json::arrayValue);
  for (int i = 0; i < count; ++i) entries.append(textEntry(first + i));
  return entries;
}

// Fixture for one list screen at a time. A test scripts an answer first, then triggers the load,
// then waits with waitForPage(), because a request takes whatever answer is set when it reaches
// the server.
class LearningNoteTest : public feedtest::FeedScreenTest {
 protected:
  void TearDown() override {
    // Dropped here because a member would otherwise live until the fixture's destructor, which
    // runs after the base class has taken its surroundings down.
    screen_.reset();
    FeedScreenTest::TearDown();
  }
  // A new list of the signed-in user pushed with its first page answered.
  void open(const Json::Value& firstPage) {
    answer(LearningNoteViewController::kListApi, 0, firstPage);
    screen_ = std::make_shared<LearningNoteViewController>();
    screen_->setTag_id(feedtest::kUid);
    pushed(screen_);
    waitForPage();
  }
  // Waits for the request that is current now. If the action before it has not started a new one,
  // the older finished request ends the wait at once and the checks see the old list. That is why
  // several tests first make sure that pageRequest() has changed.
  void waitForPage() {
    // An ASSERT in a helper leaves the helper and not the test, so after a timeout the checks that
    // follow still run and may fail as well.
    ASSERT_TRUE(runUntil([&] { return screen_->pageRequest() && screen_->pageRequest()->isFinished(); }));
    // A finished request does not yet mean a changed list: work that the answer queued on the main
    // loop has to run before rows() is read.
    plat::MainLoop::main().runUntilIdle();
  }
  BaseTableView& table() { return *screen_->tableview(); }
  // Asks the controller as the table's data source. Tests that also compare
  // table().numberOfRowsInSection(0) check that the table itself was reloaded after the entries
  // changed.
  int rows() { return screen_->tableViewNumberOfRowsInSection(table(), 0); }
  std::shared_ptr<MyNoteCell> cellAt(int row) {
    return std::dynamic_pointer_cast<MyNoteCell>(
        screen_->tableViewCellForRowAtIndexPath(table(), ui::IndexPath::forRow(row, 0)));
  }
  // Without a height the result is -1, which can't equal any expected row height.
  double heightAt(int row) {
    return screen_->tableViewHeightForRowAtIndexPath(table(), ui::IndexPath::forRow(row, 0)).value_or(-1);
  }
  std::string lastCount() { return fieldOf(lastTo(LearningNoteViewController::kListApi), "current_count"); }
  size_t pageRequests() { return countOf(LearningNoteViewController::kListApi); }
  // Collects all matches instead of stopping at the first, so that a second empty view laid over
  // the first would be noticed. It looks at direct subviews of the screen's view.
  std::vector<std::shared_ptr<NoDataView>> emptyViews() {
    std::vector<std::shared_ptr<NoDataView>> found;
    for (const auto& v : screen_->view()->subviews()) {
      if (auto empty = std::dynamic_pointer_cast<NoDataView>(v)) found.push_back(empty);
    }
    return found;
  }
  // The error view may exist without being on screen, so being attached to the table is what
  // counts as shown.
  bool errorPageShown() {
    auto page = table().getNetErrorView();
    return page && page->superview() == &table();
  }
  // Calls the row action's handler directly, as a tap on the revealed button would, without a
  // gesture. The deletion's answer must be scripted beforehand.
  void swipeDelete(int row) {
    auto actions = screen_->tableViewEditActionsForRowAtIndexPath(table(), ui::IndexPath::forRow(row, 0));
    ASSERT_EQ(actions.size(), 1u);
    ASSERT_TRUE(actions[0].handler);
    actions[0].handler(actions[0], ui::IndexPath::forRow(row, 0));
  }
  // Reads the held entries and not a cell, so it also works for rows that are not on screen.
  std::string recordAt(int row) {
    return ToolObject::getStringValueInDic(screen_->entries()[static_cast<Json::ArrayIndex>(row)], "record_id");
  }

  std::shared_ptr<LearningNoteViewController> screen_;
};

TEST_F(LearningNoteTest, PagesGoByTheNumberOfEntriesHeldAndOnlyAFullPageAllowsAnother) {
  // 20 entries equal the page_size of 20, so the page counts as full and finished() stays false.
  open(page(20));
  const auto first = lastTo(LearningNoteViewController::kListApi);
  EXPECT_EQ(first.method, "GET");
  EXPECT_EQ(fieldOf(first, "current_count"), "0");
  EXPECT_EQ(fieldOf(first, "page_size"), "20");
  EXPECT_EQ(fieldOf(first, "target_uid"), feedtest::kUid);
  EXPECT_EQ(fieldOf(first, "login_uid"), feedtest::kUid);
  EXPECT_EQ(rows(), 20);
  EXPECT_EQ(table().numberOfRowsInSection(0), 20);
  EXPECT_FALSE(screen_->finished());
  EXPECT_EQ(screen_->title(), texts("mynote"));
  EXPECT_NE(screen_->title(), "mynote");
  EXPECT_TRUE(emptyViews().empty());

  // A pull-up: the next page after the 20 held; fewer than 20 end the paging.
  answer(LearningNoteViewController::kListApi, 0, page(7, 21));
  screen_->refreshFooter()->beginRefreshing();
  waitForPage();
  EXPECT_EQ(lastCount(), "20");
  EXPECT_EQ(rows(), 27);
  EXPECT_EQ(recordAt(26), "27");
  EXPECT_TRUE(screen_->finished());
  EXPECT_FALSE(screen_->refreshFooter()->isRefreshing());

  // Another pull-up only ends the footer's refreshing.
  const size_t asked = pageRequests();
  screen_->refreshFooter()->beginRefreshing();
  EXPECT_FALSE(screen_->refreshFooter()->isRefreshing());
  settle();
  EXPECT_EQ(pageRequests(), asked);

  // A pull-down starts over.
  answer(LearningNoteViewController::kListApi, 0, page(3, 101));
  screen_->refreshHeader()->beginRefreshing();
  waitForPage();
  EXPECT_EQ(lastCount(), "0");
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(recordAt(0), "101");
  EXPECT_FALSE(screen_->refreshHeader()->isRefreshing());
}

// A next page still on its way when a pull-down starts over belongs to the
// old list: it is dropped, not added after the new first page.
TEST_F(LearningNoteTest, ANextPageAnsweredAfterANewerFirstPageIsDropped) {
  open(page(20));
  const std::string nextPage = compact(page(20, 21));
  const std::string firstPage = compact(page(3, 101));
  testnet::Route route;
  // The two requests are told apart by current_count: "0" is answered at once, anything else 300
  // ms later. So the older request surely finishes last, which is the order under test. The
  // strings are captured by value because the route stays on the server after the test body ends.
  route.handler = [nextPage, firstPage](const testnet::RecordedRequest& request) {
    const bool next = request.field("current_count").value_or("") != "0";
    auto parsed = plat::json::parse(next ? nextPage : firstPage);
    testnet::Answer answer = testnet::Answer::envelope(0, "", parsed.value_or(Json::Value()));
    if (next) answer.delay = std::chrono::milliseconds(300);
    return answer;
  };
  server_.setRoute(std::string("/liveapi/") + LearningNoteViewController::kListApi, route);
  screen_->loadtada(false);
  // Kept before the second call, which replaces pageRequest(); afterwards the older request could
  // no longer be reached.
  const auto older = screen_->pageRequest();
  screen_->loadtada(true);
  ASSERT_NE(older, screen_->pageRequest());
  // Both must have finished. Waiting for the newer one alone would check the list before the late
  // page had a chance to spoil it; if that page were added, there would be 3 + 20 = 23 rows.
  ASSERT_TRUE(runUntil([&] { return older->isFinished() && screen_->pageRequest()->isFinished(); }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(recordAt(0), "101");
  EXPECT_EQ(recordAt(2), "103");
  EXPECT_TRUE(screen_->finished()) << "the new first page was short";
}

// The count sent is an offset into the server's list. After one deletion, record 21 has moved from
// offset 20 to 19, so asking from 20 would skip it.
TEST_F(LearningNoteTest, AfterADeletionTheNextPageStartsAtTheNumberOfEntriesLeft) {
  struct Case {
    const char* what;
    double screenHeight;
    bool byItself;  // the table is shorter than the screen: the next page comes 0.5 s later
  };
  for (const Case& c : {Case{"a table taller than the screen: a pull-up", 568, false},
                        Case{"a table shorter than the screen: by itself", 6000, true}}) {
    SCOPED_TRACE(c.what);
    // Has to be in force before the window and the list are made. A text row is at least 64 + 25 =
    // 89 points high, so the 19 rows left take 1691 points or more, well over 568.
    plat::BuildSettings::shared().overrideForTesting("device.screenHeight", c.screenHeight);
    openWindow();
    open(page(20));
    answer(kFavoritesDeleteRecordApi, 0, Json::Value(Json::objectValue));
    // Set before the deletion, because in the second case the next page is requested without a
    // further step of the test.
    answer(LearningNoteViewController::kListApi, 0, page(4, 21));
    const auto before = screen_->pageRequest();
    swipeDelete(5);
    ASSERT_TRUE(runUntil([&] { return rows() == 19; }));
    const auto deletion = lastTo(kFavoritesDeleteRecordApi);
    EXPECT_EQ(deletion.method, "POST");
    EXPECT_EQ(fieldOf(deletion, "record_id"), "6");
    EXPECT_EQ(table().numberOfRowsInSection(0), 19);
    EXPECT_EQ(recordAt(5), "7");
    EXPECT_EQ(screen_->pageRequest(), before) << "not at once";
    // The two steps bracket the delay: at 0.45 s nothing may have happened yet, at 0.55 s the half
    // second is over. The work queue is drained before the main loop, so that work passed from the
    // one to the other still runs.
    clock_->advanceSeconds(0.45);
    plat::WorkQueue::global().drain();
    plat::MainLoop::main().runUntilIdle();
    EXPECT_EQ(screen_->pageRequest(), before) << "not before half a second";
    clock_->advanceSeconds(0.1);
    plat::WorkQueue::global().drain();
    plat::MainLoop::main().runUntilIdle();
    if (c.byItself) {
      ASSERT_TRUE(runUntil([&] { return screen_->pageRequest() != before; }));
    } else {
      settle();
      EXPECT_EQ(screen_->pageRequest(), before) << "the screen is full";
      screen_->refreshFooter()->beginRefreshing();
    }
    waitForPage();
    EXPECT_EQ(lastCount(), "19");
    // 19 entries left and 4 new ones.
    EXPECT_EQ(rows(), 23);
    nav_->popToRootViewControllerAnimated(false);
    pass();
  }
}

TEST_F(LearningNoteTest, DeletingTheLastEntryReloadsIntoTheEmptyView) {
  open(page(1, 7));
  answer(kFavoritesDeleteRecordApi, 0, Json::Value(Json::objectValue));
  // Scripted before the swipe, since the reload follows from the deletion by itself. An empty
  // array is a successful answer, unlike the failures that lead to the error page.
  answer(LearningNoteViewController::kListApi, 0, Json::Value(Json::arrayValue));
  const size_t asked = pageRequests();
  swipeDelete(0);
  ASSERT_TRUE(runUntil([&] { return pageRequests() == asked + 1; }));
  waitForPage();
  EXPECT_EQ(fieldOf(lastTo(kFavoritesDeleteRecordApi), "record_id"), "7");
  EXPECT_EQ(lastCount(), "0") << "from the first page";
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(screen_->finished());
  ASSERT_EQ(emptyViews().size(), 1u);
  auto empty = emptyViews()[0];
  EXPECT_EQ(empty, screen_->noDataView());
  EXPECT_EQ(empty->firstLabel()->text(), texts("nodata2"));
  EXPECT_EQ(empty->secondLabel()->text(), texts("nodata3"));
  EXPECT_NE(empty->firstLabel()->text(), "nodata2");
  EXPECT_FALSE(empty->secondLabel()->isHidden());
  // Empty again: still one.
  screen_->loadtada(true);
  waitForPage();
  EXPECT_EQ(emptyViews().size(), 1u);
}

TEST_F(LearningNoteTest, ADeletionThatFailsLeavesEditingAndKeepsTheEntry) {
  struct Case {
    const char* what;
    testnet::Answer answer;
  };
  // The first case is an answer that arrives but carries a code other than 0, the second an HTTP
  // failure. Both must end the same way.
  const Case cases[] = {
      {"another code", testnet::Answer::envelope(1, "not now", Json::Value())},
      {"no answer", testnet::Answer::text(500, "down")},
  };
  // Opened once for both cases: as a failed deletion keeps the three entries, the second case
  // starts from the same list.
  open(page(3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.setAnswer("/liveapi/" + std::string(kFavoritesDeleteRecordApi), c.answer);
    // Editing is switched on first; otherwise the wait for its end would be over at once and prove
    // nothing.
    table().setEditing(true, false);
    const size_t asked = countOf(kFavoritesDeleteRecordApi);
    swipeDelete(1);
    ASSERT_TRUE(runUntil([&] { return !table().isEditing(); }));
    EXPECT_EQ(countOf(kFavoritesDeleteRecordApi), asked + 1);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(recordAt(1), "2");
  }
}

TEST_F(LearningNoteTest, ReloadListViewLoadsTheFirstPageAgainUntilTheScreenIsGone) {
  open(page(20));
  answer(LearningNoteViewController::kListApi, 0, page(20, 21));
  // With 40 entries held, a reload that went on from the current position would send "40" and not
  // "0".
  screen_->loadtada(false);
  waitForPage();
  ASSERT_EQ(rows(), 40);

  answer(LearningNoteViewController::kListApi, 0, page(2, 301));
  const auto before = screen_->pageRequest();
  NotificationUtil::postNotification(kReloadListViewNotification);
  // The new request has to be there as soon as the post returns, with no turn of the main loop
  // between.
  ASSERT_NE(screen_->pageRequest(), before);
  waitForPage();
  EXPECT_EQ(lastCount(), "0");
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(recordAt(0), "301");
  EXPECT_TRUE(screen_->finished());

  // Freed, it hears nothing more.
  nav_->popToRootViewControllerAnimated(false);
  pass();
  // The navigation stack and the test each hold the screen, so it goes away after the pop and the
  // reset together. The expired weak pointer proves that nothing else, such as a registered
  // observer, keeps it alive.
  std::weak_ptr<LearningNoteViewController> gone = screen_;
  screen_.reset();
  ASSERT_TRUE(gone.expired());
  const size_t asked = pageRequests();
  NotificationUtil::postNotification(kReloadListViewNotification);
  settle();
  EXPECT_EQ(pageRequests(), asked);
}

TEST_F(LearningNoteTest, AFailedPageShowsTheErrorPageOnlyOverAnEmptyListAndAnotherCodeChangesNothing) {
  // Entries shown: a failure leaves them and ends the refreshing.
  open(page(20));
  server_.setAnswer("/liveapi/" + std::string(LearningNoteViewController::kListApi), testnet::Answer::text(500, "down"));
  screen_->refreshHeader()->beginRefreshing();
  waitForPage();
  EXPECT_EQ(rows(), 20);
  EXPECT_FALSE(errorPageShown());
  EXPECT_FALSE(screen_->refreshHeader()->isRefreshing());

  // Another code: neither the entries nor the refresh control change.
  answer(LearningNoteViewController::kListApi, 1, page(5, 21));
  screen_->refreshFooter()->beginRefreshing();
  waitForPage();
  EXPECT_EQ(rows(), 20);
  EXPECT_FALSE(screen_->finished());
  EXPECT_TRUE(screen_->refreshFooter()->isRefreshing());
  // This answer leaves the footer refreshing, so the test ends it before the screen is popped.
  screen_->refreshFooter()->endRefreshing();
  nav_->popToRootViewControllerAnimated(false);
  pass();

  // Nothing shown: the error page, whose button loads the first page.
  server_.setAnswer("/liveapi/" + std::string(LearningNoteViewController::kListApi), testnet::Answer::text(500, "down"));
  // Built by hand, because open() would script a successful answer over the failure.
  screen_ = std::make_shared<LearningNoteViewController>();
  screen_->setTag_id(feedtest::kUid);
  pushed(screen_);
  waitForPage();
  EXPECT_TRUE(errorPageShown());
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(emptyViews().empty()) << "no empty view for a failure";
  answer(LearningNoteViewController::kListApi, 0, page(2));
  const auto before = screen_->pageRequest();
  ASSERT_TRUE(table().btnRefresh());
  table().btnRefresh()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
  ASSERT_NE(screen_->pageRequest(), before);
  waitForPage();
  EXPECT_EQ(lastCount(), "0");
  EXPECT_EQ(rows(), 2);
  EXPECT_FALSE(errorPageShown());
}

// A picture is 375 - 60 - 60 = 255 points wide and scaled to that width: 3000 × 1000 gives 85,
// 1000 × 3000 gives 765. The box around it is cut at 170, so the second picture shows its top 170
// points. Without a size the picture is 255 × 255, cut likewise.
TEST_F(LearningNoteTest, RowsAreSizedByTheirKindAndPreview) {
  struct Case {
    const char* what;
    Json::Value entry;
    double box;      // the picture box's height; -1 for a text
    double picture;  // the thumbnail's height inside it
    bool live;
  };
  const Case cases[] = {
      {"a lesson's landscape picture", pictureEntry(1, kNoteRecordLesson, 3000, 1000), 85, 85, false},
      {"a picture without a size: a square", pictureEntry(2, kNoteRecordPerson, 0, 0), 170, 255, false},
      {"a tall picture shows its top", pictureEntry(3, kNoteRecordGroup, 1000, 3000), 170, 765, false},
      {"a live class's picture under its title", pictureEntry(4, kNoteRecordLive, 3000, 1000), 85, 85, true},
      {"a text", textEntry(5, kNoteRecordLesson, "one line"), -1, 0, false},
      {"a live class's text", textEntry(6, kNoteRecordLive, "one line"), -1, 0, true},
  };
  Json::Value entries(Json::arrayValue);
  for (const Case& c : cases) entries.append(c.entry);
  open(entries);
  const double width = 375;
  // The numbers below hold for a screen 375 points wide; on another width they would fail for no
  // fault of the cell.
  ASSERT_EQ(ui::Screen::mainScreen().bounds().width(), width);
  for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
    const Case& c = cases[row];
    SCOPED_TRACE(c.what);
    auto cell = cellAt(row);
    ASSERT_TRUE(cell);
    // Title and text heights depend on the font, so they are measured with the cell's own
    // functions. The test then checks how the parts add up.
    const double title = MyNoteCell::titleHeight("Speaking for beginners", width);
    ASSERT_GT(title, 0);
    // What lies above the panel: 64 points of user line, and for a live class also its title and
    // 12 points. 64 + title + 12 is the same as title + 76, so the cell's layout and the row
    // height are checked through two separate forms.
    const double head = c.live ? title + 76 : 64;
    const double panelTop = c.live ? 64 + title + 12 : 64;
    EXPECT_NEAR(cell->bgview()->frame().minY(), panelTop, 1e-9);
    EXPECT_EQ(cell->bgview()->frame().width(), width);
    EXPECT_EQ(cell->labeltitle()->text(), c.live ? "Speaking for beginners" : "");
    if (c.box >= 0) {
      EXPECT_FALSE(cell->picture()->isHidden());
      EXPECT_TRUE(cell->labeltext()->isHidden());
      EXPECT_TRUE(cell->picture()->clipsToBounds());
      EXPECT_EQ(cell->picture()->frame(), ui::Rect(60, 14, 255, c.box));
      EXPECT_EQ(cell->pictureview()->frame(), ui::Rect(0, 0, 255, c.picture));
      EXPECT_EQ(cell->picturebig()->frame(), ui::Rect(0, 0, 255, c.picture));
      EXPECT_NEAR(cell->bgview()->frame().height(), c.box + 26, 1e-9);
      EXPECT_NEAR(heightAt(row), head + 26 + c.box, 1e-9);
    } else {
      const double text = MyNoteCell::textHeight("one line", width);
      ASSERT_GT(text, 0);
      EXPECT_TRUE(cell->picture()->isHidden());
      EXPECT_EQ(cell->labeltext()->text(), "one line");
      EXPECT_EQ(cell->labeltext()->frame().origin, (ui::Point{60, 11}));
      EXPECT_NEAR(cell->labeltext()->frame().height(), text, 1e-9);
      EXPECT_NEAR(cell->bgview()->frame().height(), text + 25, 1e-9);
      EXPECT_NEAR(heightAt(row), head + text + 25, 1e-9);
    }
    // The row ends where its panel does, and the delete decoration with it.
    EXPECT_NEAR(cell->bgview()->frame().maxY(), heightAt(row), 1e-9);
    // Starts at x = width, just past the row's right edge, so it is out of sight until the row is
    // moved left.
    EXPECT_EQ(cell->deleteview()->frame(), ui::Rect(width, 0, 77, cell->bgview()->frame().maxY()));
    EXPECT_EQ(cell->deletebtn()->frame(), ui::Rect(0, 0, 77, cell->bgview()->frame().maxY()));
  }
  // The first case in numbers: a 255 × 85 box in a row 175 high.
  EXPECT_DOUBLE_EQ(heightAt(0), 175);
  EXPECT_EQ(cellAt(0)->picture()->frame().size, (ui::Size{255, 85}));
  EXPECT_EQ(cellAt(1)->picture()->frame().size, (ui::Size{255, 170}));
  EXPECT_EQ(cellAt(1)->picturebig()->frame().size, (ui::Size{255, 255}));
  // The picture's addresses: a stored name below the resource base, its
  // thumbnail with "-s".
  const std::string base = AppServerMgr::sharedInstance().getResUrl() + "user/image/2027/01/02/1";
  EXPECT_EQ(cellAt(0)->pictureAddress(), base + ".jpg");
  EXPECT_EQ(cellAt(0)->thumbnailAddress(), base + "-s.jpg");
  // A text row has no picture, and its address is empty instead of a bare base path.
  EXPECT_EQ(cellAt(4)->pictureAddress(), "");
}

TEST_F(LearningNoteTest, TheHeadOfARowNamesTheUserTheTimeAndTheRecordsKind) {
  struct Case {
    int kind;
    std::string kindLine;
    int userType;
    int vipStatus;
    bool badge;
  };
  // The badge needs both a user_type of 2 and a vip_status of 1; the second and third cases each
  // lack one of them. Kind 7 has no wording of its own and gets the group line.
  const Case cases[] = {
      {kNoteRecordLive, texts("ZBK"), 2, 1, true},
      {kNoteRecordLesson, texts("notetitle1v1"), 2, 0, false},
      {kNoteRecordPerson, texts("notetitleLT"), 1, 1, false},
      {kNoteRecordGroup, LangUtil::fill(texts("comefromgroup"), {"Evening group"}), 2, 1, true},
      {7, LangUtil::fill(texts("comefromgroup"), {"Evening group"}), 2, 1, true},
  };
  Json::Value entries(Json::arrayValue);
  for (size_t i = 0; i < std::size(cases); ++i) {
    Json::Value e = textEntry(static_cast<int>(i + 1), cases[i].kind);
    e["user_type"] = cases[i].userType;
    // Sent as a string here, while entry() writes a number; the row has to understand both.
    e["vip_status"] = std::to_string(cases[i].vipStatus);
    e["group_name"] = "Evening group";
    entries.append(e);
  }
  open(entries);
  // One wording written out in full, so that the filled-in group name is checked against something
  // other than the function that fills it.
  EXPECT_EQ(cases[3].kindLine, "From the group Evening group");
  for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
    const Case& c = cases[row];
    SCOPED_TRACE(c.kind);
    auto cell = cellAt(row);
    EXPECT_EQ(cell->labeltype()->text(), c.kindLine);
    EXPECT_EQ(cell->labeltype()->frame(), ui::Rect(60, 39, 375 - 60, 13));
    EXPECT_EQ(cell->iconVip()->isHidden(), !c.badge);
    EXPECT_EQ(cell->username()->text(), "Teacher " + std::to_string(row + 1));
    const std::string time = NoteContent::timeText(std::to_string(kFirstTime + (row + 1) * 1000));
    EXPECT_EQ(cell->labeltime()->text(), time);
    // The time ends 10 points from the right edge; the name 5 points before it.
    EXPECT_DOUBLE_EQ(cell->labeltime()->frame().maxX(), 375 - 10);
    EXPECT_DOUBLE_EQ(cell->labeltime()->frame().minY(), 17);
    EXPECT_GT(cell->labeltime()->frame().width(), 0);
    EXPECT_EQ(cell->username()->frame(),
              ui::Rect(60, 15, cell->labeltime()->frame().minX() - 5 - 60, 17));
  }
  auto cell = cellAt(0);
  EXPECT_EQ(cell->userimage()->frame(), ui::Rect(15, 15, 35, 35));
  // The avatar is 35 points square at (15, 15), so its centre is at 32.5 and its radius 17.5. The
  // badge is centred on that circle at 45 degrees to the lower right: 32.5 + 17.5 × 0.7071 is
  // about 44.87 on both axes.
  const double centre = 15 + 17.5 + 17.5 * 0.7071067811865475;
  EXPECT_NEAR(cell->iconVip()->center().x, centre, 1e-9);
  EXPECT_NEAR(cell->iconVip()->center().y, centre, 1e-9);
  EXPECT_EQ(cell->iconVip()->frame().size, (ui::Size{13.5, 13.5}));
}

TEST_F(LearningNoteTest, ATapOpensTheRecordsFavouritesAndEveryRowCanBeDeleted) {
  struct Case {
    int kind;
    int userType;
    int vipStatus;
    std::string title;
  };
  // The group's line is the one title handed on; for the other two kinds it stays empty although
  // the entry's content has a title and a group name is set.
  const Case cases[] = {
      {kNoteRecordLive, 2, 1, ""},
      {kNoteRecordPerson, 1, 0, ""},
      {kNoteRecordGroup, 2, 0, "From the group Evening group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Json::Value e = textEntry(41, c.kind);
    e["user_type"] = c.userType;
    e["vip_status"] = c.vipStatus;
    e["group_name"] = "Evening group";
    Json::Value entries(Json::arrayValue);
    entries.append(e);
    open(entries);
    EXPECT_TRUE(screen_->tableViewCanEditRowAtIndexPath(table(), ui::IndexPath::forRow(0, 0)));
    const auto actions = screen_->tableViewEditActionsForRowAtIndexPath(table(), ui::IndexPath::forRow(0, 0));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].title, "          ");
    EXPECT_EQ(actions[0].style, ui::TableViewRowActionStyle::Default);
    EXPECT_EQ(actions[0].backgroundColor, ui::Color::fromBytes(0xf2, 0xf2, 0xf2));

    // Ready before the tap, so that the page being opened finds an empty list if it asks.
    answer(NoteDetailViewController::kFavoritesListApi, 0, Json::Value(Json::arrayValue));
    screen_->tableViewDidSelectRowAtIndexPath(table(), ui::IndexPath::forRow(0, 0));
    pass();
    auto detail = std::dynamic_pointer_cast<NoteDetailViewController>(nav_->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->isCourseware());
    EXPECT_EQ(detail->strid(), "41");
    EXPECT_EQ(detail->record_type(), c.kind);
    EXPECT_EQ(detail->strusername(), "Teacher 41");
    EXPECT_EQ(detail->strimage(), "local/avatar/200001.jpg");
    // The opened page receives the finished time text and not the milliseconds, here made from
    // record 41's 1799049641000.
    EXPECT_EQ(detail->strtime(), NoteContent::timeText(std::to_string(kFirstTime + 41 * 1000)));
    EXPECT_EQ(detail->strtitle(), c.title);
    EXPECT_EQ(detail->isTeacher(), c.userType == 2);
    EXPECT_EQ(detail->isVip(), c.vipStatus == 1);
    // Back to the root, so that the next case can't take this note page for its own.
    nav_->popToRootViewControllerAnimated(false);
    pass();
  }
}

}  // namespace learningnotetest
