// The filtered teacher grid against the loopback application server: the
// request built from the filter state, paging by the teachers held (the
// signed-in user dropped), refusals and failures that change nothing, the
// cards (rows, online marks, prices, stars), the taps on a card, lesson
// invitations judged by their message's time, the reload when the filter
// screen goes off screen, and the drawn screens.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/DeviceMgr.h"
#include "app/account/LoginMgr.h"
#include "app/chat/BQNotifyMsgModel.h"
#include "app/chat/ChatNotifications.h"
#include "app/core/BugMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/home/find/TeacherFilterScreens.h"
#include "app/ui/BaseTableView.h"
#include "app/home/find/filterModel.h"
#include "app/home/find/teacherListViewController.h"
#include "app/home/search/searchViewController.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/RefreshCustomText.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "platform/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "tests/app/home/ListScreenTestSupport.h"
#include "tests/app/home/LocalContentTestSupport.h"

namespace teacherlisttest {

namespace ui = plat::ui;
// The leading slash is part of the path as sent: behind the server's "/liveapi/" it gives the
// double slash seen where a test sets an answer by its full path.
constexpr const char* kApi = "/singlelive/filterTeacher";

// Every value is a JSON string, numbers included. The price is in fen, so the default "300" is 3
// yuan.
Json::Value teacher(const std::string& uid, const std::string& stars = "4", const std::string& status = "1",
                    const std::string& price = "300") {
  Json::Value t(Json::objectValue);
  t["uid"] = uid;
  t["nickname"] = "Teacher " + uid;
  t["avatar"] = "";
  t["singlelive_unit_price"] = price;
  t["online_status"] = status;
  t["evaluate_star"] = stars;
  return t;
}

// The uids run on from firstUid: teachers(4, 9001) gives 9001 to 9004. Tests use a different range
// for each answer, so a uid tells which answer a held teacher came from.
Json::Value teachers(int count, int firstUid = 7001) {
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < count; ++i) list.append(teacher(std::to_string(firstUid + i)));
  return list;
}

// The filter and the lesson invitations live in singletons that outlast a test, so they are reset
// both before and after each one.
class TeacherListTest : public hometest::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    filterModel::sharedInstance().initWithData();
    AVPairUtil::sharedInstance().resetForTesting();
    // Gives bug reports an answer, as some tests let the list send them and count them.
    answer("base/bug/gather", 0);
  }
  void TearDown() override {
    // The screen is let go before the shared state is reset and the base fixture is taken down, so
    // it is not there to react to either.
    screen_.reset();
    filterModel::sharedInstance().initWithData();
    AVPairUtil::sharedInstance().resetForTesting();
    ListScreenTest::TearDown();
  }
  // Shows the list and waits for its first page to be held.
  void show(const Json::Value& firstPage) {
    // The answer must be ready before the screen is pushed, because showing it already sends the
    // first request. The count of 1 below also means that show() works only as a test's first
    // load. A failed ASSERT in here ends this helper, not the test that called it.
    answer(kApi, 0, firstPage);
    screen_ = std::make_shared<teacherListViewController>();
    pushed(screen_);
    ASSERT_TRUE(runUntil([&] { return countOf(kApi) == 1; }));
    settle();
  }
  // Asks again (a first page, or the next) and waits for the request.
  testnet::RecordedRequest askAgain(bool firstPage) {
    // Counting from the present number lets this be called at any point of a test. The answer has
    // to be set beforehand; without a new one, the last one set is used again.
    const size_t before = countOf(kApi);
    if (firstPage) {
      // resetpage asks with a current_count of 0 and replaces the teachers held, while
      // reloadtableview asks with the number held and appends.
      screen_->resetpage();
    } else {
      screen_->reloadtableview();
    }
    EXPECT_TRUE(runUntil([&] { return countOf(kApi) == before + 1; }));
    // The wait above ends once the request has been recorded; the answer still has to reach the
    // list.
    settle();
    return lastTo(kApi);
  }
  // Takes a row, not a teacher: teacher i is on row i / 3, card i % 3. The result is null if the
  // table gives no cell for the row or one of another type.
  std::shared_ptr<teachListCell> row(int r) {
    return std::dynamic_pointer_cast<teachListCell>(
        screen_->tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)));
  }
  static std::vector<std::string> stars(const teachListCell::Card& card) {
    std::vector<std::string> names;
    // A star without an image becomes "" rather than being skipped, so the positions still match
    // the stars.
    for (const auto& star : card.lv_start) names.push_back(star->image() ? star->image()->name() : "");
    return names;
  }
  // An invitation's age is judged by the server time inside its message, in seconds, so that is
  // the only field filled in.
  static std::shared_ptr<ZELMessage> messageSentAt(int64_t seconds) {
    auto msg = std::make_shared<ZELMessage>();
    msg->getMessagePtr()->GetMsgNode()->Write([&](imcore::pb::Msg& r) { r.set_server_time(seconds); });
    return msg;
  }
  // The body travels as JSON text and the sending time only in the attached message, so a test can
  // vary the age and keep the same body.
  static void notice(const std::string& tag, int64_t sentAt, const Json::Value& body) {
    BQNotifyMsgModel model;
    model.tag = tag;
    model.msg = plat::json::write(body, plat::json::Style::kCompact);
    model.message = messageSentAt(sentAt);
    NotificationUtil::postNotification(kNotificationNotifyMessage, plat::NotificationObject::make(std::move(model)));
  }
  // The server's clock as LoginMgr knows it, cut to whole seconds. Ages in the tests are
  // subtracted from this, not from the device's time.
  static int64_t now() { return static_cast<int64_t>(LoginMgr::sharedInstance().getServerTime()); }
  static const std::vector<Json::Value>& invitations() { return AVPairUtil::sharedInstance().invitations(); }

  std::shared_ptr<teacherListViewController> screen_;
};

