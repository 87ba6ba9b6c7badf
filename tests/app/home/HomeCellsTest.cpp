// The two home list cells: elapsed times, unread badges, label prefixes,
// badges and title rules, the avatar's address, and a table of both cards
// filled from the loopback server's answers, drawn and tapped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/core/NotificationUtil.h"
#include "app/feed/BQDynamicModel.h"
#include "app/home/home/BQHomeHotModel.h"
#include "app/home/home/BQHomeHotTableViewCell.h"
#include "app/home/home/BQHomeUserListCell.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Text.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/home/HomeTestSupport.h"

namespace homecellstest {

namespace ui = plat::ui;

// Checks the two home cards from the inside out: first the time and label rules as plain
// functions, then single cells that are given a record and read back through their views, and last
// a table filled by HomeMgr from the loopback server. Most rules are tables of cases run through
// one loop. msAgo turns an age in seconds into the millisecond text that create_time holds, and a
// negative age gives a moment ahead of now. Several tests give one cell a second record, so
// whatever the first one left behind has to be replaced.
std::string msAgo(double now, double seconds) { return plat::text::format("%.0f", (now - seconds) * 1000); }

// The age is shown in its largest whole unit, rounded down: 3599 s is still "59m", and 49 hours, a
// little over two days, is "2d". An age under a second, or a time ahead of now, reads "1s"; "0"
// and an empty text give no time at all.
TEST(HomeCardTime, ElapsedTimesReadAsTheTableSays) {
  // A fixed now keeps the unit borders exact, whatever the real clock says.
  const double now = 1700000000;
  struct Case {
    std::string ms;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"0", ""},           {"", ""},
      {msAgo(now, 0.4), "1s"},   {msAgo(now, 30), "30s"},   {msAgo(now, 59.4), "59s"},
      {msAgo(now, 90), "1m"},    {msAgo(now, 3599), "59m"}, {msAgo(now, 3600), "1h"},
      {msAgo(now, 2 * 3600 + 59 * 60), "2h"}, {msAgo(now, 86399), "23h"}, {msAgo(now, 86400), "1d"},
      {msAgo(now, 49 * 3600), "2d"}, {msAgo(now, -500), "1s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HomeCardCell::elapsedText(c.ms, now), c.text) << "ms " << c.ms;
  }
}

// For user_type "2" each comma becomes three spaces; type "1" gets an empty line even when labels
// are present.
TEST(HomeCardLabels, TheBaseListsATeachersLabelsOnly) {
  EXPECT_EQ(HomeCardCell::labelBase("a,b", "2"), "a   b");
  EXPECT_EQ(HomeCardCell::labelBase("a,b", "1"), "");
  EXPECT_EQ(HomeCardCell::labelBase("", "2"), "");
}

class HomeCellsTest : public hometest::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    window_ = ui::make<ui::Window>(ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    // The injector is built on the window, so it is made last here and dropped first in TearDown.
    finger_ = std::make_unique<ui::TouchInjector>(*window_);
  }
  void TearDown() override {
    finger_.reset();
    window_.reset();
    HomeTest::TearDown();
  }
  static std::string cardText(const char* key) { return HomeCardCell::text(key); }
  // The label line's runs: the prefix with its three spaces, then the rest.
  static void expectPrefix(const ui::Label& label, const std::string& key, const ui::Color& color,
                           const std::string& rest) {
    // A failed ASSERT leaves only this helper, not the calling test; it also guards the
    // dereference on the next line.
    ASSERT_TRUE(label.attributedText().has_value()) << key;
    const auto& line = *label.attributedText();
    // The three spaces belong to the coloured part, so they count towards the first run and not
    // towards the rest.
    const std::string lead = cardText(key.c_str()) + "   ";
    EXPECT_EQ(line.string(), lead + rest);
    const auto runs = line.runs();
    ASSERT_GE(runs.size(), 1u);
    // Run ranges count UTF-16 units, so the length is measured the same way; a byte count would
    // differ for a prefix outside ASCII.
    EXPECT_EQ(runs[0].range.length, plat::text::utf16Length(lead)) << "only the prefix and its spaces";
    EXPECT_EQ(runs[0].attributes.foregroundColor, color);
    // With no base text after the prefix there is no second run to look at.
    if (!rest.empty()) {
      ASSERT_EQ(runs.size(), 2u);
      EXPECT_EQ(runs[1].attributes.foregroundColor, HomeCardCell::labelColor());
    }
  }

