// The follow menu pages against the loopback application server: the menu
// (its id field, the follow without report, the two pages it opens), the
// follow and fans tables (pages of eight by the last relation's time, the
// end of the list, the pull-down that only stops, 88-point rows, the swipe
// unfollow of the follow table, the fans page's read), the recommended-user
// row and its record, the settings-style page base, and a table as drawn.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/account/UserModel.h"
#include "app/core/NotificationUtil.h"
#include "app/home/follow/FollowAllCell.h"
#include "app/home/follow/FollowCellModel.h"
#include "app/home/follow/FollowListCellModel.h"
#include "app/home/follow/FollowMenuViewController.h"
#include "app/home/follow/FollowMgr.h"
#include "app/home/follow/FollowPageViewController.h"
#include "app/home/follow/FollowTableViewCell.h"
#include "app/home/follow/UserBaseViewController.h"
#include "app/profile/MyViewController.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "tests/app/home/FindCardsTestSupport.h"

namespace followmenupagestest {

namespace ui = plat::ui;

// Runs the menu and its tables inside a navigation controller in the test window, with generated
// relations as the server's answers and nicknames placed in the user cache beforehand. Most tests
// show a page, wait until its table has the expected number of rows, then act on a row and check
// the request sent or the page now on top. The row, settings and drawing tests add small helpers:
// a delegate that counts, a page with its own table, and a gate that holds back an answer. Answers
// must be set before the action that asks for them.
constexpr const char* kFollowListApi = "relation/attention/attentionList";
constexpr const char* kFansListApi = "relation/attention/fansList";

class Recorder : public FollowListCellDelegate {
 public:
  void followListCellAddFollow() override { ++adds; }
  int adds = 0;
};

// A settings-style page with its own table.
class SettingsPage : public UserBaseViewController {
 public:
  // The base class runs first, then the table is added to the loaded view. The table takes this
  // page as data source and delegate, so dataList() should be filled before the view loads.
  void viewDidLoad() override {
    UserBaseViewController::viewDidLoad();
    table = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    // shared_from_this() needs a page already owned by a shared_ptr, which is why this happens
    // here and not in a constructor. The pointer is cast down to this class first, then to each of
    // the two table interfaces.
    auto me = std::static_pointer_cast<SettingsPage>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    view()->addSubview(table);
  }
  std::shared_ptr<ui::TableView> table;
};

// An answer the server holds until the test opens its gate; opened at the
// latest when the test ends, so that the server's thread is never left
// waiting.
class HeldAnswer {
 public:
  // A one-way latch: once open it stays open, so a request arriving later passes without waiting.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool isOpen = false;
    void open() {
      {
        // The flag changes under the lock, so a thread between its check and its sleep cannot miss
        // it. The lock is released before notifying, so the woken thread can take it at once.
        std::lock_guard<std::mutex> lock(mutex);
        isOpen = true;
      }
      opened.notify_all();
    }
    void wait() {
      std::unique_lock<std::mutex> lock(mutex);
      // The predicate covers a gate opened before the wait began as well as spurious wake-ups.
      opened.wait(lock, [this] { return isOpen; });
    }
  };
  // Opening twice does no harm, so a test that has already opened the gate needs no special case,
  // and one that stops at a failed ASSERT still frees the server's thread.
  ~HeldAnswer() { gate->open(); }
  // Shared because the server's handler keeps its own copy and may still be using it after this
  // object is gone.
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

class FollowMenuPagesTest : public findcardstest::FindCardsTest {
 protected:
  void SetUp() override {
    FindCardsTest::SetUp();
    // Answered for every test, since opening the fans page sends this request without being asked.
    answer("relation/attention/read", 0);
  }
  void TearDown() override {
    // The pages are let go before the base class takes down what they were running on.
    nav_.reset();
    FindCardsTest::TearDown();
  }
  // Puts the page under a navigation controller so that taps can push others, then runs the main
  // loop and a layout so that frames and views are ready for the caller.
  void show(const std::shared_ptr<ui::ViewController>& root) {
    nav_ = ui::NavigationController::withRootViewController(root);
    window_->setRootViewController(nav_);
    plat::MainLoop::main().runUntilIdle();
    window_->layoutIfNeeded();
  }
  // Relations from `from` on, each followed user cached with a nickname.
  static Json::Value relations(int count, int from = 0) {
    Json::Value page(Json::arrayValue);
    for (int i = from; i < from + count; ++i) {
      Json::Value r(Json::objectValue);
      r["uid"] = plat::text::format("%d", 7000 + i);
      r["target_uid"] = plat::text::format("%d", 8000 + i);
      // Times rise with i here, so the cursor after relations(8) is 1700000000007 only if the
      // table takes the last record's time and not the smallest.
      r["attention_time"] = plat::text::format("%lld", 1700000000000LL + i);
      page.append(r);
      // Both sides of the relation are cached, so the same helper serves the follow table (names
      // from 8000) and the fans table (names from 7000), and a row showing the wrong side is
      // noticed by its name.
      for (const std::string& uid : {r["uid"].asString(), r["target_uid"].asString()}) {
        auto user = std::make_shared<UserModel>();
        user->uid = uid;
        user->nickname = "Name " + uid;
        user->updateTime = static_cast<int64_t>(plat::Clock::current().unixSeconds());
        UserMgr::sharedInstance().userInfoDic()[uid] = user;
      }
    }
    return page;
  }
  void waitForRows(ui::TableView& table, int rows) {
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with whatever
    // rows there are.
    ASSERT_TRUE(runUntil([&] { return table.numberOfRowsInSection(0) == rows; }));
    settle();
  }
  // The buttons of a view tree, in order.
  static void buttons(ui::View& view, std::vector<ui::Button*>& found) {
    // Depth first, each button before the ones inside it, so the indexes follow the order in which
    // subviews were added. The raw pointers hold only while the view tree does.
    for (const auto& v : view.subviews()) {
      if (auto* b = dynamic_cast<ui::Button*>(v.get())) found.push_back(b);
      buttons(*v, found);
    }
  }

