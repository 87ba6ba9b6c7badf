// The find-teacher building blocks together, as the find-teacher screen
// holds them: a carousel of the server's adverts, a turned table of member
// row cells and a turned table of course cards, filled from the loopback
// application server's answer and resource pictures, drawn, and tapped
// with a finger: the follow button reaches FollowMgr, a carousel page the
// click delegate and a course card the screen up the responder chain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/home/find/FindTeacherCell.h"
#include "app/home/find/GoodTeacherCell.h"
#include "app/home/find/WJAdvertCircle.h"
#include "app/home/find/membercell.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "tests/app/home/FindCardsTestSupport.h"

namespace findstripdrawingtest {

namespace ui = plat::ui;

// Puts a carousel, a strip of teacher cards and a strip of course cards under one small view
// controller and checks them by pixels and by taps. The test asks the loopback server for the
// content, hands the lists to StripScreen and loads two turned tables, for which StripScreen is
// both data source and delegate. Cells turn back by the same angle, so cards stand upright in
// strips that run sideways. Taps come back to StripScreen, which records them in three lists for
// the test to compare. Lists and table tags have to be set before reloadData, because the cells
// are filled from them.
constexpr double kQuarterTurn = 1.5707963;
constexpr double kAdvertHeight = 150;
// Goes into the tags of the select buttons as hundreds, so the teacher at index 1 gets 201.
constexpr int64_t kTeacherTableTag = 2;

// The screen: it holds the lists and hears their taps.
class StripScreen : public ui::ViewController,
                    public ui::TableViewDataSource,
                    public ui::TableViewDelegate,
                    public findteacherdelegate,
                    public GoodTeacherdelegate,
                    public WJAdvertClickDelegate {
 public:
  // Both lists are indexed by table section, one item to a section. A list must not shrink while
  // its table still shows cells, since paths and button tags are used as indices into it.
  Json::Value teachers{Json::arrayValue};
  Json::Value courses{Json::arrayValue};
  // The data source methods tell the tables apart by address; whatever is not teacherTable is
  // treated as the course table.
  std::shared_ptr<ui::TableView> teacherTable;
  std::shared_ptr<ui::TableView> courseTable;
  // Button tags in the order of the taps, kept raw so that the test sees table and index together.
  std::vector<int64_t> selected;
  std::vector<std::string> openedCourses;
  std::vector<std::string> clicked;

  // One section per item, with a single row in each, makes path.section the item's index.
  int numberOfSectionsInTableView(ui::TableView& table) override {
    return static_cast<int>((&table == teacherTable.get() ? teachers : courses).size());
  }
  int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 1; }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override {
    const auto section = static_cast<Json::ArrayIndex>(path.section);
    if (&table == teacherTable.get()) {
      // A teacher cell is turned, sized and given its delegate once, when it is made. A reused
      // cell keeps all that and only gets new data below.
      auto cell = std::dynamic_pointer_cast<FindTeacherCell>(
          table.dequeueReusableCellWithIdentifier(FindTeacherCell::kReuseIdentifier));
      if (!cell) {
        cell = FindTeacherCell::initWithStyle(ui::TableViewCellStyle::Default, FindTeacherCell::kReuseIdentifier);
        cell->setTransform(ui::AffineTransform::makeRotation(kQuarterTurn));
        const ui::Size card = membercell::cardSize();
        // Bounds, not frame: on a turned view the frame is the box around the turned shape, with
        // width and height swapped.
        cell->setBounds(ui::Rect(0, 0, card.width, card.height));
        // The cast goes sideways to another base of this class, so it is checked at run time.
        // shared_from_this needs the screen to be owned by a shared_ptr, as the test's make_shared
        // sees to.
        cell->setDelegate(std::dynamic_pointer_cast<findteacherdelegate>(shared_from_this()));
      }
      // Runs for new and reused cells alike, or a reused card would keep showing its former
      // teacher.
      cell->setdata(teachers[section], path, table.tag());
      return cell;
    }
    // Course cells take their path when constructed and are made afresh on each call, without
    // asking the table for a reusable one.
    auto cell = std::make_shared<GoodTeacherCell>(ui::TableViewCellStyle::Default, "GoodTeacherCell", path);
    cell->setTransform(ui::AffineTransform::makeRotation(kQuarterTurn));
    cell->setBounds(ui::Rect(0, 0, GoodTeacherCell::kCardWidth, 270));
    cell->setdata(courses[section], path);
    return cell;
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) override {
    // The table's vertical axis lies along the strip, so the height of a row is the card's width
    // as seen.
    return &table == teacherTable.get() ? membercell::cardSize().width : GoodTeacherCell::kCardWidth;
  }
  void btn(ui::Button& sender) override { selected.push_back(sender.tag()); }
  void thebtn(ui::Button& sender) override {
    // The tag is the bare course index here, without a table part: tag 0 opens "c1".
    openedCourses.push_back(courses[static_cast<Json::ArrayIndex>(sender.tag())]["course_id"].asString());
  }
  void clickWithUrl(const std::string& url) override { clicked.push_back(url); }
};