  std::shared_ptr<ui::Window> window_;
  std::unique_ptr<ui::TouchInjector> finger_;
};

TEST_F(HomeCellsTest, TheCellShowsTheTimeByTheServersClock) {
  auto record = std::make_shared<BQHomeHotModel>();
  // The timestamp is taken from the platform clock. At 90 s the result has slack, since every age
  // from 60 s to just under 120 s reads "1m".
  record->create_time = msAgo(plat::Clock::current().unixSeconds(), 90);
  auto cell = std::make_shared<BQHomeHotTableViewCell>();
  cell->setModel(record);
  EXPECT_EQ(cell->timeLabel()->text(), "1m");
  // The same cell gets the same record again with its time emptied, so the "1m" must be cleared
  // and not left standing.
  record->create_time = "";
  cell->setModel(record);
  EXPECT_EQ(cell->timeLabel()->text(), "");
}

TEST_F(HomeCellsTest, TheUnreadBadgeFollowsTheCount) {
  auto cell = std::make_shared<BQHomeUserListCell>();
  const auto dot = ui::Image::imageNamed("home-dot1");
  const auto number = ui::Image::imageNamed("home-dot2");
  // Both pictures are dereferenced in the loop, so a missing one has to stop the test here.
  ASSERT_TRUE(dot && number);
  const auto& badge = cell->unReadNum();
  const ui::Font font = badge->titleLabel()->font();
  struct Case {
    long count;
    bool shown;
    std::string title;
    bool widened;
  };
  // One cell runs through all the rows, so title, picture and width must be set anew each time. A
  // count of 1 is a bare dot without a number, 5 fits the plain picture, 10 and 99 need a widened
  // one, and anything from 100 is capped at "99+".
  for (const Case& c : std::vector<Case>{{0, false, "", false},
                                         {1, true, "", false},
                                         {5, true, "5", false},
                                         {10, true, "10", true},
                                         {99, true, "99", true},
                                         {100, true, "99+", true},
                                         {250, true, "99+", true}}) {
    cell->setUnRead(c.count);
    EXPECT_EQ(!badge->isHidden(), c.shown) << c.count;
    // A hidden badge may keep any title and frame; only its hiding is checked.
    if (!c.shown) continue;
    EXPECT_EQ(badge->titleForState(ui::kControlStateNormal).value_or(""), c.title) << c.count;
    const auto image = badge->backgroundImageForState(ui::kControlStateNormal);
    ASSERT_TRUE(image);
    const auto& expected = c.count == 1 ? dot : number;
    EXPECT_EQ(image->name(), expected->name()) << c.count;
    EXPECT_EQ(image->isResizable(), c.widened) << c.count;
    // A widened badge is as wide as its text plus 8 points, on a stretchable picture; the others
    // keep the picture's own width. The height is the picture's in either case.
    const double width = c.widened ? NSStringUtils::sizeWithFont(c.title, font).width + 8 : expected->size().width;
    EXPECT_DOUBLE_EQ(badge->frame().size.width, width) << c.count;
    EXPECT_DOUBLE_EQ(badge->frame().size.height, expected->size().height) << c.count;
    // Right edge 10 pt inside the card, bottom level with the title badge's.
    const auto& frame = badge->frame();
    // The right edge is the fixed one: a wider title such as "99+" moves the left edge.
    EXPECT_DOUBLE_EQ(frame.origin.x + frame.size.width, cell->contView()->frame().size.width - 10);
    EXPECT_DOUBLE_EQ(frame.origin.y + frame.size.height,
                     cell->goodbg()->frame().origin.y + cell->goodbg()->frame().size.height);
  }
}

