// The live-course and friend searches: the shared layout and keyboard
// rules, the course search through the live manager against the loopback
// application server (one request per return, the answer replacing the
// rows, refusals and failures keeping them), the course row (price, state
// badge, the searched word in red) and its opening, the local filter of
// conversations by nickname and the chat it opens, and the local content's
// course search.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/BQChatModel.h"
#include "app/chat/BQChatViewController.h"
#include "app/home/search/BQLiveSearchCell.h"
#include "app/home/search/BQSearchFriendCell.h"
#include "app/home/search/BQSearchFriendViewController.h"
#include "app/home/search/BQSearchLiveViewController.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveUtil.h"
#include "app/ui/AVPlayerMp4ViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "tests/app/home/LocalContentTestSupport.h"
#include "tests/app/home/SearchTestSupport.h"

namespace livefriendsearchtest {

namespace ui = plat::ui;

constexpr const char* kCourseSearchApi = "multilive/course/search";

Json::Value course(const std::string& id, const std::string& title, double charge, int status) {
  Json::Value c(Json::objectValue);
  c["course_id"] = id;
  c["course_title"] = title;
  c["nickname"] = "Grace Abbot";
  c["course_duration"] = "45";
  c["course_picture"] = "c" + id + ".png";
  c["course_charge"] = charge;
  c["live_status"] = status;
  return c;
}

Json::Value courses(int count) {
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < count; ++i) list.append(course(std::to_string(300 + i), "Course " + std::to_string(i), 0, 0));
  return list;
}

// Which UTF-16 units of the label's text are drawn red.
std::vector<bool> redUnits(const ui::Label& label) {
  std::vector<bool> red;
  if (!label.attributedText()) return red;
  const auto& text = *label.attributedText();
  for (size_t i = 0; i < text.length(); ++i) {
    const auto colour = text.attributesAtIndex(i).foregroundColor;
    red.push_back(colour && *colour == ui::Color::redColor());
  }
  return red;
}

class LiveSearchTest : public searchtest::SearchTest {
 protected:
  void TearDown() override {
    LiveUtil::sharedInstance().resetForTesting();
    searchtest::SearchTest::TearDown();
  }
  std::shared_ptr<BQSearchLiveViewController> show() {
    auto screen = std::make_shared<BQSearchLiveViewController>();
    pushed(screen);
    return screen;
  }
  // Types the words and presses return; the answer of what the field sent.
  bool submit(BQSearchLiveViewController& screen, const std::string& words) {
    screen.searchText()->setText(words);
    return screen.textFieldShouldReturn(*screen.searchText());
  }
  std::shared_ptr<BQLiveSearchCell> cell(const Json::Value& dic, const std::string& key) {
    auto c = std::make_shared<BQLiveSearchCell>(ui::TableViewCellStyle::Default, "cell");
    c->setKey(key);
    c->setModel(LiveModel::formatWithDic(dic));
    return c;
  }
};

TEST(LiveCoursePrice, HundredthsOfACoinWithTwoDecimalsOrFree) {
  struct Case {
    double charge;
    const char* shown;
  };
  for (const Case& c : std::vector<Case>{{1250, "12.50学习币"}, {0, "免费"}, {5, "0.05学习币"}, {100000, "1000.00学习币"}}) {
    EXPECT_EQ(BQLiveSearchCell::priceText(c.charge), c.shown) << c.charge;
  }
}

TEST(LiveCourseRecord, FilledByNameFromTheCourseDictionary) {
  Json::Value dic = course("7", "Abab", 1250, 2);
  dic["course_charge"] = "1250";
  dic["course_duration"] = 30;
  dic["course_title"] = Json::nullValue;
  auto record = LiveModel::formatWithDic(dic);
  EXPECT_EQ(record->course_id, "7");
  EXPECT_EQ(record->course_title, "") << "null as the empty text";
  EXPECT_EQ(record->course_duration, "30");
  EXPECT_DOUBLE_EQ(record->course_charge, 1250);
  EXPECT_EQ(record->live_status, kLiveStatusPlayback);
  EXPECT_EQ(LiveModel::formatWithDic(Json::Value("no"))->course_id, "");
}

