// The lesson clock on the manual clock (its text, its ticks and the
// student's reports), the notice list (scrolling, measured row heights,
// touches) and the topic panel (its menus, pointer, widths and closing).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/viewcontroller/live/AVpair/AVSystemMsgView.h"
#include "app/viewcontroller/live/AVpair/AVpairtheme.h"
#include "app/viewcontroller/live/AVpair/TimerView.h"
#include "platform/Json.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchInjector.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/viewcontroller/live/AVpair/LessonListsTestSupport.h"

namespace lessonpanelstest {

using plat::ui::IndexPath;

// ---- Clock ----

TEST(TimerViewTextTest, ClockTexts) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "00:00"},        {5, "00:05"},     {59, "00:59"},       {65, "01:05"},        {600, "10:00"},
      {3599, "59:59"},     {3600, "1:00:00"}, {3661, "1:01:01"},  {86399, "23:59:59"}, {86400, "1 0:0:0"},
      {90061, "1 1:1:1"},  {36000, "10:00:00"}, {172800 + 60, "2 0:1:0"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(TimerView::getCDstring(seconds), text) << seconds;
}

class CountingOwner : public timerviewdelegate {
 public:
  void recordReport() override { ++reports; }
  int reports = 0;
};

class SilentOwner : public timerviewdelegate {};

class TimerViewTest : public lessonliststest::LessonViewsTest {
 protected:
  std::shared_ptr<TimerView> clockView(bool teacher, std::shared_ptr<timerviewdelegate> owner) {
    auto view = std::make_shared<TimerView>();
    view->initwithframe(plat::ui::Rect(0, 20, 60, 30));
    view->isteacher = teacher;
    view->maxPoint = 600;
    view->delegate = owner;
    window_->addSubview(view);
    return view;
  }
};

TEST_F(TimerViewTest, AStudentsClockReportsAtTheStartAndEveryMinute) {
  auto owner = std::make_shared<CountingOwner>();
  auto view = clockView(false, owner);
  view->resettimer();
  EXPECT_EQ(view->labtime->text(), "00:00") << "the first tick shows the count before it grows";
  EXPECT_EQ(view->labcaption->text(), "Call time");
  EXPECT_EQ(owner->reports, 1);
  tick(58);  // 59 ticks in all
  EXPECT_EQ(owner->reports, 1);
  EXPECT_EQ(view->labtime->text(), "00:58");
  tick(1);  // the 60th
  EXPECT_EQ(owner->reports, 2);
  tick(60);
  EXPECT_EQ(owner->reports, 3);
  EXPECT_EQ(view->time, 120);
  EXPECT_EQ(view->maxPoint, 600 - 120);
  tick(6);
  EXPECT_EQ(view->labtime->text(), "02:05") << "after 126 ticks";
}

TEST_F(TimerViewTest, ATeachersClockAndASilentOwnerCountWithoutReports) {
  auto owner = std::make_shared<CountingOwner>();
  auto teacher = clockView(true, owner);
  auto silent = clockView(false, std::make_shared<SilentOwner>());
  teacher->resettimer();
  silent->resettimer();
  tick(130);
  EXPECT_EQ(owner->reports, 0);
  EXPECT_EQ(teacher->time, 131);
  EXPECT_EQ(teacher->maxPoint, 600) << "only a student's clock lowers the allowance";
  EXPECT_EQ(silent->time, 131);
}

TEST_F(TimerViewTest, AStoppedClockRunsItsScheduledTickOnceMore) {
  auto view = clockView(false, std::make_shared<SilentOwner>());
  view->resettimer();
  tick(3);
  view->stop();
  tick(5);
  EXPECT_EQ(view->time, 5);
  EXPECT_EQ(view->labtime->text(), "00:04");
  view->start();
  tick(5);
  EXPECT_EQ(view->time, 5) << "start alone schedules nothing";
}

// ---- Notices ----

class NoticeOwner : public AVSystemMsgViewDelegate {
 public:
  void itemClick(const std::shared_ptr<AVSystemMsg>& msg) override { touched.push_back(msg->key); }
  std::vector<std::string> touched;
};