TEST_F(TeacherListTest, TheRequestFollowsTheFilterState) {
  struct Case {
    const char* name;
    std::function<void(filterModel&)> set;
    std::vector<std::pair<const char*, const char*>> fields;
  };
  // "<missing>" stands for a field that is not sent: gender and evaluate_star are left out at
  // "any", while the other filters go out empty. The filter holds the number of the choice, not
  // the value sent: star choice "1" is sent as 2 and "3" as 4, sex "2" as gender 0, and the price
  // choice "1-3" as 100 to 300 fen.
  const std::vector<Case> cases = {
      {"every row at any", [](filterModel&) {},
       {{"page_size", "21"}, {"teaching_direction", ""}, {"online_status", ""}, {"nationality", ""},
        {"price_min", ""}, {"price_max", ""}, {"city", ""}, {"gender", "<missing>"},
        {"evaluate_star", "<missing>"}, {"current_count", "0"}, {"login_uid", "5001"},
        {"login_token", "token-5001"}}},
      {"女性", [](filterModel& f) { f.sex = "2"; }, {{"gender", "0"}}},
      {"男性", [](filterModel& f) { f.sex = "1"; }, {{"gender", "1"}}},
      {"2星以上", [](filterModel& f) { f.start = "1"; }, {{"evaluate_star", "2"}}},
      {"4星以上", [](filterModel& f) { f.start = "3"; }, {{"evaluate_star", "4"}}},
      {"在线", [](filterModel& f) { f.onlinestatus = "1"; }, {{"online_status", "1"}}},
      {"0-1", [](filterModel& f) { f.strprice = "1"; }, {{"price_min", ""}, {"price_max", "100"}}},
      {"1-3", [](filterModel& f) { f.strprice = "2"; }, {{"price_min", "100"}, {"price_max", "300"}}},
      {"3-5", [](filterModel& f) { f.strprice = "3"; }, {{"price_min", "500"}, {"price_max", ""}}},
      {"a direction, a country and a city",
       [](filterModel& f) {
         // Only the identifiers are sent: the direction's ID, the country's code and straddressID.
         // The names set beside them are for display and must not turn up in the request.
         f.directionID = "12";
         f.direction = "Exams";
         LocalModel country;
         country.name = "United Kingdom";
         country.code = "GB";
         f.locaselect = country;
         f.straddress = "中国-浙江-杭州";
         f.straddressID = "Hangzhou";
       },
       {{"teaching_direction", "12"}, {"nationality", "GB"}, {"city", "Hangzhou"}}},
  };
  // With no teachers held, the cases differ by their filter alone.
  show(teachers(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from "any", so a choice made by the case before cannot get into this
    // request.
    filterModel::sharedInstance().initWithData();
    c.set(filterModel::sharedInstance());
    const auto sent = askAgain(true);
    EXPECT_EQ(sent.method, "GET");
    for (const auto& [key, value] : c.fields) EXPECT_EQ(fieldOf(sent, key), value) << key;
  }
}

TEST_F(TeacherListTest, APageHoldingTheSignedInUserKeepsTheOthersAndTheNextPageCountsThem) {
  Json::Value first = teachers(20);
  Json::Value self = teacher(hometest::kUid);
  // The signed-in user is put in the middle of a full page of 21, so both dropping that entry and
  // closing the gap can be checked.
  first.insert(5, self);
  ASSERT_EQ(first.size(), 21u);
  show(first);
  ASSERT_EQ(screen_->teacherlist().size(), 20u);
  // The page value counts the teachers held, not those received: 21 came and 20 stayed.
  EXPECT_EQ(screen_->page(), 20u);
  for (const Json::Value& t : screen_->teacherlist()) EXPECT_NE(t["uid"].asString(), hometest::kUid);
  // Index 4 is the last teacher before the dropped entry, and index 5 the first one after it.
  EXPECT_EQ(screen_->teacherlist()[4]["uid"].asString(), "7005") << "server order";
  EXPECT_EQ(screen_->teacherlist()[5]["uid"].asString(), "7006");
  // Three cards to a row: 20 teachers need 7 rows, the last with two cards. The 22 held further
  // down need 8.
  EXPECT_EQ(screen_->tableview()->numberOfRowsInSection(0), 7);

  answer(kApi, 0, teachers(2, 8001));
  const auto next = askAgain(false);
  // The next page is asked for with the 20 held, although the server had sent 21.
  EXPECT_EQ(fieldOf(next, "current_count"), "20");
  ASSERT_EQ(screen_->teacherlist().size(), 22u);
  EXPECT_EQ(screen_->teacherlist()[20]["uid"].asString(), "8001") << "appended";
  EXPECT_EQ(screen_->page(), 22u);
  EXPECT_EQ(screen_->tableview()->numberOfRowsInSection(0), 8);

  // A first page replaces what is held.
  answer(kApi, 0, teachers(4, 9001));
  EXPECT_EQ(fieldOf(askAgain(true), "current_count"), "0");
  ASSERT_EQ(screen_->teacherlist().size(), 4u);
  EXPECT_EQ(screen_->teacherlist()[0]["uid"].asString(), "9001");
}

TEST_F(TeacherListTest, ARefusalOrAFailureChangesNothing) {
  show(teachers(4));
  ASSERT_EQ(screen_->page(), 4u);
  // The refusal carries a teacher of its own, so a list that took in the data without looking at
  // the code would show 9001.
  answerWith(kApi, 3, "busy", teachers(1, 9001));
  // The pull-down asks for the first page.
  screen_->header()->beginRefreshing();
  ASSERT_TRUE(runUntil([&] { return countOf(kApi) == 2; }));
  settle();
  EXPECT_EQ(fieldOf(lastTo(kApi), "current_count"), "0");
  EXPECT_EQ(screen_->teacherlist().size(), 4u);
  EXPECT_EQ(screen_->teacherlist()[0]["uid"].asString(), "7001");
  EXPECT_TRUE(screen_->header()->isRefreshing()) << "the pull keeps running";
  EXPECT_TRUE(toastText().empty());

  // Set on the server by its full path, since this answer is a bare HTTP 500 with plain text
  // instead of the usual envelope with a code.
  server_.setAnswer("/liveapi//singlelive/filterTeacher", testnet::Answer::text(500, "down"));
  screen_->resetpage();
  ASSERT_TRUE(runUntil([&] { return countOf(kApi) == 3; }));
  settle();
  EXPECT_EQ(screen_->teacherlist().size(), 4u);
  EXPECT_TRUE(screen_->header()->isRefreshing());
  EXPECT_TRUE(toastText().empty());
  // The four teachers still held fill one row and one card of the next.
  EXPECT_EQ(screen_->tableview()->numberOfRowsInSection(0), 2);
}

TEST_F(TeacherListTest, SevenTeachersGiveThreeRowsTheLastShowingOneCard) {
  show(teachers(7));
  ASSERT_EQ(screen_->tableview()->numberOfRowsInSection(0), 3);
  auto last = row(2);
  ASSERT_TRUE(last);
  EXPECT_DOUBLE_EQ(last->frame().height(), teacherListViewController::kRowHeight);
  EXPECT_FALSE(last->cards()[0].btn->isHidden());
  EXPECT_EQ(last->cards()[0].labname->text(), "Teacher 7007");
  // The tag is the teacher's place in the whole list, row * 3 + card: here 2 * 3 + 0 = 6, and 3 to
  // 5 on the middle row.
  EXPECT_EQ(last->cards()[0].btn->tag(), 6);
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    const auto& card = last->cards()[static_cast<size_t>(k)];
    // Each part of an unused card is checked by itself, as one left visible would show as a stray
    // piece in the empty place.
    for (const auto& part : std::vector<std::shared_ptr<ui::View>>{card.imgblock, card.labname, card.imguser,
                                                                    card.imgonline, card.startview, card.labprice,
                                                                    card.labintext, card.btn}) {
      EXPECT_TRUE(part->isHidden());
    }
  }
  auto middle = row(1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FALSE(middle->cards()[static_cast<size_t>(k)].imgblock->isHidden());
    EXPECT_EQ(middle->cards()[static_cast<size_t>(k)].btn->tag(), 3 + k);
  }
}