  std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(FollowMenuPagesTest, TheMenuFollowsTheTypedIdWithoutReportAndOpensBothPages) {
  auto menu = std::make_shared<FollowMenuViewController>();
  show(menu);
  ASSERT_TRUE(menu->uidTF());
  EXPECT_EQ(menu->uidTF()->text(), "1000");
  std::vector<ui::Button*> found;
  buttons(*menu->view(), found);
  // The later taps rely on this order: 0 follows the typed id, 1 opens the follow page, 2 the fans
  // page.
  ASSERT_EQ(found.size(), 3u);
  int changes = 0;
  NotificationUtil::registerNotification(this, [&](const plat::Notification&) { ++changes; },
                                         kAttentionChangeNotification);
  answer("relation/attention/add", 0);
  ASSERT_TRUE(finger_->tapView(*found[0]));
  ASSERT_TRUE(runUntil([&] { return countOf("relation/attention/add") == 1; }));
  // Gives a notification time to arrive; without this the zero below would prove nothing.
  settle();
  EXPECT_EQ(fieldOf(lastTo("relation/attention/add"), "target_uid"), "1000");
  EXPECT_EQ(changes, 0) << "a follow without blocks announces nothing";
  NotificationUtil::removeObserver(this);

  answer(kFollowListApi, 0, Json::Value(Json::arrayValue));
  answer(kFansListApi, 0, Json::Value(Json::arrayValue));
  ASSERT_TRUE(finger_->tapView(*found[1]));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MyFollowViewController>(nav_->topViewController()));
  nav_->popViewControllerAnimated(false);
  // The menu is laid out again after the pop, so that the finger lands on its button and not on
  // the page just left.
  window_->layoutIfNeeded();
  ASSERT_TRUE(finger_->tapView(*found[2]));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<FollowMeViewController>(nav_->topViewController()));
}