class NoticeListTest : public lessonliststest::LessonViewsTest {
 protected:
  void SetUp() override {
    lessonliststest::LessonViewsTest::SetUp();
    list_ = std::make_shared<AVSystemMsgView>();
    list_->initWithFrame(plat::ui::Rect(10, 300, 200, 60));
    window_->addSubview(list_);
  }
  static std::shared_ptr<AVSystemMsg> notice(const std::string& text, const std::string& key,
                                             const std::string& height = "") {
    auto msg = std::make_shared<AVSystemMsg>();
    msg->content = plat::ui::AttributedString(text);
    msg->key = key;
    msg->row_height = height;
    return msg;
  }
  std::shared_ptr<AVSystemMsgView> list_;
};

TEST_F(NoticeListTest, TheFirstNoticeDoesNotScrollAndTheSecondScrollsToTheBottom) {
  auto table = list_->tableView();
  list_->addMsg(notice("The balance will last only two more minutes: please top up your account now, or the "
                       "lesson ends when it runs out",
                       "money"));
  ASSERT_GT(table->contentSize().height, table->frame().height()) << "one notice taller than the list";
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 0) << "one notice: no scroll";
  list_->addMsg(notice("Your partner turned the camera off and on again and again", "camera"));
  list_->addMsg(notice("A third notice", "third"));
  EXPECT_GT(table->contentSize().height, table->frame().height());
  EXPECT_DOUBLE_EQ(table->contentOffset().y, table->contentSize().height - table->frame().height());
  EXPECT_EQ(list_->getMsgArr().size(), 3u);
}

TEST_F(NoticeListTest, RowHeightsAreMeasuredOnceAndAZeroIsMeasuredAgain) {
  const std::string longText = "A notice long enough to take more than one line in a narrow list of notices";
  auto measured = notice(longText, "a");
  auto zero = notice(longText, "b", "0");
  auto negative = notice(longText, "c", "-4");
  auto given = notice(longText, "d", "12");
  for (const auto& n : {measured, zero, negative, given}) list_->addMsg(n);
  const int expected = static_cast<int>(AVSystemMsgCell::heightForContent(*measured, 200));
  ASSERT_GT(expected, 30) << "two lines at least";
  for (const auto& n : {measured, zero, negative}) EXPECT_EQ(n->row_height, std::to_string(expected)) << n->key;
  EXPECT_EQ(given->row_height, "12") << "a stored height is kept";
  auto table = list_->tableView();
  EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), expected + 1);
  EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(3, 0)).height(), 13);

  table->setContentOffset(plat::ui::Point{0, 0});
  table->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<AVSystemMsgCell>(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->tvContent->attributedText()->string(), longText);
  EXPECT_DOUBLE_EQ(cell->bgView->frame().height(), AVSystemMsgCell::heightForContent(*measured, 200));
  EXPECT_EQ(cell->bgView->backgroundColor(), plat::ui::Color::rgba(0, 0, 0, 0.5));
  EXPECT_EQ(cell->tvContent->textColor(), plat::ui::Color::whiteColor());
}

TEST_F(NoticeListTest, ATouchedNoticeGoesToAnOwnerThatTakesIt) {
  list_->addMsg(notice("Short", "money"));
  list_->tableView()->layoutIfNeeded();
  auto cell = list_->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
  ASSERT_TRUE(cell);
  plat::ui::TouchInjector finger(*window_);
  // An owner without itemClick: nothing happens.
  auto silent = std::make_shared<AVSystemMsgViewDelegate>();
  list_->delegate = silent;
  ASSERT_TRUE(finger.tapView(*cell));
  auto owner = std::make_shared<NoticeOwner>();
  list_->delegate = owner;
  ASSERT_TRUE(finger.tapView(*cell));
  EXPECT_EQ(owner->touched, (std::vector<std::string>{"money"}));
}

// ---- Topics ----