TEST_F(TeacherListTest, CardsShowTheOnlineMarkAndThePrice) {
  Json::Value page(Json::arrayValue);
  page.append(teacher("7001", "4", "9", "150"));
  page.append(teacher("7002", "4", "1", "3000"));
  page.append(teacher("7003", "4", "2", "199"));
  // Has no status, price, rating or avatar, and a null nickname. The list must still draw it: busy
  // mark, price 0, empty name, the "head" picture and five empty stars.
  Json::Value bare(Json::objectValue);
  bare["uid"] = "7004";
  bare["nickname"] = Json::nullValue;
  page.append(bare);
  show(page);
  struct Case {
    int row, card;
    const char* mark;
    double fen;
  };
  // Status "9" is offline and "1" online; anything else, a missing status included, is shown as
  // busy. The bare teacher is number 3 in the list, so it is on row 1, card 0.
  for (const Case& c : std::vector<Case>{{0, 0, "off-line", 150}, {0, 1, "on-line", 3000}, {0, 2, "be-busy", 199},
                                         {1, 0, "be-busy", 0}}) {
    SCOPED_TRACE(c.mark);
    const auto& card = row(c.row)->cards()[static_cast<size_t>(c.card)];
    EXPECT_EQ(card.imgonline->image()->name(), ui::Image::imageNamed(c.mark)->name());
    EXPECT_EQ(card.labprice->text(), MoneyUtil::getUnit(c.fen));
    EXPECT_EQ(card.labintext->text(), "/分钟");
  }
  // The check in the loop compares getUnit with itself if the card uses it too, so this one pins
  // the amount: 3000 fen must begin with "30".
  EXPECT_EQ(MoneyUtil::getUnit(3000).rfind("30", 0), 0u) << "fen shown as yuan";
  const auto& empty = row(1)->cards()[0];
  EXPECT_EQ(empty.labname->text(), "");
  EXPECT_EQ(empty.imguser->image()->name(), ui::Image::imageNamed("head")->name());
  EXPECT_EQ(stars(empty), std::vector<std::string>(5, "evaluate"));
}