// The rows pin the order. A live_status of 2 comes first, so row two reads "Highlights" although
// the teacher is online. Next comes multilive_status 1, split by is_superstudent, then by price:
// 800 gives "Living", 0 gives "publicLiving". An online teacher comes last, and the same row with
// user_type "1" has no prefix.
TEST_F(HomeCellsTest, TheHotPrefixIsTheFirstRowThatHolds) {
  struct Case {
    int live;
    int multilive;
    int online;
    bool superstudent;
    double price;
    const char* type;
    const char* key;  // nullptr: no prefix
  };
  for (const Case& c : std::vector<Case>{{2, 1, 0, true, 0, "2", "super_back_play"},
                                         {2, 1, 1, false, 0, "2", "Highlights"},
                                         {0, 1, 0, true, 0, "2", "super_living"},
                                         {0, 1, 0, false, 800, "2", "Living"},
                                         {0, 1, 1, false, 0, "2", "publicLiving"},
                                         {0, 0, 1, false, 0, "2", "exclusive1to1"},
                                         {0, 0, 1, false, 0, "1", nullptr},
                                         {0, 0, 0, false, 0, "2", nullptr}}) {
    BQHomeHotModel m;
    m.live_status = c.live;
    m.multilive_status = c.multilive;
    m.online_status = c.online;
    m.is_superstudent = c.superstudent;
    m.course_unit_price = c.price;
    m.user_type = c.type;
    const auto prefix = BQHomeHotTableViewCell::prefixFor(m);
    EXPECT_EQ(prefix.has_value(), c.key != nullptr);
    // The EXPECT above does not stop the test, so this guard keeps an empty optional or a null key
    // from being read.
    if (prefix && c.key) {
      // The keys are C strings: STREQ compares their characters, where EXPECT_EQ would compare
      // pointers.
      EXPECT_STREQ(prefix->key, c.key);
    }
  }
}

// Here live_status 1 wins, then an online teacher, and only then the replay with live_status 2.
// Row four shows the difference from the hot card: online with live_status 2 gives
// "exclusive1to1", not a replay key. Among the replays is_superstudent comes before
// is_best_playback, and "backplay" is what remains.
TEST_F(HomeCellsTest, TheUserListPrefixPutsTheOnlineTeacherBeforeTheReplay) {
  struct Case {
    int live;
    int online;
    bool superstudent;
    double price;
    int best;
    const char* key;
  };
  for (const Case& c : std::vector<Case>{{1, 1, true, 0, 0, "super_living"},
                                         {1, 1, false, 5, 0, "Living"},
                                         {1, 1, false, 0, 0, "publicLiving"},
                                         {2, 1, true, 0, 1, "exclusive1to1"},
                                         {2, 0, true, 0, 1, "super_back_play"},
                                         {2, 0, false, 0, 1, "Highlights"},
                                         {2, 0, false, 0, 0, "backplay"},
                                         {0, 0, false, 0, 0, nullptr}}) {
    BQDynamicModel m;
    m.live_status = c.live;
    m.online_status = c.online;
    m.is_superstudent = c.superstudent;
    m.course_unit_price = c.price;
    m.is_best_playback = c.best;
    // Every row is a teacher, so the cases differ only in the fields of the table.
    m.user_type = "2";
    const auto prefix = BQHomeUserListCell::prefixFor(m);
    EXPECT_EQ(prefix.has_value(), c.key != nullptr) << c.live << c.online;
    if (prefix && c.key) {
      EXPECT_STREQ(prefix->key, c.key);
    }
  }
}

TEST_F(HomeCellsTest, OnlyThePrefixAndItsSpacesAreColoured) {
  auto teacher = std::make_shared<BQDynamicModel>();
  teacher->online_status = 1;
  teacher->user_type = "2";
  // Online and live_status 2 together, as on the hot record below: the two cards choose different
  // prefixes for that pair, so each proves its own order.
  teacher->live_status = 2;
  teacher->label = "a,b";
  auto userCell = std::make_shared<BQHomeUserListCell>();
  userCell->setModel(teacher);
  // The label "a,b" arrives as "a   b" behind the prefix, in a run of its own with the ordinary
  // label colour.
  expectPrefix(*userCell->label(), "exclusive1to1", ui::Color::fromBytes(135, 193, 253), "a   b");

  auto hot = std::make_shared<BQHomeHotModel>();
  hot->online_status = 1;
  hot->user_type = "2";
  hot->live_status = 2;
  hot->multilive_status = 1;
  hot->label = "a,b";
  auto hotCell = std::make_shared<BQHomeHotTableViewCell>();
  hotCell->setModel(hot);
  expectPrefix(*hotCell->label(), "Highlights", ui::Color::fromBytes(243, 175, 120), "a   b");

  // Without a prefix the line is the plain base text.
  hot->live_status = 0;
  hot->multilive_status = 0;
  hot->online_status = 0;
  hotCell->setModel(hot);
  // The cell still held the coloured line of the previous record, so the attributed text has to be
  // removed and not just covered by a plain one.
  EXPECT_FALSE(hotCell->label()->attributedText().has_value());
  EXPECT_EQ(hotCell->label()->text(), "a   b");
}