TEST_F(FollowMenuPagesTest, TheFollowTablePagesByEightAndAShortPageEndsIt) {
  answer(kFollowListApi, 0, relations(8));
  auto page = std::make_shared<MyFollowViewController>();
  show(page);
  // The reference is good only as long as `page` is, which is why the page is kept in a local.
  auto& table = *page->myFollowTableView();
  waitForRows(table, 8);
  const auto first = lastTo(kFollowListApi);
  EXPECT_EQ(fieldOf(first, "last_time"), "-1");
  EXPECT_EQ(fieldOf(first, "page_size"), "8");
  EXPECT_EQ(fieldOf(first, "target_uid"), hometest::kUid);
  EXPECT_EQ(table.lastTime(), "1700000000007");
  EXPECT_NE(table.footer()->state(), ui::RefreshState::NoMoreData);
  EXPECT_DOUBLE_EQ(table.frame().origin.y, 64);
  // The table fills what is left below its origin, less 49 at the bottom: a screen 667 high would
  // give 554.
  EXPECT_DOUBLE_EQ(table.frame().height(), ui::Screen::mainScreen().bounds().height() - 64 - 49);
  table.layoutIfNeeded();
  EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(2, 0)).height(), 88);
  auto row = std::dynamic_pointer_cast<FollowTableViewCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)));
  ASSERT_TRUE(row);
  // Row 2 is relation 2, whose two sides are 7002 and 8002; only the second is right here.
  EXPECT_EQ(row->labName()->text(), "Name 8002") << "the follow table shows the followed user";
  EXPECT_DOUBLE_EQ(row->lineHeight(), 0.5);

  // Pulling down only stops the header: no request, the rows stay.
  const size_t asked = countOf(kFollowListApi);
  table.beginRefreshing();
  settle();
  EXPECT_FALSE(table.header()->isRefreshing());
  EXPECT_EQ(countOf(kFollowListApi), asked);
  EXPECT_EQ(table.numberOfRowsInSection(0), 8);

  // Relations 8 to 10: three records after the first eight make 11 rows, and three being fewer
  // than the page size of 8 ends the list.
  answer(kFollowListApi, 0, relations(3, 8));
  table.loadData();
  waitForRows(table, 11);
  // The second request continues from the first page's last time, not from one in the page it
  // receives.
  EXPECT_EQ(fieldOf(lastTo(kFollowListApi), "last_time"), "1700000000007");
  EXPECT_EQ(table.footer()->state(), ui::RefreshState::NoMoreData);

  // A tap opens the followed user's page.
  table.userSelectRowAtIndexPath(ui::IndexPath::forRow(9, 0));
  auto user = std::dynamic_pointer_cast<MyViewController>(nav_->topViewController());
  ASSERT_TRUE(user);
  // Row 9 lies in the second page, so this also shows that rows and records stay in step after
  // appending.
  EXPECT_EQ(user->uid(), "8009");
}

TEST_F(FollowMenuPagesTest, AFailedPageEndsTheListAndKeepsTheRows) {
  server_.setAnswer(std::string("/liveapi/") + kFollowListApi, testnet::Answer::text(500, "down"));
  auto page = std::make_shared<MyFollowViewController>();
  show(page);
  auto& table = *page->myFollowTableView();
  // Any failure ends this table's list, and the cursor stays at "-1" as no record arrived. The end
  // state is also the sign the test waits for, since the row count is zero before and after.
  ASSERT_TRUE(runUntil([&] { return table.footer()->state() == ui::RefreshState::NoMoreData; }));
  EXPECT_EQ(table.numberOfRowsInSection(0), 0);
  EXPECT_EQ(table.lastTime(), "-1");
}