TEST_F(TeacherListTest, StarsFollowTheRating) {
  // The picture names of a full, a half and an empty star.
  const std::string F = "evaluate2", H = "evaluate3", E = "evaluate";
  struct Case {
    const char* rating;
    std::vector<std::string> stars;
  };
  // A whole rating fills the stars below it; any other also shows the half
  // star it falls in (so 3.05 is three and a half, as the header shows it).
  const std::vector<Case> cases = {
      {"3", {F, F, F, E, E}},   {"3.5", {F, F, F, H, E}}, {"4.9", {F, F, F, F, H}}, {"0", {E, E, E, E, E}},
      {"3.05", {F, F, F, H, E}}, {"5", {F, F, F, F, F}},  {"", {E, E, E, E, E}},    {"0.5", {H, E, E, E, E}},
  };
  Json::Value page(Json::arrayValue);
  // The uid is built from the number of teachers already in the page, so each case gets its own
  // and none is the signed-in user's.
  for (const Case& c : cases) page.append(teacher("70" + std::to_string(page.size()), c.rating));
  show(page);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].rating);
    // Case i is teacher i: the last, number 7 with "0.5", is on row 2, card 1. An empty rating
    // counts as 0 there, and "4.9" gives four full stars and a half one.
    const auto& card = row(static_cast<int>(i / 3))->cards()[i % 3];
    EXPECT_EQ(stars(card), cases[i].stars);
  }
}