TEST_F(HomeCellsTest, AStudentShowsNoLabelsAndTheStudentBadge) {
  auto student = std::make_shared<BQHomeHotModel>();
  student->user_type = "1";
  student->label = "a,b";
  // A title is set on purpose: the badge must still read "Student", so the user type decides
  // before job_title is looked at.
  student->job_title = "Head teacher";
  student->vip_status = 1;
  student->had_superstudent_qualify = true;
  auto cell = std::make_shared<BQHomeHotTableViewCell>();
  cell->setModel(student);
  EXPECT_EQ(cell->label()->text(), "");
  EXPECT_EQ(cell->goodLabel()->text(), "Student");
  EXPECT_TRUE(cell->headImageView()->vImageView()->isHidden()) << "the V badge is a teacher's";
  EXPECT_FALSE(cell->headImageView()->vipImageView()->isHidden());

  // The teacher goes into the student's cell, so both badges have to change over: V from hidden to
  // shown, vip from shown to hidden.
  auto teacher = std::make_shared<BQHomeHotModel>();
  teacher->user_type = "2";
  teacher->vip_status = 1;
  cell->setModel(teacher);
  // Without a job_title a teacher's badge falls back to a stock text instead of staying empty.
  EXPECT_EQ(cell->goodLabel()->text(), cardText("no_title_yet"));
  EXPECT_FALSE(cell->headImageView()->vImageView()->isHidden());
  EXPECT_TRUE(cell->headImageView()->vipImageView()->isHidden());
  EXPECT_EQ(cell->aboutLabel()->text(), cardText("DefaulfGoodsAbout")) << "no topic";
}

TEST_F(HomeCellsTest, ALongTitleBadgeStops54PointsShortOfTheCardsEdge) {
  auto teacher = std::make_shared<BQDynamicModel>();
  teacher->user_type = "2";
  // Two hundred wide letters need far more room than the card has, so the limit and not the text
  // sets the badge's width.
  teacher->job_title = std::string(200, 'W');
  auto cell = std::make_shared<BQHomeUserListCell>();
  cell->setModel(teacher);
  const auto& badge = cell->goodbg()->frame();
  EXPECT_DOUBLE_EQ(badge.origin.x + badge.size.width, cell->contView()->frame().size.width - 54);
  // The text keeps 20 points less than the badge even when cut, the same margin that is added to a
  // short title below.
  EXPECT_DOUBLE_EQ(cell->goodLabel()->frame().size.width, badge.size.width - 20);

  teacher->job_title = "Tutor";
  // A short title in the same cell has to shrink the badge again: the width becomes that of
  // "Tutor" plus 20, with nothing left of the earlier limit.
  cell->setModel(teacher);
  const double textWidth = NSStringUtils::sizeWithFont("Tutor", cell->goodLabel()->font()).width;
  EXPECT_DOUBLE_EQ(cell->goodbg()->frame().size.width, textWidth + 20);
}

TEST_F(HomeCellsTest, TheUserListAboutLineTellsThePostsKind) {
  auto post = std::make_shared<BQDynamicModel>();
  post->data_type = 3;
  post->image = "p.jpg";
  auto cell = std::make_shared<BQHomeUserListCell>();
  cell->setModel(post);
  EXPECT_EQ(cell->aboutLabel()->text(), cardText("picture"));
  // The picture stays set, so the next check shows that video is chosen before picture. The
  // message added after it beats both.
  post->video = "p.mp4";
  cell->setModel(post);
  EXPECT_EQ(cell->aboutLabel()->text(), cardText("video"));
  post->msg = "Hello there";
  cell->setModel(post);
  EXPECT_EQ(cell->aboutLabel()->text(), "Hello there");
  auto course = std::make_shared<BQDynamicModel>();
  // This record has a picture as well but another data_type, so the line must not say "picture";
  // it shows the text for an item without a message, and contLabel is hidden.
  course->data_type = 1;
  course->image = "c.jpg";
  cell->setModel(course);
  EXPECT_EQ(cell->aboutLabel()->text(), cardText("younofabiao"));
  EXPECT_TRUE(cell->contLabel()->isHidden());
  // The card ends 14 points below the label line.
  const auto& line = cell->label()->frame();
  // The card's height follows from its last line, so a line that moves has to take the card's
  // bottom edge with it.
  EXPECT_DOUBLE_EQ(cell->contView()->frame().size.height, line.origin.y + line.size.height + 14);
}