TEST_F(FollowMenuPagesTest, ASwipeUnfollowsTheRowsUserOnceTheServerAccepts) {
  answer(kFollowListApi, 0, relations(3));
  auto page = std::make_shared<MyFollowViewController>();
  show(page);
  auto& table = *page->myFollowTableView();
  waitForRows(table, 3);
  window_->layoutIfNeeded();
  auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
  ASSERT_TRUE(cell);
  // The finger works in window coordinates, so the cell's bounds are converted before the swipe is
  // aimed.
  const ui::Rect row = cell->convertRectToView(cell->bounds(), window_.get());
  // From 20 points inside the right edge to 20 inside the left, at mid height, so the touch begins
  // and ends within the same row.
  finger_->swipe({row.maxX() - 20, row.midY()}, {row.minX() + 20, row.midY()});
  ASSERT_TRUE(table.revealedActionsIndexPath());
  EXPECT_EQ(table.revealedActionsIndexPath()->row, 1);
  ASSERT_EQ(cell->actionButtons().size(), 1u);
  EXPECT_EQ(cell->actionButtons()[0]->titleForState(ui::kControlStateNormal), "取消关注");

  // Refused: the row stays.
  answer("relation/attention/cancel", 6);
  // The action buttons have just been added to the cell and need frames before a finger can hit
  // one.
  cell->layoutIfNeeded();
  ASSERT_TRUE(finger_->tapView(*cell->actionButtons()[0]));
  ASSERT_TRUE(runUntil([&] { return countOf("relation/attention/cancel") == 1; }));
  // The refusal must have been handled by now, otherwise three rows could simply mean that the
  // answer is still on its way.
  settle();
  EXPECT_EQ(table.numberOfRowsInSection(0), 3);

  answer("relation/attention/cancel", 0);
  // The actions are revealed by a call this time and the button is fired directly: the gesture was
  // covered above, and this part is about the accepted answer.
  ASSERT_TRUE(table.showEditActionsForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  cell->actionButtons()[0]->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
  ASSERT_TRUE(runUntil([&] { return table.numberOfRowsInSection(0) == 2; }));
  EXPECT_EQ(fieldOf(lastTo("relation/attention/cancel"), "target_uid"), "8001");
  EXPECT_EQ(table.lastUpdateAnimation(), ui::TableViewRowAnimation::Fade);
  // Rows 8000, 8001 and 8002 lose the middle one, so the record at index 1 is now 8002. This shows
  // that the record went along with the row.
  EXPECT_EQ(table.recordAt(1)->targetUid, "8002");
}

TEST_F(FollowMenuPagesTest, TheFansPageReadsItsFansShowsThemAndCannotBeSwiped) {
  answer(kFansListApi, 0, relations(2));
  auto page = std::make_shared<FollowMeViewController>();
  show(page);
  auto& table = *page->followMeTableView();
  waitForRows(table, 2);
  EXPECT_EQ(countOf("relation/attention/read"), 1u) << "opening the page marks every fan seen";
  EXPECT_EQ(page->view()->backgroundColor(), ui::Color::whiteColor());
  EXPECT_EQ(fieldOf(lastTo(kFansListApi), "page_size"), "8");
  EXPECT_EQ(table.footer()->state(), ui::RefreshState::NoMoreData);
  auto row = std::dynamic_pointer_cast<FollowTableViewCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(row && row->isFans());
  EXPECT_EQ(row->labName()->text(), "Name 7000");
  // Returns false and reveals nothing, since the fans table offers no row actions.
  EXPECT_FALSE(table.showEditActionsForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  table.userSelectRowAtIndexPath(ui::IndexPath::forRow(1, 0));
  auto user = std::dynamic_pointer_cast<MyViewController>(nav_->topViewController());
  ASSERT_TRUE(user);
  // Row 1 opens the follower, 7001; the record's other side, 8001, would be the wrong user.
  EXPECT_EQ(user->uid(), "7001");
}

TEST_F(FollowMenuPagesTest, TheRecommendedRowShowsTagsBadgeAndToggle) {
  struct Case {
    const char* label;
    const char* shown;
  };
  // Each tag becomes "#", the tag and a blank, the last one included. Empty pieces between commas
  // are dropped, so "a,,b" gives the same as "a,b" and ",," gives an empty string.
  for (const Case& c :
       std::vector<Case>{{"a,b", "#a #b "}, {"", ""}, {"a,,b", "#a #b "}, {",,", ""}, {"solo", "#solo "}}) {
    EXPECT_EQ(FollowAllCell::tagsText(c.label), c.shown) << c.label;
  }
  // The numeric uid has to come out as text, and the unknown key "other" is passed over.
  auto model = FollowListCellModel::initWithDic(
      parse(R"({"uid": 42, "nickname": "Ann", "label": "a,b", "avatar": "x/y.png", "vip_status": 1, "other": 3})"));
  EXPECT_EQ(model->uid, "42");
  EXPECT_EQ(model->tagsLabel, "a,b");
  EXPECT_FALSE(model->isFollow);
  // A null and a missing key both leave the field's empty value, so a record can be shown without
  // checks.
  auto empty = FollowListCellModel::initWithDic(parse(R"({"nickname": null})"));
  EXPECT_EQ(empty->nickname, "");
  EXPECT_EQ(empty->vip_status, 0);

  auto cell = FollowAllCell::init();
  ASSERT_TRUE(cell);
  auto recorder = std::make_shared<Recorder>();
  cell->setDelegate(recorder);
  cell->setCellModel(model);
  EXPECT_EQ(cell->nicknameLabel()->text(), "Ann");
  EXPECT_EQ(cell->descriptionLabel()->text(), "#a #b ");
  EXPECT_FALSE(cell->authImageView()->isHidden());
  EXPECT_DOUBLE_EQ(cell->bottomLineHeight(), 0.5);
  EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
  EXPECT_EQ(cell->followBtn()->imageForState(ui::kControlStateNormal)->name(), "follow2");
  // The tap writes to the record as well as the button, and tells the delegate once.
  cell->followBtn()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
  EXPECT_TRUE(model->isFollow);
  EXPECT_TRUE(cell->followBtn()->isSelected());
  EXPECT_EQ(recorder->adds, 1);
  // Cells are reused, so a record without badge or tags must clear what the one before it left.
  cell->setCellModel(empty);
  EXPECT_TRUE(cell->authImageView()->isHidden());
  EXPECT_EQ(cell->descriptionLabel()->text(), "");
  cell->setCellModel(model);
  // The followed state comes back from the record when the cell is bound again: the image is now
  // "follow", where it was "follow2" before the tap.
  EXPECT_EQ(cell->followBtn()->imageForState(ui::kControlStateNormal)->name(), "follow");
}

TEST_F(FollowMenuPagesTest, TheSettingsPageMakesFirstRowsTallAndOpensTheMenu) {
  auto page = std::make_shared<SettingsPage>();
  auto first = std::make_shared<HLSettingGroup>();
  first->setHeader("Mine");
  // The item holds a function that makes the page, so nothing is built until its row is chosen.
  first->items()->push_back(HLSettingArrowItem::itemWithIcon("", "Following", [] {
    return std::make_shared<FollowMenuViewController>();
  }));
  first->items()->push_back(HLSettingArrowItem::itemWithIcon("", "Fans", [] {
    return std::make_shared<FollowMenuViewController>();
  }));
  auto second = std::make_shared<HLSettingGroup>();
  int options = 0;
  auto option = HLSettingItem::itemWithIcon("", "Option");
  option->setOption([&] { ++options; });
  second->items()->push_back(option);
  // Filled before show(), because the table asks for its sections and rows as soon as the view
  // loads.
  page->dataList() = {first, second};
  show(page);
  auto& table = *page->table;
  table.layoutIfNeeded();
  EXPECT_EQ(table.numberOfSections(), 2);
  // The tall height belongs to row 0 of each section, not just of the table: rows (0,0) and (0,1)
  // are 130, while row 1 of the first section is 44.
  EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 130);
  EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height(), 44);
  EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(0, 1)).height(), 130);
  EXPECT_EQ(page->tableViewTitleForHeaderInSection(table, 0), "Mine");
  table.userSelectRowAtIndexPath(ui::IndexPath::forRow(0, 1));
  EXPECT_EQ(options, 1);
  table.userSelectRowAtIndexPath(ui::IndexPath::forRow(1, 0));
  auto menu = std::dynamic_pointer_cast<FollowMenuViewController>(nav_->topViewController());
  ASSERT_TRUE(menu);
  // Both items open the same class of page, so the title tells which row was taken.
  EXPECT_EQ(menu->title(), "Fans");
  auto empty = std::make_shared<SettingsPage>();
  // Asking for the view makes it load, and only then does the table exist to be passed on the next
  // line.
  empty->view();
  EXPECT_EQ(empty->numberOfSectionsInTableView(*empty->table), 0);
}