TEST_F(LiveSearchTest, TheSearchedWordIsRedAtItsFirstCaseSensitiveOccurrenceOnly) {
  auto c = cell(course("1", "Abab", 0, 0), "ab");
  EXPECT_EQ(c->title()->attributedText()->string(), "Abab");
  EXPECT_EQ(redUnits(*c->title()), (std::vector<bool>{false, false, true, true}));
  // "Grace Abbot" holds "ab" nowhere (only "Ab").
  EXPECT_EQ(redUnits(*c->detail()), std::vector<bool>(11, false));
  auto wide = cell(course("1", "口语课口语", 0, 0), "口语");
  EXPECT_EQ(redUnits(*wide->title()), (std::vector<bool>{true, true, false, false, false}));
  auto missing = cell(Json::Value(Json::objectValue), "ab");
  EXPECT_EQ(missing->title()->attributedText()->string(), "") << "a missing title is empty";
}

TEST_F(LiveSearchTest, TheRowShowsThePriceLengthAndState) {
  struct Case {
    int status;
    bool badge;
    const char* title;
  };
  auto c = cell(course("1", "T", 1250, 0), "x");
  for (const Case& s : std::vector<Case>{{0, false, nullptr}, {1, true, "直播中"}, {2, true, "回放"}, {3, true, "已取消"}}) {
    SCOPED_TRACE(s.status);
    c->setModel(LiveModel::formatWithDic(course("1", "T", 1250, s.status)));
    EXPECT_EQ(!c->stutasButton()->isHidden(), s.badge);
    EXPECT_EQ(c->stutasLabel()->isHidden(), s.badge) << "the not-started mark";
    if (s.title) {
      EXPECT_EQ(c->stutasButton()->titleForState(ui::kControlStateNormal), s.title);
      // In the picture's lower-right corner, 5 points in.
      const ui::Rect badge = c->stutasButton()->frame();
      EXPECT_DOUBLE_EQ(badge.maxX(), 132.8 - 5);
      EXPECT_DOUBLE_EQ(badge.maxY(), 83 - 5);
      EXPECT_GT(badge.size.height, 0);
    }
  }
  EXPECT_EQ(c->price()->text(), "12.50学习币");
  EXPECT_NEAR(c->price()->center().x, c->stutasLabel()->center().x, 1e-9) << "centred on the mark";
  EXPECT_EQ(c->duration()->text(), "45分钟");
  EXPECT_DOUBLE_EQ(c->stutasLabel()->frame().maxX(), 375 - 30);

  // An unknown state hides the mark and leaves the badge as it was.
  c->setModel(LiveModel::formatWithDic(course("1", "T", 0, 7)));
  EXPECT_TRUE(c->stutasLabel()->isHidden());
  EXPECT_EQ(c->stutasButton()->titleForState(ui::kControlStateNormal), "已取消");
  EXPECT_EQ(c->price()->text(), "免费");
  auto fresh = cell(course("1", "T", 0, 7), "x");
  EXPECT_FALSE(fresh->stutasButton()->isHidden());
  EXPECT_EQ(fresh->stutasButton()->titleForState(ui::kControlStateNormal), "直播中") << "a new cell's badge";
  ASSERT_TRUE(runUntil([&] { return pictureAskedFor("user/image/c1.png"); }));
}

