// The online teachers grid and its request against the loopback
// application server: pages of 30 by the count shown, the end of the
// paging at a short page, a pull-down that starts again, the error page
// over an empty grid, the grid's metrics, the cells' marks and the tap.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/chat/BQFindUserModel.h"
#include "app/home/find/BQOnLineTeacherCell.h"
#include "app/home/find/BQOnLineTeacherViewController.h"
#include "app/home/find/FindTexts.h"
#include "app/ui/RefreshCustomText.h"
#include "app/viewcontroller/live/AVpair/OneToOneMgr.h"
#include "platform/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/app/home/ListScreenTestSupport.h"

namespace onlineteacherstest {

namespace ui = plat::ui;

// Drives the grid screen and the manager's loading call against a local server, checking the
// request as sent and the screen as it then stands. holdTeachers installs the answer, open pushes
// the screen, and waitForPages runs until that many requests have been counted, so a test uses
// them in that order. The count runs on through a whole test, which is why later waits name 2, 3
// or 4 and not 1 again. Two tests call OneToOneMgr directly, and one fills a lone cell with
// models.
constexpr const char* kApi = "v3/discovery/loadAllOnlineTeacher";

// The index decides uid, name and avatar, so a uid tells the teacher's place on the server. No
// is_hot or is_best key is set; a test that needs them adds them.
Json::Value teacherRecord(int i) {
  Json::Value t(Json::objectValue);
  t["uid"] = std::to_string(3000 + i);
  t["nickname"] = "Online " + std::to_string(i);
  t["avatar"] = "o" + std::to_string(i) + ".png";
  t["vip_status"] = 1;
  return t;
}

class OnlineTeachersTest : public hometest::ListScreenTest {
 protected:
  // The server holds `count` online teachers and pages them by the
  // request's "current_count" and "page_size"; `code` other than 0 refuses.
  void holdTeachers(int count, int code = 0) {
    // The lambda copies both numbers because it runs for later requests, when holdTeachers has
    // returned. A test calls holdTeachers again to change what the server holds between two loads.
    server_.setHandler("/liveapi/" + std::string(kApi), [count, code](const testnet::RecordedRequest& r) {
      if (code != 0) return testnet::Answer::envelope(code, "no teachers now", Json::Value());
      const int from = static_cast<int>(plat::text::longLongValue(r.field("current_count").value_or("")));
      const int size = static_cast<int>(plat::text::longLongValue(r.field("page_size").value_or("")));
      Json::Value page(Json::arrayValue);
      // With 65 teachers, a cursor of 60 and a size of 30, i runs from 60 to 64 and the page holds
      // 5. A cursor at or past the count gives an empty array, not a refusal.
      for (int i = from; i < count && i < from + size; ++i) page.append(teacherRecord(i));
      return testnet::Answer::envelope(0, "", page);
    });
  }
  std::shared_ptr<BQOnLineTeacherViewController> open(const std::string& label = "11") {
    grid_ = std::make_shared<BQOnLineTeacherViewController>();
    // The label is set before the push, so that the first request can already carry it.
    grid_->setLabel_id(label);
    pushed(grid_);
    return grid_;
  }
  void waitForPages(size_t n) {
    // The comparison is for equality, so a surplus request can fail the wait too. The count tells
    // only that the request arrived; settle lets its answer reach the grid. A failed ASSERT
    // returns from this helper alone, and the calling test runs on.
    ASSERT_TRUE(runUntil([&] { return countOf(kApi) == n; }));
    settle();
  }
  // Gives the cursors as text in the order recorded, so that a test can compare the whole run of
  // pages at once.
  std::vector<std::string> cursorsSent() const {
    std::vector<std::string> out;
    for (const auto& r : requestsTo("/liveapi/" + std::string(kApi))) out.push_back(fieldOf(r, "current_count"));
    return out;
  }
  void TearDown() override {
    // The screen is let go first, while what the base fixture set up still stands.
    grid_.reset();
    ListScreenTest::TearDown();
  }
  std::shared_ptr<BQOnLineTeacherViewController> grid_;
};

TEST_F(OnlineTeachersTest, SixtyFiveTeachersComeInPagesOfThirtyWithoutRepeats) {
  holdTeachers(65);
  open("31");
  waitForPages(1);
  EXPECT_EQ(grid_->sourceData().size(), 30u);
  // 30 rows fill the page size exactly, so more may follow and loading stays allowed.
  EXPECT_TRUE(grid_->isloadData());
  const auto first = lastTo(kApi);
  EXPECT_EQ(fieldOf(first, "page_size"), "30");
  EXPECT_EQ(fieldOf(first, "label_id"), "31");
  EXPECT_EQ(fieldOf(first, "login_uid"), hometest::kUid);
  EXPECT_FALSE(grid_->header()->isRefreshing());
  // Starts the load a pull-up would start. The cursor sent is the number of teachers already
  // shown: 30 here, 60 at the next pull.
  grid_->footer()->beginRefreshing();
  waitForPages(2);
  EXPECT_EQ(grid_->sourceData().size(), 60u);
  grid_->footer()->beginRefreshing();
  waitForPages(3);
  EXPECT_EQ(cursorsSent(), (std::vector<std::string>{"0", "30", "60"}));
  ASSERT_EQ(grid_->sourceData().size(), 65u);
  // A set drops repeats, so 65 rows with 65 different uids show that no teacher came twice where
  // two pages meet.
  std::set<std::string> uids;
  for (const auto& t : grid_->sourceData()) uids.insert(t->uid);
  EXPECT_EQ(uids.size(), 65u);
  EXPECT_EQ(grid_->sourceData()[64]->uid, "3064") << "in server order";
  // The third page brought 65 - 60 = 5 teachers, fewer than 30, and that ends the paging.
  EXPECT_EQ(grid_->footer()->state(), ui::RefreshState::NoMoreData);
  EXPECT_EQ(grid_->collectionView()->numberOfItemsInSection(0), 65);
  // The footer asks for nothing more.
  grid_->addData();
  // A request sent wrongly would need time to arrive; without this the count below could be read
  // too early.
  settle();
  EXPECT_EQ(countOf(kApi), 3u);

  // A pull-down starts again and replaces the grid.
  holdTeachers(4);
  grid_->header()->beginRefreshing();
  waitForPages(4);
  EXPECT_EQ(cursorsSent().back(), "0");
  // 4 and not 69: the answer takes the place of the 65 teachers shown before.
  EXPECT_EQ(grid_->sourceData().size(), 4u);
  EXPECT_EQ(grid_->collectionView()->numberOfItemsInSection(0), 4);
}

TEST_F(OnlineTeachersTest, TwentyNineTeachersEndThePagingAtOnce) {
  // One below the page size, the largest count with which the first page already ends the paging.
  holdTeachers(29);
  open();
  waitForPages(1);
  EXPECT_EQ(grid_->sourceData().size(), 29u);
  EXPECT_FALSE(grid_->isloadData());
  EXPECT_EQ(grid_->footer()->state(), ui::RefreshState::NoMoreData);
  EXPECT_EQ(grid_->allCount(), 29u);
}

TEST_F(OnlineTeachersTest, AFailureOverAnEmptyGridShowsTheErrorPageWhoseButtonStartsAgain) {
  holdTeachers(0, 5);
  open();
  waitForPages(1);
  ASSERT_TRUE(grid_->collectionView()->getNetErrorView());
  // The error page counts as shown while the grid is its superview. Later checks find the view
  // still there but without a superview, so it is detached and kept.
  EXPECT_EQ(grid_->collectionView()->getNetErrorView()->superview(), grid_->collectionView().get());
  EXPECT_FALSE(grid_->header()->isRefreshing());
  EXPECT_FALSE(grid_->isloadData()) << "nothing more is asked for";

  // 31 fills the first page and leaves one teacher over, so the footer can still ask for the page
  // that is refused further down.
  holdTeachers(31);
  grid_->collectionView()->refreshClick();
  waitForPages(2);
  EXPECT_EQ(grid_->sourceData().size(), 30u);
  EXPECT_FALSE(grid_->collectionView()->getNetErrorView()->superview()) << "the page is gone";

  // A failure over a grid that shows teachers keeps them.
  holdTeachers(0, 5);
  grid_->footer()->beginRefreshing();
  waitForPages(3);
  EXPECT_EQ(grid_->sourceData().size(), 30u);
  EXPECT_FALSE(grid_->collectionView()->getNetErrorView()->superview());
  EXPECT_FALSE(grid_->footer()->isRefreshing());
}

TEST_F(OnlineTeachersTest, ASignedOutUserGetsNoRequestAndAnEmptyGrid) {
  // Taking away the stored member info signs the user out. It comes before open, since pushing the
  // screen can start the first load.
  plat::UserDefaults::standardUserDefaults().removeObjectForKey(kLoginMemberInfoKey);
  holdTeachers(3);
  open();
  // There is no request to wait for, so the test gives a wrongly sent one time to arrive.
  settle();
  EXPECT_EQ(countOf(kApi), 0u);
  EXPECT_TRUE(grid_->sourceData().empty());
  EXPECT_FALSE(grid_->header()->isRefreshing());
}

TEST_F(OnlineTeachersTest, OnA375PointPhoneItemsAre102By157ThreeToARow) {
  // Three widths of 102.33 make 307; with 15 at either side, 38 of the 375 points remain for the
  // two gaps. The height is the width plus 55. The tolerance of 0.005 allows for the rounding to
  // two decimals.
  const ui::CollectionViewFlowLayout phone = BQOnLineTeacherViewController::layoutForWidth(375, false);
  EXPECT_NEAR(phone.itemSize.width, 102.33, 0.005);
  EXPECT_NEAR(phone.itemSize.height, 157.33, 0.005);
  EXPECT_EQ(phone.sectionInset, (ui::EdgeInsets{9, 15, 9, 15}));
  EXPECT_DOUBLE_EQ(phone.minimumLineSpacing, 0.1);
  const ui::CollectionViewFlowLayout pad = BQOnLineTeacherViewController::layoutForWidth(768, true);
  // Five to a row on the wide layout: 556 / 5 = 111.2 wide and, with 60 added, 171.2 high.
  EXPECT_NEAR(pad.itemSize.width, (768 - 112 - 100) / 5.0, 1e-9);
  EXPECT_NEAR(pad.itemSize.height, pad.itemSize.width + 60, 1e-9);

  // Four is the smallest number that fills a row of three and begins a second.
  holdTeachers(4);
  open();
  waitForPages(1);
  auto& grid = *grid_->collectionView();
  EXPECT_EQ(grid.frame().origin.y, grid_->viewTop());
  const ui::Rect a = grid.frameForItemAtIndexPath({0, 0});
  const ui::Rect c = grid.frameForItemAtIndexPath({0, 2});
  const ui::Rect d = grid.frameForItemAtIndexPath({0, 3});
  EXPECT_NEAR(a.size.width, 102.33, 0.005);
  EXPECT_EQ(a.origin.y, c.origin.y) << "three on the first row";
  EXPECT_GT(d.origin.y, a.origin.y) << "the fourth on the next";
  EXPECT_EQ(grid_->title(), LangUtil::langForKey("ontToOneOnlineTeacherTitle", kFindTextsTable));
}

TEST_F(OnlineTeachersTest, TheCellsMarksFollowTheTeachersFlags) {
  struct Case {
    bool hot;
    bool best;
    bool qualify;
    const char* mark;  // null: no mark
    bool crown;
  };
  // One cell serves all the cases below, so a mark left over from the case before would be
  // noticed.
  BQOnLineTeacherCell cell(ui::Rect(0, 0, 102, 157));
  const double w = 102;
  EXPECT_EQ(cell.headView()->frame(), ui::Rect(0, 15, w, w));
  const ui::Point centre = cell.headView()->center();
  // 0.7071 stands for the cosine of 45 degrees: the mark's centre lies up and left on a circle of
  // radius 51 about the avatar's centre, 36.06 away on both axes. The tolerance is so small that
  // the cell has to use the same rounded factor.
  EXPECT_NEAR(cell.iconView()->center().x, centre.x - w / 2 * 0.7071, 1e-9);
  EXPECT_NEAR(cell.iconView()->center().y, centre.y - w / 2 * 0.7071, 1e-9);
  EXPECT_NEAR(cell.vipImageView()->center().x, cell.iconView()->center().x - 5, 1e-9);
  // Hot goes before best when both are set. The crown needs the qualification and neither of the
  // two flags, so a teacher never shows it beside a mark.
  for (const Case& c : {Case{true, false, true, "find_hot", false}, Case{false, true, true, "find_senior", false},
                        Case{true, true, false, "find_hot", false}, Case{false, false, true, nullptr, true},
                        Case{false, false, false, nullptr, false}}) {
    SCOPED_TRACE(testing::Message() << c.hot << c.best << c.qualify);
    auto model = std::make_shared<BQFindUserModel>();
    model->is_hot = c.hot;
    model->is_best = c.best;
    model->had_superstudent_qualify = c.qualify;
    model->nickname = "Ann";
    cell.setModel(model);
    EXPECT_EQ(cell.iconView()->isHidden(), c.mark == nullptr);
    if (c.mark) {
      EXPECT_EQ(cell.iconView()->image()->name(), c.mark);
    }
    EXPECT_EQ(!cell.vipImageView()->isHidden(), c.crown);
  }
  // The name beside the VIP mark, the row centred under the avatar.
  auto vip = std::make_shared<BQFindUserModel>();
  vip->vip_status = 1;
  vip->nickname = "Grace";
  cell.setModel(vip);
  ASSERT_FALSE(cell.lvView()->isHidden());
  // Mark, gap of 5 and name form one row. The foot view ends where the name ends, so centring it
  // centres the row as a whole.
  EXPECT_EQ(cell.title()->frame().origin.x, cell.lvView()->frame().maxX() + 5);
  EXPECT_EQ(cell.footView()->frame().size.width, cell.title()->frame().maxX());
  EXPECT_NEAR(cell.footView()->frame().midX(), w / 2, 1e-9);
  EXPECT_EQ(cell.footView()->frame().origin.y, 15 + w + 12);
  // A long name is cut to the room beside the mark.
  vip->nickname = std::string(80, 'W');
  // The same model object is set again with a new name, so setModel has to lay the row out afresh
  // even for a model it was given before.
  cell.setModel(vip);
  // Mark, gap and cut name together take the full 102 points, which puts the row's left edge at 0.
  EXPECT_NEAR(cell.title()->frame().size.width, w - cell.lvView()->frame().width() - 5, 1e-9);
  EXPECT_NEAR(cell.footView()->frame().origin.x, 0, 1e-9);
}

TEST_F(OnlineTeachersTest, ATapOpensTheTeachersPage) {
  holdTeachers(3);
  open();
  waitForPages(1);
  // The second item is tapped, so a page that opened the first teacher regardless would fail the
  // uid check.
  auto cell = grid_->collectionView()->cellForItemAtIndexPath({0, 1});
  ASSERT_TRUE(cell);
  ASSERT_TRUE(finger_->tapView(*cell));
  pass();
  ASSERT_TRUE(userPageOnTop());
  EXPECT_EQ(userPageOnTop()->uid(), "3001");
}

TEST_F(OnlineTeachersTest, TheManagerHandsOnTheRecordsOrTheRefusalsMessage) {
  answer(kApi, 0, teacherRecord(1));
  // Starts with one null entry, so that turning empty proves the success callback ran. An empty
  // list would end the wait at once.
  OneToOneMgr::TeacherList got{nullptr};
  std::string failure;
  OneToOneMgr::sharedInstance().loadAllOnlineTeacherWithPagesize(
      7, "14", "3", [&](const OneToOneMgr::TeacherList& l) { got = l; }, [&](const std::string& m) { failure = m; });
  ASSERT_TRUE(runUntil([&] { return got.empty() || !failure.empty(); }));
  EXPECT_TRUE(got.empty()) << "content that is not an array: no teachers";
  EXPECT_EQ(fieldOf(lastTo(kApi), "page_size"), "7");
  EXPECT_EQ(fieldOf(lastTo(kApi), "current_count"), "14");

  Json::Value page(Json::arrayValue);
  Json::Value hot = teacherRecord(2);
  hot["is_hot"] = 1;
  // One flag comes as a number and the other as text; both forms have to read as true.
  hot["is_best"] = "1";
  page.append(hot);
  page.append(teacherRecord(3));
  answer(kApi, 0, page);
  got = {nullptr};
  OneToOneMgr::sharedInstance().loadAllOnlineTeacherWithPagesize(
      30, "0", "3", [&](const OneToOneMgr::TeacherList& l) { got = l; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(got[0]->uid, "3002");
  EXPECT_TRUE(got[0]->is_hot);
  EXPECT_TRUE(got[0]->is_best);
  EXPECT_EQ(got[0]->vip_status, 1);
  EXPECT_FALSE(got[1]->is_hot);

  holdTeachers(0, 9);
  OneToOneMgr::sharedInstance().loadAllOnlineTeacherWithPagesize(
      30, "0", "3", [&](const OneToOneMgr::TeacherList&) { FAIL() << "refused"; },
      [&](const std::string& m) { failure = m; });
  // The first call left failure empty, so only this refusal can end the wait.
  ASSERT_TRUE(runUntil([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, "no teachers now");
}

// The query's items that give `key`, as sent ("key=value").
std::vector<std::string> itemsOf(const std::string& query, const std::string& key) {
  std::vector<std::string> found;
  for (const std::string& item : plat::text::componentsSeparatedByString(query, "&")) {
    // rfind from position 0 tests for a prefix only. With the "=" added, "label_id" matches
    // "label_id=3" but not "parent_label_id=1".
    if (item == key || item.rfind(key + "=", 0) == 0) found.push_back(item);
  }
  return found;
}

TEST_F(OnlineTeachersTest, ARequestWithoutALabelSendsNoLabelKey) {
  holdTeachers(2);
  struct Case {
    const char* name;
    std::optional<std::string> label;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {"no label", std::nullopt, {}},
      {"an empty label", std::string(), {"label_id="}},
      {"label 3", std::string("3"), {"label_id=3"}},
  };
  for (const Case& c : cases) {
    // The callback refers to this local, so the wait below has to see the answer before the loop's
    // turn ends.
    bool done = false;
    OneToOneMgr::sharedInstance().loadAllOnlineTeacherWithPagesize(
        30, "0", c.label, [&](const OneToOneMgr::TeacherList&) { done = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return done; })) << c.name;
    // The raw query is read because a missing key and a key with an empty value have to be told
    // apart.
    const std::string query = lastTo(kApi).query;
    EXPECT_EQ(itemsOf(query, "label_id"), c.sent) << c.name << ": " << query;
    EXPECT_EQ(itemsOf(query, "page_size"), std::vector<std::string>{"page_size=30"}) << c.name;
  }
  // A grid whose opener named no label asks for every label.
  grid_ = std::make_shared<BQOnLineTeacherViewController>();
  pushed(grid_);
  // The three calls of the loop are counted too, so the grid's first page is the fourth request.
  waitForPages(4);
  EXPECT_TRUE(itemsOf(lastTo(kApi).query, "label_id").empty()) << lastTo(kApi).query;
  EXPECT_EQ(grid_->sourceData().size(), 2u);
}

}  // namespace onlineteacherstest