TEST_F(FollowMenuPagesTest, AFollowTableFromTheServerIsDrawn) {
  // The list is answered only once the empty table was pictured, however
  // long showing the page takes.
  HeldAnswer held;
  // Built here on the test's thread and copied into the handler, so the server's thread touches no
  // locals of this function.
  const testnet::Answer rows = testnet::Answer::envelope(0, "", relations(3));
  server_.setHandler("/liveapi/" + std::string(kFollowListApi),
                     [gate = held.gate, rows](const testnet::RecordedRequest&) {
                       // Blocks only the thread that serves this request; the main loop goes on
                       // and can show and draw the empty table.
                       gate->wait();
                       return rows;
                     });
  auto page = std::make_shared<MyFollowViewController>();
  show(page);
  auto& table = *page->myFollowTableView();
  // Certain rather than lucky: the rows cannot arrive while the gate is shut, so the first picture
  // is always of an empty table.
  ASSERT_EQ(table.numberOfRowsInSection(0), 0);
  const auto before = ui::snapshotImage(*window_);
  held.gate->open();
  waitForRows(table, 3);
  window_->layoutIfNeeded();
  auto picture = ui::snapshotImage(*window_);
  ASSERT_TRUE(picture && before);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(ui::writeSnapshot(*window_, std::string(dir) + "/follow-table.png"));
  }
  // The first row's name is drawn where the empty table showed nothing.
  auto row = std::dynamic_pointer_cast<FollowTableViewCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(row);
  const ui::Rect name = row->labName()->convertRectToView(row->labName()->bounds(), window_.get());
  // Frames are in points and pixelAt() takes pixels: at a scale of 2, x = 100 is read at pixel
  // 200.
  const double scale = picture->scale();
  int changed = 0;
  // Reads 40 points, two apart, along the middle of the label. The letters cover only some of
  // them, so more than three changed pixels are enough to show that the name was drawn.
  for (double x = name.minX(); x < name.minX() + 80; x += 2) {
    const int px = static_cast<int>(x * scale);
    const int py = static_cast<int>(name.midY() * scale);
    if (picture->pixelAt(px, py) != before->pixelAt(px, py)) ++changed;
  }
  EXPECT_GT(changed, 3);
}

}  // namespace followmenupagestest