TEST_F(LiveSearchTest, AnEmptyReturnSendsNothingAndEachSearchReplacesTheRows) {
  answer(kCourseSearchApi, 0, courses(3));
  auto screen = show();
  EXPECT_FALSE(submit(*screen, ""));
  settle();
  EXPECT_EQ(countOf(kCourseSearchApi), 0u);
  EXPECT_TRUE(screen->searchText()->isFirstResponder()) << "the field keeps the keyboard";

  EXPECT_TRUE(submit(*screen, "ab"));
  ASSERT_TRUE(runUntil([&] { return screen->data().size() == 3u; }));
  const auto sent = lastTo(kCourseSearchApi);
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(fieldOf(sent, "key"), "ab");
  EXPECT_EQ(fieldOf(sent, "login_uid"), hometest::kUid);
  EXPECT_EQ(fieldOf(sent, "login_token"), hometest::kToken);
  EXPECT_TRUE(screen->searchText()->isFirstResponder()) << "the keyboard stays up";
  auto row = std::dynamic_pointer_cast<BQLiveSearchCell>(screen->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->model()->course_id, "302");
  EXPECT_EQ(row->key(), "ab");
  EXPECT_DOUBLE_EQ(row->frame().size.height, 103);

  answer(kCourseSearchApi, 0, courses(2));
  EXPECT_TRUE(submit(*screen, "ab"));
  ASSERT_TRUE(runUntil([&] { return countOf(kCourseSearchApi) == 2 && screen->data().size() == 2u; }));
  settle();
  EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 2) << "replaced, not appended";
}

TEST_F(LiveSearchTest, ARefusalToastsItsMessageAndAFailureKeepsTheRows) {
  answer(kCourseSearchApi, 0, courses(2));
  auto screen = show();
  submit(*screen, "ab");
  ASSERT_TRUE(runUntil([&] { return screen->data().size() == 2u; }));
  server_.setAnswer("/liveapi/" + std::string(kCourseSearchApi), testnet::Answer::envelope(4, "try later", Json::Value()));
  submit(*screen, "cd");
  ASSERT_TRUE(runUntil([&] { return toastText() == "try later"; }));
  EXPECT_EQ(screen->data().size(), 2u);

  server_.setAnswer("/liveapi/" + std::string(kCourseSearchApi), testnet::Answer::text(502, "bad gateway"));
  std::optional<std::string> failure;
  bool succeeded = false;
  LiveMgr::sharedInstance().searchWithKey("ef", [&](const LiveMgr::Courses&) { succeeded = true; },
                                          [&](const std::string& error) { failure = error; });
  ASSERT_TRUE(runUntil([&] { return failure.has_value(); }));
  EXPECT_FALSE(succeeded);
  submit(*screen, "ef");
  ASSERT_TRUE(runUntil([&] { return countOf(kCourseSearchApi) == 4; }));
  settle();
  EXPECT_EQ(screen->data().size(), 2u);

  // Content that is no list is no course.
  answer(kCourseSearchApi, 0, Json::Value("none"));
  std::optional<size_t> found;
  LiveMgr::sharedInstance().searchWithKey("gh", [&](const LiveMgr::Courses& list) { found = list.size(); }, nullptr);
  ASSERT_TRUE(runUntil([&] { return found.has_value(); }));
  EXPECT_EQ(*found, 0u);
}

TEST_F(LiveSearchTest, ARowOpensItsCourseAndThePlayerPlaysFromTheRoot) {
  answer(kCourseSearchApi, 0, courses(3));
  auto screen = show();
  submit(*screen, "co");
  ASSERT_TRUE(runUntil([&] { return screen->data().size() == 3u; }));
  window_->layoutIfNeeded();
  drawn(*window_, "live-course-search");
  auto row = screen->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
  ASSERT_TRUE(row);
  ASSERT_TRUE(finger_->tapView(*row));
  pass();
  EXPECT_EQ(LiveUtil::sharedInstance().lastCourseId(), "301");
  EXPECT_FALSE(screen->searchText()->isFirstResponder()) << "the keyboard goes";
  EXPECT_FALSE(screen->table()->indexPathForSelectedRow()) << "deselected";

  screen->play("http://127.0.0.1/v.mp4");
  pass();
  auto player = std::dynamic_pointer_cast<AVPlayerMp4ViewController>(nav_->presentedViewController());
  ASSERT_TRUE(player);
  EXPECT_EQ(player->mediaURL(), "http://127.0.0.1/v.mp4");
  nav_->dismissViewControllerAnimated(false);
  pass();
}