TEST_F(TeacherListTest, ATapOpensTheTeachersPageButNotTheSignedInUsers) {
  show(teachers(4));
  // Row 1, card 0 is teacher 3 of the list, which is 7004.
  ASSERT_TRUE(finger_->tapView(*row(1)->cards()[0].btn));
  pass();
  auto page = userPageOnTop();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->uid(), "7004");
  EXPECT_FALSE(page->isSelf());
  nav_->popViewControllerAnimated(false);
  pass();

  // The list was loaded for another user; the one now signed in is held.
  apptest::signIn("7002", "token-7002");
  // Row 0, card 1 is 7002, who was an ordinary teacher when the page was loaded and so was not
  // dropped. The tap itself therefore has to compare with the user signed in at that moment.
  ASSERT_TRUE(finger_->tapView(*row(0)->cards()[1].btn));
  pass();
  EXPECT_EQ(nav_->topViewController(), screen_);
}

TEST_F(TeacherListTest, AFreshInvitationReachesTheLessonTwoSecondsLater) {
  show(teachers(1));
  Json::Value invitation(Json::objectValue);
  invitation["uid"] = "100001";
  invitation["nickname"] = "Mia";
  invitation["avatar"] = "mia.png";
  invitation["room_id"] = "room-9";
  // 60 seconds is the last age that is accepted; the next test starts at 61.
  for (int age : {30, 60}) {
    SCOPED_TRACE(age);
    // The lesson screen the last invitation opened has closed.
    DeviceMgr::sharedInstance().setIsBusy(false);
    // Empties the list of invitations, so the size of 1 below belongs to this round alone.
    AVPairUtil::sharedInstance().resetForTesting();
    notice("201", now() - age, invitation);
    // 1.9 s and then 0.2 s more put the two checks on either side of the 2 s delay.
    pass(1.9);
    EXPECT_TRUE(invitations().empty()) << "not before the 2 s";
    pass(0.2);
    ASSERT_EQ(invitations().size(), 1u);
    EXPECT_EQ(invitations()[0]["room_id"].asString(), "room-9");
    EXPECT_EQ(invitations()[0]["uid"].asString(), "100001");
  }
  AVPairUtil::sharedInstance().resetForTesting();
  // Only 5 seconds old, so its age cannot be the reason it is dropped, and the 3 s wait is longer
  // than the delay a lesson invitation has.
  notice("204", now() - 5, invitation);
  pass(3);
  EXPECT_TRUE(invitations().empty()) << "another tag is ignored";
  // The lesson room the invitations open reports its own AV start (no room
  // server here); the list itself reports nothing.
  size_t listReports = 0;
  for (const auto& report : requestsTo("/liveapi/base/bug/gather")) {
    // A report's text names the class it came from, which tells the list's own reports from the
    // others.
    if (fieldOf(report, "text").find("teacherListViewController") != std::string::npos) ++listReports;
  }
  EXPECT_EQ(listReports, 0u);
}

TEST_F(TeacherListTest, AnInvitationOverSixtySecondsOldIsOnlyReported) {
  show(teachers(1));
  Json::Value invitation(Json::objectValue);
  invitation["uid"] = "100001";
  invitation["room_id"] = "room-9";
  // One second past the limit. The body is otherwise a usable invitation, so only its age can stop
  // it.
  notice("201", now() - 61, invitation);
  ASSERT_TRUE(runUntil([&] { return countOf("base/bug/gather") == 1; }));
  EXPECT_EQ(fieldOf(lastTo("base/bug/gather"), "text"),
            BugMgr::reportText("邀请超时 Failed: err=5001", "teacherListViewController"));
  // Whatever the tag.
  notice("204", now() - 70, invitation);
  // The second report shows that the age is checked before the tag: a fresh "204" is ignored in
  // silence, an old one is reported.
  ASSERT_TRUE(runUntil([&] { return countOf("base/bug/gather") == 2; }));
  // Longer than the 2 s delay, so an invitation handed on late would have arrived by now.
  pass(4);
  EXPECT_TRUE(invitations().empty());
}