TEST_F(HomeCellsTest, TheUserListAboutLineFollowsTheLanguage) {
  auto post = std::make_shared<BQDynamicModel>();
  post->data_type = 3;
  post->image = "p.jpg";
  auto cell = std::make_shared<BQHomeUserListCell>();
  cell->setModel(post);
  // Literal texts are compared here, because cardText would change language together with the cell
  // and could not show a switch.
  EXPECT_EQ(cell->aboutLabel()->text(), "[Picture]");
  LangUtil::setUserlanguage("zh-Hans");
  // The model is not set again: the cell has to renew its line on this notice alone.
  NotificationUtil::postNotification("LANGUAGE_UPDATE");
  EXPECT_EQ(cell->aboutLabel()->text(), "[图片]");
}

TEST_F(HomeCellsTest, TheHotHeightMeasureGrowsWithTheAboutLineUpToTwoLines) {
  BQHomeHotModel shortTopic;
  shortTopic.good_topic = "Films";
  BQHomeHotModel longTopic;
  // Four hundred letters run far beyond two lines, so the result shows the cap.
  longTopic.good_topic = std::string(400, 'x') + " words";
  EXPECT_DOUBLE_EQ(BQHomeHotTableViewCell::heightForContent(shortTopic), kHomeCardHeight);
  // The base height already holds one line, so the second adds exactly one line height of the 15
  // point font; further lines add nothing.
  const double twoLines = kHomeCardHeight + ui::Font::systemFontOfSize(15).lineHeight();
  EXPECT_DOUBLE_EQ(BQHomeHotTableViewCell::heightForContent(longTopic), twoLines);
}

TEST_F(HomeCellsTest, TheAvatarIsAskedForAsItsThumbnailUnderTheResourceBase) {
  // The name gains "-s" before its extension: "a.jpg" becomes "a-s.jpg". Only the end is compared,
  // so the test does not depend on the resource base.
  EXPECT_TRUE(plat::text::hasSuffix(HomeCardCell::avatarAddress("a.jpg"), "user/image/a-s.jpg"));
  auto record = std::make_shared<BQHomeHotModel>();
  record->avatar = "a.jpg";
  auto cell = std::make_shared<BQHomeHotTableViewCell>();
  cell->setModel(record);
  // The cell loads the picture by itself after setModel, so the test searches all recorded
  // requests and assumes no position among them.
  ASSERT_TRUE(runUntil([&] {
    for (const auto& r : server_.recordedRequests()) {
      if (plat::text::hasSuffix(r.path, "user/image/a-s.jpg")) return true;
    }
    return false;
  }));
}

// Both cards in one table: the hot page in section 0, the home page in 1.
class CardsSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // Both lists are filled by completion blocks and serve directly as row counts, so the table must
  // be reloaded after they have arrived.
  HomeMgr::HotList hot;
  HomeMgr::DynamicList home;
  std::vector<std::string> tapped;
  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int tableViewNumberOfRowsInSection(ui::TableView&, int section) override {
    return static_cast<int>(section == 0 ? hot.size() : home.size());
  }
  // Makes a new cell for each call. The model is set in the branch, on the concrete type, while
  // the settings shared by both cards go through the HomeCardCell pointer afterwards.
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                    const ui::IndexPath& path) override {
    const size_t row = static_cast<size_t>(path.row);
    const size_t rows = path.section == 0 ? hot.size() : home.size();
    // Captures this, so the source has to stay alive as long as its cells can be tapped; the test
    // holds it until its end.
    auto keep = [this](const std::string& uid) { tapped.push_back(uid); };
    std::shared_ptr<HomeCardCell> cell;
    if (path.section == 0) {
      auto hotCell = std::make_shared<BQHomeHotTableViewCell>();
      hotCell->setModel(hot[row]);
      cell = hotCell;
    } else {
      auto userCell = std::make_shared<BQHomeUserListCell>();
      userCell->setModel(home[row]);
      userCell->arrowView()->setHidden(true);
      cell = userCell;
    }
    cell->setIsTopType(row == 0);
    // Adding one to the row avoids subtracting from an unsigned size. A lone row would be both top
    // and bottom.
    cell->setIsDownType(row + 1 == rows);
    cell->setHeadBlock(keep);
    return cell;
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override {
    return path.section == 0 ? kHomeCardHeight : 115.0;
  }
};