TEST_F(LiveSearchTest, TheLayoutPutsTheFieldOverAGroupedTableAndCancelPops) {
  auto screen = show();
  EXPECT_TRUE(nav_->isNavigationBarHidden());
  EXPECT_EQ(screen->searchText()->frame(), (ui::Rect{{10, 25}, {305, 30}}));
  EXPECT_EQ(screen->searchText()->placeholder(), "搜索");
  EXPECT_EQ(screen->cancelButton()->frame(), (ui::Rect{{315, 25}, {60, 30}}));
  EXPECT_EQ(screen->cancelButton()->titleForState(ui::kControlStateNormal), "取消");
  EXPECT_EQ(screen->table()->style(), ui::TableViewStyle::Grouped);
  EXPECT_DOUBLE_EQ(screen->table()->frame().origin.y, screen->viewTop());
  EXPECT_EQ(screen->tableViewHeightForHeaderInSection(*screen->table(), 0), 10);
  EXPECT_EQ(screen->tableViewHeightForFooterInSection(*screen->table(), 0), 0.1);
  ASSERT_TRUE(finger_->tapView(*screen->cancelButton()));
  pass();
  EXPECT_EQ(nav_->topViewController(), root_);
}

TEST_F(LiveSearchTest, ATapOnARowSelectsItAndOneOnTheEmptyTableOnlyPutsTheKeyboardAway) {
  answer(kCourseSearchApi, 0, courses(1));
  auto screen = show();
  submit(*screen, "co");
  ASSERT_TRUE(runUntil([&] { return screen->data().size() == 1u; }));
  auto row = screen->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(row);
  ASSERT_TRUE(finger_->tapView(*row));
  pass();
  EXPECT_EQ(LiveUtil::sharedInstance().requestedCourses().size(), 1u) << "the row was selected";

  screen->searchText()->becomeFirstResponder();
  const ui::Rect table = screen->table()->frame();
  finger_->tap({table.midX(), table.maxY() - 20});
  pass();
  EXPECT_FALSE(screen->searchText()->isFirstResponder());
  EXPECT_EQ(LiveUtil::sharedInstance().requestedCourses().size(), 1u);

  // Scrolling puts it away as well.
  screen->searchText()->becomeFirstResponder();
  screen->scrollViewDidScroll(*screen->table());
  EXPECT_FALSE(screen->searchText()->isFirstResponder());
}

class LiveSearchLocalContentTest : public LiveSearchTest {
 protected:
  void SetUp() override {
    LiveSearchTest::SetUp();
    hometest::serveLocalContent(content_, server_);
  }
  testnet::LocalContent content_;
};