TEST_F(TeacherListTest, WithoutASignedInUserTheListWaitsForTheSignIn) {
  LoginMgr::sharedInstance().resetForTesting();
  // The stored member record goes too, so that the user cannot be restored from it; the line below
  // makes sure of that before the test goes on.
  plat::UserDefaults::standardUserDefaults().removeObjectForKey("KEY_LOGIN_MEMBER_INFO");
  ASSERT_FALSE(LoginMgr::sharedInstance().isLogin());
  answer(kApi, 0, teachers(2));
  screen_ = std::make_shared<teacherListViewController>();
  pushed(screen_);
  // A second attempt while signed out, besides the one made by showing the screen. Both wait, yet
  // the sign-in must lead to a single request.
  screen_->resetpage();
  settle();
  EXPECT_EQ(countOf(kApi), 0u);
  apptest::signIn(hometest::kUid, hometest::kToken);
  // This notification tells the waiting list of the sign-in. Posted again below, it must not cause
  // another load, because nothing is waiting by then.
  NotificationUtil::postNotification("10001");
  ASSERT_TRUE(runUntil([&] { return screen_->teacherlist().size() == 2u; }));
  settle();
  EXPECT_EQ(countOf(kApi), 1u) << "one load, however often it waited";
  NotificationUtil::postNotification("10001");
  settle();
  EXPECT_EQ(countOf(kApi), 1u) << "it no longer waits";
}

TEST_F(TeacherListTest, TheBarButtonsOpenTheSearchAndTheFilter) {
  show(teachers(1));
  EXPECT_EQ(screen_->title(), "LIVE");
  EXPECT_TRUE(ui::Application::sharedApplication().isStatusBarHidden());
  const ui::Rect frame = screen_->tableview()->frame();
  EXPECT_DOUBLE_EQ(frame.minY(), 64);
  // The grid starts at 64 and is 114 shorter than the screen, so it ends 50 above the bottom edge.
  EXPECT_DOUBLE_EQ(frame.height(), ui::Screen::mainScreen().bounds().height() - 114);
  screen_->left();
  pass();
  EXPECT_TRUE(std::dynamic_pointer_cast<searchViewController>(nav_->topViewController()));
  EXPECT_TRUE(nav_->topViewController()->hidesBottomBarWhenPushed());
  nav_->popViewControllerAnimated(false);
  pass();
  screen_->right();
  pass();
  EXPECT_TRUE(std::dynamic_pointer_cast<filterViewController>(nav_->topViewController()));
}