Json::Value topic(const std::string& name, const std::vector<std::string>& children, bool withChildKey = true) {
  Json::Value t(Json::objectValue);
  t["name"] = name;
  if (!withChildKey) return t;
  Json::Value list(Json::arrayValue);
  for (const auto& c : children) {
    Json::Value child(Json::objectValue);
    child["name"] = c;
    list.append(child);
  }
  t["childNode"] = list;
  return t;
}

class TopicPanelTest : public lessonliststest::LessonViewsTest {
 protected:
  void SetUp() override {
    lessonliststest::LessonViewsTest::SetUp();
    screen_ = std::make_shared<plat::ui::View>(plat::ui::Screen::mainScreen().bounds());
    window_->addSubview(screen_);
    panel_ = std::make_shared<AVpairtheme>();
    panel_->array = Json::Value(Json::arrayValue);
    panel_->array.append(topic("Travel", {"Airports", "Hotels"}));
    panel_->array.append(topic("Food", {"Breakfast", "Street food in big cities", "Tea"}));
    panel_->array.append(topic("Work", {"Jobs"}));
    panel_->array.append(topic("Quiet", {}, false));
    panel_->array.append(topic("Empty", {}));
    panel_->show(*screen_);
  }
  void choose(int row) {
    panel_->tableview1->layoutIfNeeded();
    auto cell = panel_->tableview1->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
    ASSERT_TRUE(cell) << row;
    plat::ui::TouchInjector finger(*window_);
    ASSERT_TRUE(finger.tapView(*cell));
  }
  std::shared_ptr<plat::ui::View> screen_;
  std::shared_ptr<AVpairtheme> panel_;
};

TEST_F(TopicPanelTest, TheMenusStandAtTheLowerRight) {
  EXPECT_DOUBLE_EQ(panel_->x, 360 - 64);
  EXPECT_DOUBLE_EQ(panel_->y, 640 - 115);
  const auto menu = panel_->view1->frame();
  EXPECT_DOUBLE_EQ(menu.origin.x + menu.width(), panel_->x);
  EXPECT_DOUBLE_EQ(menu.origin.y + menu.height(), panel_->y);
  EXPECT_DOUBLE_EQ(menu.height(), 30 * 5 + 10);
  EXPECT_EQ(panel_->imgarrow1->frame(), plat::ui::Rect(panel_->x, panel_->y - 38, 9, 18));
  EXPECT_TRUE(panel_->imgarrow1->image()) << "the pointer picture is among the resources";
  EXPECT_EQ(panel_->array2.size(), 2u) << "the first topic's sub-topics";
  EXPECT_FALSE(panel_->view2->isHidden());
  EXPECT_TRUE(panel_->imgarrow2->isHidden());
  EXPECT_DOUBLE_EQ(panel_->view2->frame().origin.x + panel_->view2->frame().width(), menu.origin.x - 15);
}