TEST_F(HomeCellsTest, ATableOfBothCardsFromTheServersAnswersIsDrawnAndItsAvatarsTapped) {
  // The uid is a JSON number in these rows, while the tap at the end must hand on the text
  // "200002". Grace has multilive_status 1 and a price of 800, which by the prefix rules reads
  // "Living".
  answer("mainpage/hot/getList", 0, *plat::json::parse(R"([
    {"uid": 200001, "nickname": "Daniel", "user_type": "2", "vip_status": 1, "online_status": 1,
     "job_title": "Senior teacher", "good_topic": "Travel, food, films", "label": "Speaking,Pronunciation",
     "create_time": "1700000000000"},
    {"uid": 200002, "nickname": "Grace", "user_type": "2", "multilive_status": 1,
     "course_title": "Exam skills: reading fast", "course_unit_price": 800, "label": "IELTS"}])"));
  // Mia's count of 3 fits the plain badge and Leo's 120 shows "99+". Leo is offline with
  // live_status 2 and is_best_playback 1, so his prefix is "Highlights".
  answer("v3/mainpage/show", 0, *plat::json::parse(R"([
    {"uid": "100001", "content_owner_uid": "100001", "nickname": "Mia", "user_type": "1", "unread_count": 3,
     "msg": "My first lesson went well!", "data_type": 3, "create_time": "1700000000000"},
    {"uid": "200003", "content_owner_uid": "200003", "nickname": "Leo", "user_type": "2", "unread_count": 120,
     "live_status": 2, "is_best_playback": 1, "label": "Grammar", "data_type": 1}])"));
  auto source = std::make_shared<CardsSource>();
  auto& mgr = HomeMgr::sharedInstance();
  mgr.getHomeHotWithPagesize(20, std::string("0"), [&](const HomeMgr::HotList& l) { source->hot = l; }, nullptr);
  mgr.getHomeDataWithPagesize(20, std::string("-1"), std::string("0"),
                              [&](const HomeMgr::DynamicList& l) { source->home = l; }, nullptr);
  // The two requests are independent, so the wait covers both lists; the row indexes used below
  // need both to be filled.
  ASSERT_TRUE(runUntil([&] { return source->hot.size() == 2 && source->home.size() == 2; }));

  auto table = std::make_shared<ui::TableView>(window_->bounds());
  table->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table->setDataSource(source);
  table->setDelegate(source);
  window_->addSubview(table);
  table->reloadData();
  // Layout is forced so that the cells exist before the snapshot is taken and before
  // cellForRowAtIndexPath is asked for them.
  window_->layoutIfNeeded();

  const auto picture = ui::snapshotImage(*table);
  ASSERT_TRUE(picture);
  EXPECT_DOUBLE_EQ(picture->size().width, table->bounds().size.width);
  // The first card is drawn in white over the grey table.
  const double scale = picture->scale();
  // Turns a point into an index of the row-by-row pixel array. At scale 2, for example, point (30,
  // 100) is column 60 of pixel row 200.
  const auto pixelAt = [&](double x, double y) {
    return picture->pixels()[static_cast<size_t>(y * scale) * picture->pixelWidth() + static_cast<size_t>(x * scale)];
  };
  // Both samples lie at the same height and differ only in x: 5 is in the margin, 30 inside the
  // card.
  EXPECT_NE(pixelAt(30, 100), pixelAt(5, 100)) << "a card beside the margin";
  // A picture file is written only when this variable names a folder, so an ordinary run leaves
  // nothing behind.
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(ui::writeSnapshot(*table, std::string(dir) + "/home-cards.png"));
  }

  // The cast also proves that each section made its own kind of card; a wrong or absent cell gives
  // null and stops the test below.
  auto hotCell = std::dynamic_pointer_cast<BQHomeHotTableViewCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, 1}));
  auto userCell = std::dynamic_pointer_cast<BQHomeUserListCell>(table->cellForRowAtIndexPath(ui::IndexPath{1, 0}));
  ASSERT_TRUE(hotCell && userCell);
  EXPECT_EQ(hotCell->titleLabel()->text(), "Grace");
  // The hot tap goes to the second row and the user tap to the first, so a block tied to the wrong
  // row or section would hand on another uid.
  ASSERT_TRUE(finger_->tapView(*hotCell->headImageView()));
  ASSERT_TRUE(finger_->tapView(*userCell->headImageView()));
  clock_->advanceSeconds(1);
  // Each tap appends one uid, so two entries mean that both blocks ran once, and their order is
  // that of the taps.
  ASSERT_TRUE(runUntil([&] { return source->tapped.size() == 2; }));
  EXPECT_EQ(source->tapped[0], "200002") << "the hot card hands on its uid";
  EXPECT_EQ(source->tapped[1], "100001") << "the user card its owner";
}

}  // namespace homecellstest