TEST_F(LiveSearchLocalContentTest, TheLocalServerFindsTheSeededLiveCourses) {
  auto screen = show();
  submit(*screen, "ielts");
  // Her course to come.
  ASSERT_TRUE(runUntil([&] { return screen->data().size() == 1u; }));
  std::shared_ptr<LiveModel> found;
  for (const auto& item : screen->data()) {
    auto course = std::dynamic_pointer_cast<LiveModel>(item);
    if (course && course->course_id == "300002") found = course;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(found->course_id, "300002");
  EXPECT_EQ(found->course_title, "IELTS speaking, part two");
  EXPECT_EQ(found->nickname, "Grace Miller");
  EXPECT_EQ(found->course_duration, "60");
  EXPECT_DOUBLE_EQ(found->course_charge, 1000);
  EXPECT_EQ(found->live_status, kLiveStatusNotStarted);
  submit(*screen, "phonics");
  ASSERT_TRUE(runUntil([&] { return countOf(kCourseSearchApi) == 2 && screen->data().empty(); }))
      << "a one-to-one lesson is no live course";
  EXPECT_EQ(lastTo(kCourseSearchApi).status, 200);
}

// ---- Friends ----

class FriendSearchTest : public searchtest::SearchTest {
 protected:
  void TearDown() override {
    nav_.reset();
    searchtest::SearchTest::TearDown();
  }
  // The screen on a navigation stack of its own, outside the window, so
  // that the chat it opens is not shown.
  std::shared_ptr<BQSearchFriendViewController> show() {
    auto screen = std::make_shared<BQSearchFriendViewController>();
    BQSearchFriendViewController::Conversations records;
    for (const char* name : {"Grace Miller", "grace lee", "Oliver", "Miller Grace"}) {
      auto record = std::make_shared<BQChatModel>();
      record->nickname = name;
      record->user = std::string("u-") + name;
      record->avatar = "a.png";
      records.push_back(record);
    }
    records.push_back(std::make_shared<BQChatModel>());  // no nickname
    screen->setImData(records);
    nav_ = ui::NavigationController::withRootViewController(std::make_shared<ui::ViewController>());
    nav_->pushViewController(screen, false);
    screen->view();
    return screen;
  }
  // Requests to the application server's API other than the device's
  // own reports.
  size_t featureRequests() const {
    size_t n = 0;
    for (const auto& r : server_.recordedRequests()) {
      if (plat::text::hasPrefix(r.path, "/liveapi/") && !plat::text::hasPrefix(r.path, "/liveapi/base/")) ++n;
    }
    return n;
  }
  static std::vector<std::string> names(BQSearchFriendViewController& screen) {
    std::vector<std::string> out;
    for (const auto& row : screen.data()) out.push_back(std::static_pointer_cast<BQChatModel>(row)->nickname);
    return out;
  }
  bool submit(BQSearchFriendViewController& screen, const std::string& words) {
    screen.searchText()->setText(words);
    return screen.textFieldShouldReturn(*screen.searchText());
  }
};

TEST_F(FriendSearchTest, NicknamesAreFilteredOnTheDeviceCaseSensitively) {
  auto screen = show();
  const size_t requests = featureRequests();
  EXPECT_FALSE(submit(*screen, ""));
  EXPECT_TRUE(screen->data().empty());
  EXPECT_TRUE(submit(*screen, "Grace"));
  EXPECT_EQ(names(*screen), (std::vector<std::string>{"Grace Miller", "Miller Grace"})) << "in order, case kept";
  EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 2);
  EXPECT_TRUE(submit(*screen, "Zed"));
  EXPECT_TRUE(screen->data().empty());
  EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 0);
  settle();
  EXPECT_EQ(featureRequests(), requests) << "nothing is sent";
}

TEST_F(FriendSearchTest, ARowShowsTheNameMarkedAndOpensTheChatWithThatUser) {
  auto screen = show();
  submit(*screen, "Mill");
  auto row = std::dynamic_pointer_cast<BQSearchFriendCell>(
      screen->tableViewCellForRowAtIndexPath(*screen->table(), ui::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->nameLabel()->attributedText()->string(), "Miller Grace");
  EXPECT_EQ(redUnits(*row->nameLabel()),
            (std::vector<bool>{true, true, true, true, false, false, false, false, false, false, false, false}));
  EXPECT_EQ(row->headView()->frame(), (ui::Rect{{10, 10}, {45, 45}}));
  EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->table(), ui::IndexPath::forRow(0, 0)), 65);
  ASSERT_TRUE(runUntil([&] { return pictureAskedFor("user/image/a.png"); }));

  screen->tableViewDidSelectRowAtIndexPath(*screen->table(), ui::IndexPath::forRow(1, 0));
  auto chat = std::dynamic_pointer_cast<BQChatViewController>(nav_->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->uid(), "u-Miller Grace");
}

TEST(SearchRowTouches, ARowsContentViewKeepsItsTapsAndAnythingElseDismisses) {
  auto screen = std::make_shared<BQSearchFriendViewController>();
  auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
  auto label = std::make_shared<ui::Label>();
  cell->contentView()->addSubview(label);
  ui::TapGestureRecognizer tap;
  auto touchOn = [](const std::shared_ptr<ui::View>& view) {
    auto touch = std::make_shared<ui::Touch>();
    touch->setView(view);
    return touch;
  };
  EXPECT_FALSE(screen->gestureRecognizerShouldReceiveTouch(tap, *touchOn(cell->contentView())));
  EXPECT_TRUE(screen->gestureRecognizerShouldReceiveTouch(tap, *touchOn(label)));
  EXPECT_TRUE(screen->gestureRecognizerShouldReceiveTouch(tap, *touchOn(cell)));
}

}  // namespace livefriendsearchtest