TEST_F(TopicPanelTest, ChoosingTheSecondOfFiveTopicsPutsThePointer119AboveTheAnchor) {
  choose(1);
  EXPECT_EQ(panel_->selectrow, 1);
  EXPECT_DOUBLE_EQ(panel_->imgarrow2->frame().origin.y, panel_->y - 119);
  EXPECT_FALSE(panel_->imgarrow2->isHidden());
  EXPECT_FALSE(panel_->view2->isHidden());
  EXPECT_EQ(panel_->tableview2->numberOfRowsInSection(0), 3);
  // The menu was moved up to meet the pointer: its top 20 above the pointer's.
  EXPECT_DOUBLE_EQ(panel_->view2->frame().origin.y, panel_->y - 119 - 20);
  auto selected = std::dynamic_pointer_cast<tagTableViewCell>(panel_->tableview1->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->lab->textColor(), plat::ui::Color::fromBytes(0xf2, 0xad, 0x2e));
  auto other = std::dynamic_pointer_cast<tagTableViewCell>(panel_->tableview1->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  EXPECT_EQ(other->lab->textColor(), plat::ui::Color::whiteColor());
}

TEST_F(TopicPanelTest, TheSubMenuWidensAndNeverNarrows) {
  const double start = panel_->view2->frame().width();
  choose(1);  // "Street food in big cities"
  const double wide = panel_->view2->frame().width();
  EXPECT_GT(wide, start);
  choose(2);  // "Jobs"
  EXPECT_DOUBLE_EQ(panel_->view2->frame().width(), wide);
  EXPECT_DOUBLE_EQ(panel_->view2->frame().origin.x + wide, panel_->view1->frame().origin.x - 15);
}

TEST_F(TopicPanelTest, ATopicWithoutSubTopicsHidesTheSubMenuAndItsPointer) {
  for (int row : {3, 4}) {  // no "childNode"; an empty one
    choose(0);
    ASSERT_FALSE(panel_->view2->isHidden());
    choose(row);
    EXPECT_TRUE(panel_->view2->isHidden()) << row;
    EXPECT_TRUE(panel_->imgarrow2->isHidden()) << row;
  }
}

TEST_F(TopicPanelTest, ASubTopicTapChangesNothingAndATapOutsideCloses) {
  choose(1);
  panel_->tableview2->layoutIfNeeded();
  auto sub = panel_->tableview2->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
  ASSERT_TRUE(sub);
  const auto frame = panel_->view2->frame();
  plat::ui::TouchInjector finger(*window_);
  ASSERT_TRUE(finger.tapView(*sub));
  EXPECT_EQ(panel_->selectrow, 1);
  EXPECT_EQ(panel_->view2->frame(), frame);
  EXPECT_TRUE(panel_->superview());
  finger.tap(plat::ui::Point{20, 20});
  EXPECT_FALSE(panel_->superview()) << "closed";
}

TEST(TopicTreeTest, TheTopicsAreTheChildrenOfTheRootEntries) {
  const auto content = plat::json::parse(R"([
    {"name": "A", "childNode": [{"name": "a1"}, {"name": "a2", "childNode": [{"name": "x"}]}]},
    {"name": "B"},
    {"name": "C", "childNode": "not a list"},
    7,
    {"name": "D", "childNode": [{"name": "d1"}]}
  ])");
  ASSERT_TRUE(content);
  const Json::Value topics = AVpairtheme::topicsOfContent(*content);
  ASSERT_EQ(topics.size(), 3u);
  EXPECT_EQ(topics[0]["name"].asString(), "a1");
  EXPECT_EQ(topics[1]["childNode"][0]["name"].asString(), "x");
  EXPECT_EQ(topics[2]["name"].asString(), "d1");
  for (const char* other : {"{}", "\"text\"", "null"}) {
    Json::Value v;
    if (auto p = plat::json::parse(other)) v = *p;
    EXPECT_EQ(AVpairtheme::topicsOfContent(v).size(), 0u) << other;
  }
}

}  // namespace lessonpanelstest

namespace lessonpanelstest {

// The local server set's topic tree, asked as the lesson room asks it (the
// name with its leading "/"), fills a panel whose first topic has
// sub-topics.
TEST_F(TopicPanelTest, TheLocalTopicTreeFillsThePanel) {
  testnet::LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
  ASSERT_TRUE(content.applyTo(server_, &error)) << error;
  std::optional<Json::Value> answer;
  UserMgr::sharedInstance().queryApiName(
      kThemeLoadApi, nullptr, 0, 0, false, [&](const Json::Value& a) { answer = a; },
      [&](const std::string& why) { answer = Json::Value(why); });
  ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }));
  ASSERT_TRUE(answer->isObject()) << answer->asString();
  EXPECT_EQ((*answer)["code"].asInt(), 0);
  const Json::Value topics = AVpairtheme::topicsOfContent((*answer)["content"]);
  ASSERT_GE(topics.size(), 2u);
  panel_->removeself();
  panel_ = std::make_shared<AVpairtheme>();
  panel_->array = topics;
  panel_->show(*screen_);
  EXPECT_EQ(panel_->tableview1->numberOfRowsInSection(0), static_cast<int>(topics.size()));
  EXPECT_GT(panel_->tableview2->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(panel_->view2->isHidden());
}

}  // namespace lessonpanelstest