TEST_F(TeacherListTest, TheFilterScreenDrivesTheGridFromItsFirstPage) {
  show(teachers(5));
  answer(kApi, 0, teachers(21, 7101));
  // Brings the list to 5 + 21 = 26 teachers, so a reload that started from where the list stood
  // would send 26 instead of 0.
  askAgain(false);
  ASSERT_EQ(screen_->page(), 26u);
  window_->layoutIfNeeded();
  ASSERT_TRUE(drawn(*window_, "teacher-grid"));

  // The filter screen through the bar's right button.
  ASSERT_EQ(nav_->navigationBar()->rightItemViews().size(), 1u);
  ASSERT_TRUE(finger_->tapView(*nav_->navigationBar()->rightItemViews()[0]));
  pass();
  auto filter = std::dynamic_pointer_cast<filterViewController>(nav_->topViewController());
  ASSERT_TRUE(filter);
  // The two requests are the first page and the one asked for above. Opening the filter also takes
  // the list off screen, and that must not count as the filter closing.
  EXPECT_EQ(countOf(kApi), 2u) << "the list does not reload while the filter opens";
  window_->layoutIfNeeded();
  ASSERT_TRUE(drawn(*window_, "teacher-filter"));

  std::shared_ptr<ui::Button> female;
  auto sexRow = std::dynamic_pointer_cast<filterTableViewCell>(
      filter->tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(sexRow);
  for (const auto& b : sexRow->buttons()) {
    // The button is found by its title, so the test does not depend on the order of the choices in
    // the row.
    if (b->titleForState(ui::kControlStateNormal) == "女性") female = b;
  }
  ASSERT_TRUE(female);
  ASSERT_TRUE(finger_->tapView(*female));
  pass();
  // The answer is set before the filter is closed, as its going off screen is what makes the list
  // ask again.
  answer(kApi, 0, teachers(2, 9001));
  // The same place in the bar, but now it holds the filter screen's button, which closes that
  // screen.
  ASSERT_TRUE(finger_->tapView(*nav_->navigationBar()->rightItemViews()[0]));
  pass();
  EXPECT_EQ(nav_->topViewController(), screen_);
  // Falling from 26 to 2 shows that the new page replaced the old teachers and was not added to
  // them.
  ASSERT_TRUE(runUntil([&] { return screen_->teacherlist().size() == 2u; }));
  const auto sent = lastTo(kApi);
  EXPECT_EQ(fieldOf(sent, "gender"), "0");
  EXPECT_EQ(fieldOf(sent, "current_count"), "0");
  EXPECT_EQ(screen_->teacherlist()[0]["uid"].asString(), "9001");
  EXPECT_EQ(screen_->tableview()->numberOfRowsInSection(0), 1);
}

// Runs the same screen against a server that works out its answers from stored teachers, where the
// tests above give it fixed ones.
class TeacherListLocalContentTest : public TeacherListTest {
 protected:
  void SetUp() override {
    TeacherListTest::SetUp();
    hometest::serveLocalContent(content_, server_);
  }
  // Returns the uids held after a first page with the given filter. The filter is reset before
  // each call, so the choices of successive calls do not combine.
  std::vector<std::string> uidsFor(const std::function<void(filterModel&)>& set) {
    filterModel::sharedInstance().initWithData();
    set(filterModel::sharedInstance());
    const size_t before = countOf(kApi);
    screen_->resetpage();
    EXPECT_TRUE(runUntil([&] { return countOf(kApi) == before + 1; }));
    settle();
    std::vector<std::string> uids;
    for (const Json::Value& t : screen_->teacherlist()) uids.push_back(t["uid"].asString());
    return uids;
  }
  // A member of the fixture, so the content is there for every request made during a test.
  testnet::LocalContent content_;
};

TEST_F(TeacherListLocalContentTest, TheLocalServerAnswersTheFilterFromItsTeachers) {
  // show() is not used here, since it would set a fixed answer for the list in place of the local
  // content.
  screen_ = std::make_shared<teacherListViewController>();
  pushed(screen_);
  ASSERT_TRUE(runUntil([&] { return screen_->teacherlist().size() == 3u; }));
  using Uids = std::vector<std::string>;
  EXPECT_EQ(uidsFor([](filterModel&) {}), (Uids{"200001", "200002", "200003"}));
  EXPECT_EQ(uidsFor([](filterModel& f) { f.sex = "1"; }), (Uids{"200001", "200003"}));
  EXPECT_EQ(uidsFor([](filterModel& f) { f.sex = "2"; }), (Uids{"200002"}));
  EXPECT_EQ(uidsFor([](filterModel& f) { f.onlinestatus = "1"; }), (Uids{"200001"}));
  EXPECT_EQ(uidsFor([](filterModel& f) { f.start = "3"; }), (Uids{"200001", "200002", "200003"}));
  // None of the teachers falls in this price range. An empty page is still an answer, so it clears
  // the three held before, whereas a failed request would have left them.
  EXPECT_EQ(uidsFor([](filterModel& f) { f.strprice = "2"; }), Uids{});
  EXPECT_EQ(uidsFor([](filterModel& f) { f.strprice = "3"; }), (Uids{"200001", "200002", "200003"}));
  // Since a failed request leaves the old list in place, a wrong uid list alone might not tell
  // why; this shows that the server answered each one.
  for (const auto& request : answeredRequests()) EXPECT_EQ(request.status, 200) << request.path;
}

}  // namespace teacherlisttest