// A table turned a quarter turn counter-clockwise, `size` as shown.
std::shared_ptr<ui::TableView> turnedTable(ui::Rect shown) {
  // Made with the sides swapped: for a strip shown 375 wide and 270 high the table is 270 by 375,
  // and the quarter turn brings it to the shown size.
  auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, shown.size.height, shown.size.width));
  table->setTransform(ui::AffineTransform::makeRotation(-kQuarterTurn));
  // The turn is about the centre, so placing the centre puts the turned table exactly over the
  // wanted rectangle.
  table->setCenter(shown.center());
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table->setShowsVerticalScrollIndicator(false);
  table->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  return table;
}

class FindStripDrawingTest : public findcardstest::FindCardsTest {};

TEST_F(FindStripDrawingTest, TheServersTeachersAdvertsAndCoursesAreDrawnAndTapped) {
  // Each picture gets its own colour, so a single pixel tells which one was drawn. The answer
  // below names t1.png, while the file is written as user/image/t1-s.png. No files are written for
  // t3.png and c2.png, so nothing further down may wait for those two.
  ASSERT_TRUE(writePicture("ad/spring.png", ui::Color::fromBytes(220, 80, 60), "Spring", {375, kAdvertHeight}));
  ASSERT_TRUE(writePicture("ad/exam.png", ui::Color::fromBytes(60, 110, 220), "Exam", {375, kAdvertHeight}));
  ASSERT_TRUE(writePicture("user/image/t1-s.png", ui::Color::fromBytes(90, 170, 120), "D", {120, 120}));
  ASSERT_TRUE(writePicture("user/image/t2-s.png", ui::Color::fromBytes(170, 90, 160), "G", {120, 120}));
  ASSERT_TRUE(writePicture("user/image/c1-s.png", ui::Color::fromBytes(240, 190, 60), "IELTS", {300, 300}));
  // The third teacher has the uid of the signed-in user, and the first course has price 0, which
  // the checks on the follow button and on labpay depend on. A course's content is itself JSON
  // held in a string, hence the escaped quotes.
  answer("v3/discovery/loadDefault", 0, parse(R"({
    "adList": [{"res_url": "ad/spring.png", "event_type": 1}, {"res_url": "ad/exam.png", "event_type": 2}],
    "labelTeacherList": [{"label_name": "Speaking", "label_id": "11", "userList": [
      {"uid": "200001", "nickname": "Daniel", "avatar": "t1.png", "vip_status": 1, "isNoticed": false,
       "had_superstudent_qualify": 1},
      {"uid": "200002", "nickname": "Grace", "avatar": "t2.png", "vip_status": 0, "isNoticed": true},
      {"uid": "5001", "nickname": "Me", "avatar": "t3.png", "vip_status": 1, "isNoticed": false}]}],
    "recommendCourseList": [
      {"course_id": "c1", "nickname": "Grace", "course_unit_price": 0,
       "content": "{\"msg\": \"Exam skills: reading fast\", \"image\": \"c1.png\"}"},
      {"course_id": "c2", "nickname": "Daniel", "course_unit_price": 800,
       "content": "{\"msg\": \"Travel English\", \"image\": \"c2.png\"}"}]})"));
  // Set before any tap, so that the follow request finds its answer.
  answer("relation/attention/add", 0);
  Json::Value content;
  Json::Value params(Json::objectValue);
  params["page_size"] = "15";
  // The callback writes to the local content, so the test must stay in this scope until the answer
  // is in. A null value is not an object, which makes isObject the sign of arrival.
  UserMgr::sharedInstance().postApiName(
      "v3/discovery/loadDefault", &params, [&](const Json::Value& envelope) { content = envelope["content"]; },
      nullptr);
  ASSERT_TRUE(runUntil([&] { return content.isObject(); }));

  auto screen = std::make_shared<StripScreen>();
  window_->setRootViewController(screen);
  auto view = screen->view();
  view->setFrame(window_->bounds());
  view->setBackgroundColor(ui::Color::whiteColor());
  const double width = window_->bounds().width();

  auto circle = WJAdvertCircle::initWithFrame(ui::Rect(0, 0, width, kAdvertHeight));
  circle->setDelegate(std::static_pointer_cast<WJAdvertClickDelegate>(screen));
  std::vector<std::string> pictures;
  std::vector<std::string> indices;
  for (Json::ArrayIndex i = 0; i < content["adList"].size(); ++i) {
    pictures.push_back(content["adList"][i]["res_url"].asString());
    // The carousel hands back the text given for a page, so the index as text leads from a click
    // to its entry in adList.
    indices.push_back(std::to_string(i));
  }
  circle->showImages(pictures, indices, true, true);
  view->addSubview(circle);

  const double cardHeight = membercell::cardSize().height;
  screen->teachers = content["labelTeacherList"][0]["userList"];
  screen->teacherTable = turnedTable(ui::Rect(0, kAdvertHeight, width, cardHeight));
  // Has to come before reloadData, because the tag is passed to setdata when a cell is filled.
  screen->teacherTable->setTag(kTeacherTableTag);
  screen->courses = content["recommendCourseList"];
  screen->courseTable = turnedTable(ui::Rect(0, kAdvertHeight + cardHeight, width, 270));
  for (const auto& table : {screen->teacherTable, screen->courseTable}) {
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(screen));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(screen));
    view->addSubview(table);
    table->reloadData();
  }
  window_->layoutIfNeeded();
  // The strip as shown: a quarter turn of the table's bounds.
  const ui::Rect strip = screen->teacherTable->frame();
  // The rounded quarter turn leaves the frame off by a tiny fraction of a point, so the edges are
  // compared with a tolerance.
  EXPECT_NEAR(strip.origin.x, 0, 0.01);
  EXPECT_NEAR(strip.origin.y, kAdvertHeight, 0.01);
  EXPECT_NEAR(strip.size.width, width, 0.01);
  EXPECT_NEAR(strip.size.height, cardHeight, 0.01);

  // Looks the cell up anew on each call instead of holding on to one. It gives null when the table
  // has no such cell, which is why all three are asserted before any is used.
  auto teacherCell = [&](int section) {
    return std::dynamic_pointer_cast<FindTeacherCell>(screen->teacherTable->cellForRowAtIndexPath({section, 0}));
  };
  ASSERT_TRUE(teacherCell(0) && teacherCell(1) && teacherCell(2));
  EXPECT_TRUE(teacherCell(2)->thecell()->btnadd()->isHidden()) << "the signed-in user's own card";
  // Every picture has arrived before the drawing.
  ASSERT_TRUE(runUntil([&] {
    // Slot 1 of the carousel holds the first advert, as the tap on button 1 further down shows by
    // reporting "0". For the avatars an empty image name marks a fetched picture, in contrast to
    // the named one shown until then.
    return circle->image()[1]->image() && teacherCell(0)->thecell()->userimage()->image()->name().empty() &&
           teacherCell(1)->thecell()->userimage()->image()->name().empty();
  }));
  settle();
  window_->layoutIfNeeded();

  const auto picture = ui::snapshotImage(*view);
  ASSERT_TRUE(picture);
  // The picture is written to disk only when the variable is set; the checks below read the one in
  // memory either way.
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(ui::writeSnapshot(*view, std::string(dir) + "/find-strip.png"));
  }
  const double scale = picture->scale();
  const auto pixelAt = [&](ui::Point p) {
    // Points become pixels through the scale: at scale 2 the point (8, 8) is column 16 of row 16.
    // There is no range check, so a point must lie inside the view.
    const auto x = static_cast<size_t>(std::lround(p.x * scale));
    const auto y = static_cast<size_t>(std::lround(p.y * scale));
    return picture->pixels()[y * picture->pixelWidth() + x];
  };
  // Premultiplied ARGB; the points looked at are opaque.
  const auto pixelOfColour = [&](ui::Point p, int r, int g, int b) {
    const uint32_t px = pixelAt(p);
    // Each channel may be off by up to 12, so 220 accepts 208 to 232. The mask leaves just the
    // lowest byte after the shift, which drops alpha and the higher channels.
    const auto near = [](uint32_t got, int want) { return std::abs(static_cast<int>(got & 0xff) - want) < 13; };
    return near(px >> 16, r) && near(px >> 8, g) && near(px, b);
  };
  EXPECT_TRUE(pixelOfColour({8, 8}, 220, 80, 60)) << "the first advert shows";
  // The first card's avatar stands upright at the strip's left: the
  // avatar's centre, then a point of its upper edge region inside the circle.
  const double side = membercell::cardSize().width;
  // The avatar is taken as a square of the card's width, starting 52 below the top of the strip.
  // With a side of 109 its centre is at (54.5, 256.5).
  const ui::Point avatarCentre{side / 2, kAdvertHeight + 52 + side / 2};
  // Looks a quarter of the side away from the centre, which is still well within a circle of half
  // the side.
  EXPECT_TRUE(pixelOfColour({avatarCentre.x, avatarCentre.y + side / 4}, 90, 170, 120))
      << "Daniel's avatar";
  // Cards follow one another at exactly one card width, so the same spot on the next card is one
  // side to the right.
  EXPECT_TRUE(pixelOfColour({avatarCentre.x + side, avatarCentre.y + side / 4}, 170, 90, 160))
      << "Grace's avatar, next along the strip";

  // A finger on the first card's follow button reaches the follow manager.
  ASSERT_TRUE(finger_->tapView(*teacherCell(0)->thecell()->btnadd()));
  // The request has to be counted before its fields are read. The button's change is waited for
  // separately, since the request's arrival does not mean the card has been updated.
  ASSERT_TRUE(runUntil([&] { return countOf("relation/attention/add") == 1; }));
  EXPECT_EQ(fieldOf(lastTo("relation/attention/add"), "target_uid"), "200001");
  ASSERT_TRUE(runUntil([&] { return !teacherCell(0)->thecell()->btnadd()->isEnabled(); }));
  // Elsewhere on the card: the select button, up the chain to the screen.
  ASSERT_TRUE(finger_->tapView(*teacherCell(1)->thecell()->btnselect()));
  // Index 1 in the table with tag 2 gives 1 + 200 = 201, and the single entry shows that the tap
  // on the follow button did not select a card as well.
  EXPECT_EQ(screen->selected, std::vector<int64_t>{1 + 100 * kTeacherTableTag});
  // The carousel's page and a course card.
  ASSERT_TRUE(finger_->tapView(*circle->buttons()[1]));
  EXPECT_EQ(screen->clicked, std::vector<std::string>{"0"});
  auto courseCell = std::dynamic_pointer_cast<GoodTeacherCell>(screen->courseTable->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(courseCell);
  // This course costs 0, and the label is expected to show for it.
  EXPECT_FALSE(courseCell->labpay()->isHidden());
  ASSERT_TRUE(finger_->tapView(*courseCell->btn()));
  // The button's tag 0 was looked up in courses, so the id proves that the tap reached the screen
  // with the right index.
  EXPECT_EQ(screen->openedCourses, std::vector<std::string>{"c1"});
}

}  // namespace findstripdrawingtest
