// The note page against scripted answers: what its page requests carry and
// how a full page allows another, the empty page's texts in both modes,
// the header of each record kind, the rows' heights and picture boxes on
// two screen widths, the share request and its panel, the row tap that
// opens the big-picture viewer, deleting favourites (the last one closes
// the screen), and answers that change nothing or come too late.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/feed/NoteContent.h"
#include "app/feed/NoteDetailCell.h"
#include "app/feed/NoteDetailViewController.h"
#include "app/feed/NoteModel.h"
#include "app/ui/BaseTableView.h"
#include "app/ui/LookBigPicViewController.h"
#include "app/ui/NoDataView.h"
#include "app/ui/RefreshCustomText.h"
#include "app/ui/ReportUtil.h"
#include "platform/BuildSettings.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace notedetailtest {

namespace ui = plat::ui;

// The answers and the checks share these values. The times count in milliseconds, so a step of
// 1000 is one second.
constexpr const char* kRecord = "300001";
constexpr int64_t kFirstTime = 1799049600000;
// A relative address. The screen puts the resource address and "user/image/" before it, and the
// thumbnail gets "-s" in front of the extension.
constexpr const char* kImage = "2027/01/02/100001-1.jpg";

// Expected texts are looked up in the feed's own table instead of being spelled out, so a change
// of wording does not break the tests.
std::string texts(const char* key) { return LangUtil::langForKey(key, kFeedTextsTable); }

// Writes a note's content the way savedNote() nests it: as JSON text inside a string field.
std::string compact(const Json::Value& value) { return plat::json::write(value, plat::json::Style::kCompact); }

// A saved note of the record as the page answers send it.
Json::Value savedNote(int id, int64_t time, int contentType, const Json::Value& content, int recordType = 1) {
  // The id and the time travel as strings, the two kinds as numbers, and the content as a string
  // of JSON, not as a nested object. The code that reads a note has to parse that string a second
  // time.
  Json::Value note(Json::objectValue);
  note["id"] = std::to_string(id);
  note["record_id"] = kRecord;
  note["create_time"] = std::to_string(time);
  note["record_type"] = recordType;
  note["content_type"] = contentType;
  note["content"] = compact(content);
  return note;
}

// The title in the content is what a live class's header shows from its first note. The record
// type can be set apart from the screen's own kind, so that tests can make the two disagree.
Json::Value textNote(int id, int64_t time, const std::string& text, int recordType = 1) {
  Json::Value content(Json::objectValue);
  content["text"] = text;
  content["title"] = "Speaking for beginners";
  return savedNote(id, time, kSavedNoteText, content, recordType);
}

// A picture note whose size is given with the keys "width" and "height".
Json::Value pictureNote(int id, int64_t time, double width, double height, const std::string& image = kImage) {
  // A width and height of 0 stand for a picture without a known size.
  Json::Value content(Json::objectValue);
  content["imageurl"] = image;
  content["width"] = width;
  content["height"] = height;
  return savedNote(id, time, kSavedNotePicture, content);
}

// `count` notes, texts and pictures in turn, ids from `firstId`, a second
// apart.
Json::Value page(int count, int firstId = 1) {
  // The time follows from the id: note 20 has kFirstTime + 20000, which is the cursor expected
  // after a page of 20. Even positions are texts and odd ones pictures, so a page starts with a
  // text and row 19 of a full page is a picture.
  Json::Value notes(Json::arrayValue);
  for (int i = 0; i < count; ++i) {
    const int id = firstId + i;
    const int64_t time = kFirstTime + id * 1000;
    notes.append(i % 2 ? pictureNote(id, time, 640, 480) : textNote(id, time, "note " + std::to_string(id)));
  }
  return notes;
}

// Adds to the feed fixture one screen and the helpers that drive it. The helpers call the screen's
// table methods directly, as the table would, so a row can be checked without being scrolled into
// view.
class NoteDetailTest : public feedtest::FeedScreenTest {
 protected:
  void TearDown() override {
    // The fixture's own reference goes first, while the things the base class set up still exist.
    screen_.reset();
    FeedScreenTest::TearDown();
  }
  // Both modes answer with the same kind of page but have their own addresses, so a scripted
  // answer must go to the one the mode asks.
  static std::string listApi(bool courseware) {
    return courseware ? NoteDetailViewController::kCoursewareListApi : NoteDetailViewController::kFavoritesListApi;
  }
  // A new screen of the record in the mode, its opener's fields set, pushed
  // with the first page answered; returns once that answer was handled.
  void open(bool courseware, int64_t kind, const Json::Value& firstPage, bool teacherVip = false) {
    // The answer has to be in place before the screen is pushed, because pushing it already sends
    // the first page request. The fields are set before that too, since the request and the header
    // are made from them.
    answer(listApi(courseware), 0, firstPage);
    screen_ = std::make_shared<NoteDetailViewController>();
    screen_->setIsCourseware(courseware);
    screen_->setStrid(kRecord);
    screen_->setRecord_type(kind);
    screen_->setStrusername("Daniel Brooks");
    screen_->setStrimage("local/avatar/200001.jpg");
    screen_->setStrtime("3/4/2027");
    screen_->setStrtitle("Evening group");
    screen_->setIsTeacher(teacherVip);
    screen_->setIsVip(teacherVip);
    pushed(screen_);
    waitForPage();
  }
  // Waits until the last page request was answered and handled.
  void waitForPage() {
    // Call this after the new request was started: a request that finished earlier would meet the
    // condition at once. The ASSERT macros return from the function they stand in, which is why
    // these helpers return void.
    ASSERT_TRUE(runUntil([&] {
      const auto& request = screen_->pageRequest();
      return request && request->isFinished();
    }));
    // A finished request may still have its result queued for the main loop. Running the loop
    // until it is idle lets the screen take the answer in before the test looks.
    plat::MainLoop::main().runUntilIdle();
  }
  BaseTableView& table() { return *screen_->tableview(); }
  // This is the count the screen reports from its notes. Tests ask the table for its own count as
  // well where it matters that the table was reloaded.
  int rows() { return screen_->tableViewNumberOfRowsInSection(table(), 0); }
  std::shared_ptr<NoteDetailCell> cellAt(int row) {
    // Gives null when the screen returns a cell of another class, so a test can assert on it
    // before using it.
    return std::dynamic_pointer_cast<NoteDetailCell>(
        screen_->tableViewCellForRowAtIndexPath(table(), ui::IndexPath::forRow(row, 0)));
  }
  double heightAt(int row) {
    // The screen may give no height. That becomes -1, which no real row height equals, so the
    // comparison fails instead of passing by chance.
    return screen_->tableViewHeightForRowAtIndexPath(table(), ui::IndexPath::forRow(row, 0)).value_or(-1);
  }
  // Searches the view itself rather than asking noDataView(), because that accessor names one view
  // and could not show that a second one had been added.
  std::vector<std::shared_ptr<NoDataView>> emptyViews() {
    std::vector<std::shared_ptr<NoDataView>> found;
    for (const auto& v : screen_->view()->subviews()) {
      if (auto empty = std::dynamic_pointer_cast<NoDataView>(v)) found.push_back(empty);
    }
    return found;
  }
  // The swipe action of the row, run.
  void swipeDelete(int row) {
    // Only starts the deletion. The row goes when the server's answer was handled, so callers wait
    // for the result with runUntil().
    auto actions = screen_->tableViewEditActionsForRowAtIndexPath(table(), ui::IndexPath::forRow(row, 0));
    ASSERT_EQ(actions.size(), 1u);
    ASSERT_TRUE(actions[0].handler);
    actions[0].handler(actions[0], ui::IndexPath::forRow(row, 0));
  }

  std::shared_ptr<NoteDetailViewController> screen_;
};

TEST_F(NoteDetailTest, PagesGoByTheLastNotesTimeAndOnlyAFullPageAllowsAnother) {
  // Twenty notes match the page size of 20, the smallest page that leaves the paging open.
  open(false, kNoteRecordLive, page(20));
  const auto first = lastTo(NoteDetailViewController::kFavoritesListApi);
  EXPECT_EQ(first.method, "GET");
  EXPECT_EQ(fieldOf(first, "record_id"), kRecord);
  // A first page has no note to continue after and sends -1 in place of a time.
  EXPECT_EQ(fieldOf(first, "create_time"), "-1");
  EXPECT_EQ(fieldOf(first, "page_size"), "20");
  EXPECT_EQ(fieldOf(first, "record_type"), "<missing>") << "favourites are asked for by record alone";
  EXPECT_EQ(fieldOf(first, "login_uid"), feedtest::kUid);
  EXPECT_EQ(rows(), 20);
  EXPECT_FALSE(screen_->finished()) << "a full page allows another";
  EXPECT_EQ(screen_->cursor(), std::to_string(kFirstTime + 20 * 1000));
  EXPECT_TRUE(emptyViews().empty());

  // A pull-up: the next page, after the last note's time; fewer than 20
  // end the paging.
  answer(NoteDetailViewController::kFavoritesListApi, 0, page(7, 21));
  // The answer holds notes 21 to 27. Seven is less than the page size, so the rows grow to 27 and
  // the paging ends.
  screen_->refreshFooter()->beginRefreshing();
  waitForPage();
  const auto second = lastTo(NoteDetailViewController::kFavoritesListApi);
  EXPECT_EQ(fieldOf(second, "create_time"), std::to_string(kFirstTime + 20 * 1000));
  EXPECT_EQ(rows(), 27);
  EXPECT_EQ(table().numberOfRowsInSection(0), 27);
  EXPECT_TRUE(screen_->finished());
  EXPECT_FALSE(screen_->refreshFooter()->isRefreshing());
  EXPECT_EQ(ToolObject::getStringValueInDic(screen_->notes()[26], "id"), "27");

  // Another pull-up asks for nothing and ends at once.
  const auto last = screen_->pageRequest();
  // Each page request is a new object, so finding the same pointer afterwards proves that nothing
  // was sent.
  screen_->refreshFooter()->beginRefreshing();
  EXPECT_FALSE(screen_->refreshFooter()->isRefreshing());
  EXPECT_EQ(screen_->pageRequest(), last);

  // A pull-down starts over.
  answer(NoteDetailViewController::kFavoritesListApi, 0, page(3, 101));
  // The paging had ended, yet a pull-down still sends a request: starting over is not held back by
  // finished(). The three notes replace the 27 instead of joining them.
  screen_->refreshHeader()->beginRefreshing();
  waitForPage();
  EXPECT_EQ(fieldOf(lastTo(NoteDetailViewController::kFavoritesListApi), "create_time"), "-1");
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(ToolObject::getStringValueInDic(screen_->notes()[0], "id"), "101");
  EXPECT_FALSE(screen_->refreshHeader()->isRefreshing());
}

TEST_F(NoteDetailTest, CoursewareIsAskedForByKindAndShowsTheTimeOfEachPagesLastNote) {
  open(true, kNoteRecordLesson, page(20));
  const auto first = lastTo(NoteDetailViewController::kCoursewareListApi);
  EXPECT_EQ(fieldOf(first, "record_type"), "2");
  EXPECT_EQ(fieldOf(first, "create_time"), "-1");
  EXPECT_EQ(screen_->timeLabel()->text(), NoteContent::timeText(std::to_string(kFirstTime + 20 * 1000)));
  // Guards the check above, which would also hold if both texts were empty.
  EXPECT_NE(screen_->timeLabel()->text(), "");

  answer(NoteDetailViewController::kCoursewareListApi, 0, page(2, 21));
  // The argument says whether to start over: false asks for the page after the cursor and adds its
  // notes, true asks for the first page and replaces them.
  screen_->loaddata(false);
  waitForPage();
  EXPECT_EQ(rows(), 22);
  EXPECT_EQ(screen_->timeLabel()->text(), NoteContent::timeText(std::to_string(kFirstTime + 22 * 1000)));

  // An empty page leaves the time; the empty view it brings stays.
  answer(NoteDetailViewController::kCoursewareListApi, 0, Json::Value(Json::arrayValue));
  // With no last note there is no time to take, so the label keeps the time of note 22 although
  // the rows are gone.
  screen_->loaddata(true);
  waitForPage();
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(screen_->timeLabel()->text(), NoteContent::timeText(std::to_string(kFirstTime + 22 * 1000)));
  ASSERT_TRUE(screen_->noDataView());
  answer(NoteDetailViewController::kCoursewareListApi, 0, page(1, 1));
  screen_->loaddata(true);
  waitForPage();
  const std::string shown = screen_->timeLabel()->text();
  EXPECT_EQ(shown, NoteContent::timeText(std::to_string(kFirstTime + 1000)));
  EXPECT_TRUE(screen_->finished());
  EXPECT_EQ(emptyViews().size(), 1u) << "the screen does not remove it";
}

TEST_F(NoteDetailTest, AnEmptyFirstPageShowsTheModesTextsOnce) {
  // Favourites show two lines of text when empty, courseware only one.
  struct Case {
    bool courseware;
    const char* first;
    const char* second;  // nullptr: the second line is hidden
  };
  for (const Case& c : {Case{false, "nodata2", "nodata3"}, Case{true, "nodata1", nullptr}}) {
    SCOPED_TRACE(c.first);
    // Each round opens a new screen, so the old one is popped at the end of the round to give the
    // next the same starting point.
    open(c.courseware, kNoteRecordLesson, Json::Value(Json::arrayValue));
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(screen_->finished());
    ASSERT_EQ(emptyViews().size(), 1u);
    auto empty = emptyViews()[0];
    EXPECT_EQ(empty, screen_->noDataView());
    EXPECT_EQ(empty->firstLabel()->text(), texts(c.first));
    // An empty text on both sides would satisfy the comparison before it.
    EXPECT_FALSE(empty->firstLabel()->text().empty());
    if (c.second) {
      EXPECT_FALSE(empty->secondLabel()->isHidden());
      EXPECT_EQ(empty->secondLabel()->text(), texts(c.second));
    } else {
      EXPECT_TRUE(empty->secondLabel()->isHidden());
    }
    // Empty again: still one.
    screen_->loaddata(true);
    waitForPage();
    EXPECT_EQ(emptyViews().size(), 1u);
    nav_->popToRootViewControllerAnimated(false);
    pass();
  }
  // A page with notes shows none.
  open(false, kNoteRecordLesson, page(1));
  EXPECT_TRUE(emptyViews().empty());
  EXPECT_FALSE(screen_->noDataView());
}

TEST_F(NoteDetailTest, TheHeaderNamesTheUserAndTheRecordsKindInEachMode) {
  struct Case {
    int64_t kind;
    bool courseware;
    const char* kindKey;  // nullptr: the opener's title
    bool share;
  };
  // Live classes and lessons can be shared, persons and groups cannot, and this does not depend on
  // the mode. The kind's text does depend on it for the first two, while a group shows the title
  // its opener passed in.
  const Case cases[] = {
      {kNoteRecordLive, false, "ZBK", true},        {kNoteRecordLive, true, "kjtitlezb", true},
      {kNoteRecordLesson, false, "notetitle1v1", true}, {kNoteRecordLesson, true, "kjtitle1v1", true},
      {kNoteRecordPerson, false, "notetitleLT", false}, {kNoteRecordPerson, true, "notetitleLT", false},
      {kNoteRecordGroup, false, nullptr, false},     {kNoteRecordGroup, true, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + (c.courseware ? " courseware" : " favourites"));
    // The empty page keeps the first note from changing the header. Only the lesson rounds have a
    // teacher with VIP, so the badge is checked both shown and hidden.
    open(c.courseware, c.kind, Json::Value(Json::arrayValue), c.kind == kNoteRecordLesson);
    EXPECT_EQ(screen_->title(), texts(c.courseware ? "KJ" : "detail"));
    EXPECT_EQ(screen_->nameLabel()->text(), "Daniel Brooks");
    EXPECT_EQ(screen_->kindLabel()->text(), c.kindKey ? texts(c.kindKey) : "Evening group");
    // In courseware the opener's time is not used: the label waits for the last note of a page,
    // and this page has none.
    EXPECT_EQ(screen_->timeLabel()->text(), c.courseware ? "" : "3/4/2027");
    EXPECT_EQ(screen_->vipImage()->isHidden(), c.kind != kNoteRecordLesson) << "a teacher with VIP shows the badge";
    auto share = screen_->navigationItem()->rightBarButtonItem();
    ASSERT_EQ(share != nullptr, c.share);
    if (share) {
      EXPECT_EQ(share->title(), texts("share"));
    }
    EXPECT_EQ(screen_->headImage()->frame(), ui::Rect(8, 15, 35, 35));
    EXPECT_EQ(screen_->nameLabel()->frame(), ui::Rect(53, 15, 150, 16));
    EXPECT_EQ(screen_->kindLabel()->frame().origin, (ui::Point{53, 38}));
    // Only a live class's header waits for its title line.
    EXPECT_EQ(screen_->headerView()->frame().height(), c.kind == kNoteRecordLive ? 31 : 58);
    EXPECT_FALSE(screen_->titleLabel());
    nav_->popToRootViewControllerAnimated(false);
    pass();
  }
}

TEST_F(NoteDetailTest, ALiveClassesFirstNoteNamesItsTitleUnderTheKind) {
  struct Case {
    const char* what;
    int64_t kind;
    int firstNoteKind;
    bool titleLine;
  };
  // The title line needs both sides to say live class: the kind given to the screen and the record
  // type of the first note. The second and third case each break one of the two.
  const Case cases[] = {
      {"a live class's note", kNoteRecordLive, kNoteRecordLive, true},
      {"a live class whose note says otherwise", kNoteRecordLive, kNoteRecordLesson, false},
      {"a lesson's note of a live class", kNoteRecordLesson, kNoteRecordLive, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json::Value notes(Json::arrayValue);
    notes.append(textNote(1, kFirstTime, "first", c.firstNoteKind));
    open(false, c.kind, notes);
    ASSERT_EQ(screen_->titleLabel() != nullptr, c.titleLine);
    if (c.titleLine) {
      auto line = screen_->titleLabel();
      EXPECT_EQ(line->text(), "Speaking for beginners");
      EXPECT_EQ(line->frame().origin, (ui::Point{53, 63}));
      EXPECT_GT(line->frame().height(), 0);
      EXPECT_EQ(line->superview(), screen_->headerView().get());
      // The header grows to end 12 below the line. With the line at 63 and, say, 20 high, the
      // header would be 95 high.
      EXPECT_DOUBLE_EQ(screen_->headerView()->frame().height(), line->frame().maxY() + 12);
      EXPECT_EQ(table().tableHeaderView(), screen_->headerView());
    }
    nav_->popToRootViewControllerAnimated(false);
    pass();
  }
}

TEST_F(NoteDetailTest, RowsAreTheirTextOrTheirPictureBoxOnEachScreenWidth) {
  struct Case {
    const char* what;
    double screenWidth;
    double pictureWidth;
    double pictureHeight;
    double box;
    double inner;
  };
  // The picture's width is the screen's less 106: 269 on 375 and 214 on 320. The height follows
  // the picture's shape, and the box shows at most 170 of it. At 214 wide, 3000 by 1000 gives
  // 71.3, which fits, while 1000 by 3000 gives 642, which is cut to 170. Without a size the
  // picture counts as a square, 269 or 214 high, and is cut the same way.
  const Case cases[] = {
      {"no size: a square in a 170 box", 375, 0, 0, 170, 269},
      {"no size on a narrow screen", 320, 0, 0, 170, 214},
      {"wide on a narrow screen", 320, 3000, 1000, 214.0 / 3, 214.0 / 3},
      {"wide", 375, 3000, 1000, 269.0 / 3, 269.0 / 3},
      {"tall: the box shows its top", 320, 1000, 3000, 170, 642},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The override comes before the window and the screen, so that both are made at this case's
    // width.
    plat::BuildSettings::shared().overrideForTesting("device.screenWidth", c.screenWidth);
    openWindow();
    Json::Value notes(Json::arrayValue);
    notes.append(textNote(1, kFirstTime, "a text note"));
    notes.append(pictureNote(2, kFirstTime + 1, c.pictureWidth, c.pictureHeight));
    open(false, kNoteRecordLesson, notes);
    // 53 is left free on each side of the box.
    const double boxWidth = c.screenWidth - 106;
    auto picture = cellAt(1);
    ASSERT_TRUE(picture);
    // A picture row has 10 above and 10 below its box. The heights are thirds in two of the cases,
    // so they are compared within a tolerance.
    EXPECT_NEAR(heightAt(1), c.box + 20, 1e-9);
    // The static height function must agree with what the table is told, or rows and cells would
    // differ in height.
    EXPECT_NEAR(NoteDetailViewController::gethight(screen_->notes()[1]), c.box + 20, 1e-9);
    EXPECT_FALSE(picture->picture()->isHidden());
    EXPECT_TRUE(picture->labeltext()->isHidden());
    EXPECT_TRUE(picture->picture()->clipsToBounds());
    EXPECT_EQ(picture->picture()->frame().origin, (ui::Point{53, 10}));
    EXPECT_NEAR(picture->picture()->frame().width(), boxWidth, 1e-9);
    EXPECT_NEAR(picture->picture()->frame().height(), c.box, 1e-9);
    // The inner view keeps the full scaled height and starts at the top of the box, and the box
    // clips what hangs below. That is how a tall picture shows its top.
    EXPECT_NEAR(picture->picturebig()->frame().height(), c.inner, 1e-9);
    EXPECT_EQ(picture->picturebig()->frame().origin, (ui::Point{0, 0}));
    EXPECT_NEAR(picture->contentBottom(), 10 + c.box + 10, 1e-9);
    EXPECT_FALSE(picture->imgline()->isHidden()) << "a separator above every row but the first";
    EXPECT_EQ(picture->pictureAddress(), AppServerMgr::sharedInstance().getResUrl() + "user/image/" + kImage);
    EXPECT_EQ(picture->thumbnailAddress(),
              AppServerMgr::sharedInstance().getResUrl() + "user/image/2027/01/02/100001-1-s.jpg");

    auto text = cellAt(0);
    ASSERT_TRUE(text);
    const ui::Size size = NoteDetailCell::textSize("a text note", c.screenWidth);
    EXPECT_GT(size.height, 0);
    // A text row has 8 above and 8 below its text, which makes the 16.
    EXPECT_NEAR(heightAt(0), size.height + 16, 1e-9);
    EXPECT_TRUE(text->picture()->isHidden());
    EXPECT_EQ(text->labeltext()->text(), "a text note");
    EXPECT_EQ(text->labeltext()->frame(), ui::Rect(ui::Point{48, 8}, size));
    EXPECT_TRUE(text->imgline()->isHidden());
    EXPECT_EQ(text->pictureAddress(), "");
    // The delete decoration waits beyond the right edge, as high as the row shows.
    EXPECT_EQ(text->deleteview()->frame(), ui::Rect(c.screenWidth, 0, 77, 8 + size.height + 8));
    nav_->popToRootViewControllerAnimated(false);
    pass();
  }
}

TEST_F(NoteDetailTest, ANoteOfAnotherKindShowsAsAPictureAndAMissingKindAsAText) {
  Json::Value content(Json::objectValue);
  // The content holds both a text and an image address, so only the content type can decide what
  // is shown. Type 0 counts as a text here, and the unknown type 7 as a picture.
  content["text"] = "words";
  content["imageurl"] = kImage;
  Json::Value notes(Json::arrayValue);
  notes.append(savedNote(1, kFirstTime, 0, content));
  notes.append(savedNote(2, kFirstTime + 1, 7, content));
  notes.append(savedNote(3, kFirstTime + 2, kSavedNoteText, content));
  open(false, kNoteRecordLesson, notes);
  EXPECT_TRUE(cellAt(0)->picture()->isHidden());
  EXPECT_EQ(cellAt(0)->labeltext()->text(), "words");
  EXPECT_FALSE(cellAt(1)->picture()->isHidden());
  EXPECT_TRUE(cellAt(2)->picture()->isHidden());
  // A reused cell forgets its picture.
  auto cell = cellAt(1);
  // A table hands a cell on to another row, so setdata() has to undo what the earlier note left.
  // Otherwise the text row would keep the old picture and its address.
  cell->setdata(notes[2], ui::IndexPath::forRow(0, 0));
  EXPECT_TRUE(cell->picture()->isHidden());
  EXPECT_EQ(cell->pictureAddress(), "");
  EXPECT_FALSE(cell->picturebig()->image());
}

TEST_F(NoteDetailTest, SharingAsksForTheNotesPageAndShowsItInThePanel) {
  struct Case {
    bool courseware;
    const char* api;
    const char* uid;  // "<missing>" in courseware mode
  };
  for (const Case& c : {Case{false, NoteDetailViewController::kFavoritesShareApi, feedtest::kUid},
                        Case{true, NoteDetailViewController::kCoursewareShareApi, "<missing>"}}) {
    SCOPED_TRACE(c.api);
    // The panel is one object shared by the whole process, so what an earlier round or test left
    // in it has to go first.
    shareView::sharedInstance()->resetForTesting();
    open(c.courseware, kNoteRecordLive, page(1));
    // The answer's data is a bare path. The panel must get it with the resource address in front.
    answer(c.api, 0, Json::Value("share/notes/300001.html"));
    auto item = screen_->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    item->perform();
    // There is no share request before the button was used, hence the check for null ahead of
    // isFinished().
    ASSERT_TRUE(runUntil([&] { return screen_->shareRequest() && screen_->shareRequest()->isFinished(); }));
    plat::MainLoop::main().runUntilIdle();
    const auto request = lastTo(c.api);
    EXPECT_EQ(fieldOf(request, "record_id"), kRecord);
    EXPECT_EQ(fieldOf(request, "record_type"), "1");
    // fieldOf() gives "<missing>" for a field the request does not have, so the courseware case
    // checks that no uid is sent at all.
    EXPECT_EQ(fieldOf(request, "uid"), c.uid);
    auto& panel = *shareView::sharedInstance();
    EXPECT_EQ(panel.url(), AppServerMgr::sharedInstance().getResUrl() + "share/notes/300001.html");
    EXPECT_EQ(panel.text(), texts("GH"));
    EXPECT_EQ(panel.title(), "Daniel Brooks");
    EXPECT_TRUE(panel.isHideNow());
    ASSERT_TRUE(panel.thebgview());
    EXPECT_EQ(panel.thebgview()->superview(), nav_->view().get());
    nav_->popToRootViewControllerAnimated(false);
    pass();
  }
  // A refusal shows nothing.
  shareView::sharedInstance()->resetForTesting();
  open(false, kNoteRecordLesson, page(1));
  // The refusal carries a path as well, so the test fails if the screen looks at the data without
  // looking at the code.
  answer(NoteDetailViewController::kFavoritesShareApi, 1, Json::Value("share/never.html"));
  screen_->share();
  ASSERT_TRUE(runUntil([&] { return screen_->shareRequest() && screen_->shareRequest()->isFinished(); }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_FALSE(shareView::sharedInstance()->thebgview());
  EXPECT_EQ(shareView::sharedInstance()->url(), "");
}

TEST_F(NoteDetailTest, APictureRowOpensTheViewerAtThatPictureAndATextRowNothing) {
  Json::Value notes(Json::arrayValue);
  notes.append(textNote(1, kFirstTime, "before"));
  // The pictures are rows 1 and 3 of the table but 0 and 1 among the pictures. Tapping row 3 must
  // therefore open the viewer at index 1.
  notes.append(pictureNote(2, kFirstTime + 1, 640, 480, "a/first.jpg"));
  notes.append(textNote(3, kFirstTime + 2, "between"));
  notes.append(pictureNote(4, kFirstTime + 3, 640, 480, "http://pictures.test/second.png"));
  open(false, kNoteRecordLesson, notes);
  screen_->tableViewDidSelectRowAtIndexPath(table(), ui::IndexPath::forRow(2, 0));
  EXPECT_EQ(nav_->topViewController(), screen_);
  EXPECT_FALSE(ui::Application::sharedApplication().isStatusBarHidden());

  screen_->tableViewDidSelectRowAtIndexPath(table(), ui::IndexPath::forRow(3, 0));
  auto viewer = std::dynamic_pointer_cast<LookBigPicViewController>(nav_->topViewController());
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->index(), 1);
  // A relative address is completed with the resource address; one that is already whole stays as
  // it is.
  const std::vector<std::string> urls{AppServerMgr::sharedInstance().getResUrl() + "user/image/a/first.jpg",
                                      "http://pictures.test/second.png"};
  EXPECT_EQ(viewer->bigImgArr(), urls);
  EXPECT_EQ(viewer->smallImgArr(), urls);
  EXPECT_TRUE(ui::Application::sharedApplication().isStatusBarHidden());
}

TEST_F(NoteDetailTest, OnlyFavouritesAreDeletedAndTheLastOneClosesTheScreen) {
  // Courseware: no row can be edited.
  open(true, kNoteRecordLesson, page(2));
  EXPECT_FALSE(screen_->tableViewCanEditRowAtIndexPath(table(), ui::IndexPath::forRow(0, 0)));
  EXPECT_TRUE(screen_->tableViewEditActionsForRowAtIndexPath(table(), ui::IndexPath::forRow(0, 0)).empty());
  nav_->popToRootViewControllerAnimated(false);
  pass();

  int reloads = 0;
  // Only the address of this variable matters: it identifies the observer when registering and
  // again when removing it.
  const int observer = 0;
  NotificationUtil::registerNotification(&observer, [&](const plat::Notification&) { ++reloads; },
                                         kReloadListViewNotification);
  open(false, kNoteRecordLesson, page(2));
  EXPECT_TRUE(screen_->tableViewCanEditRowAtIndexPath(table(), ui::IndexPath::forRow(0, 0)));
  const auto actions = screen_->tableViewEditActionsForRowAtIndexPath(table(), ui::IndexPath::forRow(0, 0));
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].title, "          ") << "the row's own decoration shows";
  EXPECT_EQ(actions[0].backgroundColor, ui::Color::fromBytes(0xf2, 0xf2, 0xf2));

  // One of two: its row goes.
  answer(kFavoritesDeleteApi, 0, Json::Value(Json::objectValue));
  swipeDelete(0);
  ASSERT_TRUE(runUntil([&] { return rows() == 1; }));
  EXPECT_EQ(fieldOf(lastTo(kFavoritesDeleteApi), "ids"), "1");
  EXPECT_EQ(lastTo(kFavoritesDeleteApi).method, "POST");
  EXPECT_EQ(ToolObject::getStringValueInDic(screen_->notes()[0], "id"), "2");
  EXPECT_EQ(table().numberOfRowsInSection(0), 1);
  EXPECT_EQ(nav_->topViewController(), screen_);
  // The list is told only when the last favourite goes, not after each deletion.
  EXPECT_EQ(reloads, 0);

  // A refusal leaves the row and ends the editing.
  table().setEditing(true, false);
  answer(kFavoritesDeleteApi, 1, Json::Value());
  swipeDelete(0);
  ASSERT_TRUE(runUntil([&] { return !table().isEditing(); }));
  EXPECT_EQ(rows(), 1);

  // The last one: the list is told and the screen closes.
  answer(kFavoritesDeleteApi, 0, Json::Value(Json::objectValue));
  swipeDelete(0);
  ASSERT_TRUE(runUntil([&] { return reloads == 1; }));
  EXPECT_EQ(fieldOf(lastTo(kFavoritesDeleteApi), "ids"), "2");
  EXPECT_EQ(rows(), 0);
  // Lets the closing of the screen finish before the top of the stack is checked.
  pass();
  EXPECT_EQ(nav_->topViewController(), root_);
  // The callback holds a reference to the local counter, so it must not stay registered after the
  // test ends.
  NotificationUtil::removeObserver(&observer);
}

TEST_F(NoteDetailTest, AShortListAfterADeletionAsksForTheNextPageHalfASecondLater) {
  // The screen is made tall enough that the rows left do not fill it. The nine remaining picture
  // rows are at most 190 high each, 1710 together, and the ten short texts do not make up the rest
  // of 3000.
  plat::BuildSettings::shared().overrideForTesting("device.screenHeight", 3000);
  openWindow();
  open(false, kNoteRecordLesson, page(20));
  answer(kFavoritesDeleteApi, 0, Json::Value(Json::objectValue));
  answer(NoteDetailViewController::kFavoritesListApi, 0, page(4, 21));
  const auto before = screen_->pageRequest();
  // Row 19 is the last note, the one whose time is the cursor. Deleting it shows whether the
  // cursor moves with the deletion.
  swipeDelete(19);
  ASSERT_TRUE(runUntil([&] { return rows() == 19; }));
  EXPECT_EQ(screen_->pageRequest(), before) << "not at once";
  clock_->advanceSeconds(0.45);
  // Work that came due too early would run here and replace the request, so the check below does
  // not pass just because nothing had run yet.
  plat::WorkQueue::global().drain();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(screen_->pageRequest(), before) << "not before half a second";
  clock_->advanceSeconds(0.05);
  ASSERT_TRUE(runUntil([&] { return screen_->pageRequest() != before; }));
  waitForPage();
  // Still the time of note 20, though it is deleted. The time of note 19 is not used.
  EXPECT_EQ(fieldOf(lastTo(NoteDetailViewController::kFavoritesListApi), "create_time"),
            std::to_string(kFirstTime + 20 * 1000))
      << "the cursor of the last page";
  // 19 rows were left and the new page adds 4.
  EXPECT_EQ(rows(), 23);
}

TEST_F(NoteDetailTest, AnotherCodeChangesNothingAndAFailureEndsTheRefreshing) {
  open(false, kNoteRecordLesson, page(20));
  // Another code: neither the notes nor the refresh control change.
  answer(NoteDetailViewController::kFavoritesListApi, 1, page(5, 21));
  screen_->refreshFooter()->beginRefreshing();
  waitForPage();
  EXPECT_EQ(rows(), 20);
  EXPECT_FALSE(screen_->finished());
  EXPECT_TRUE(screen_->refreshFooter()->isRefreshing());
  // The control is still refreshing at this point, so the test ends it itself before it turns to
  // the other case.
  screen_->refreshFooter()->endRefreshing();

  // No answer: the control ends, the notes stay.
  server_.setAnswer("/liveapi/" + std::string(NoteDetailViewController::kFavoritesListApi),
                    testnet::Answer::text(500, "down"));
  screen_->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(screen_->refreshHeader()->isRefreshing());
  waitForPage();
  EXPECT_FALSE(screen_->refreshHeader()->isRefreshing());
  EXPECT_EQ(rows(), 20);
}

TEST_F(NoteDetailTest, AFirstPageAskedForAgainOutrunsTheEarlierAnswer) {
  // The first request's answer is held until the second one was shown.
  struct Gate {
    // The mutex guards both fields below, which the server's thread and the test's thread share.
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int calls = 0;
    void open() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
      }
      // Notified after the lock is let go, so the thread that wakes can take the mutex at once.
      changed.notify_all();
    }
  };
  // Shared with the route's handler, which the server may keep longer than this test's local
  // variables live.
  auto gate = std::make_shared<Gate>();
  // Whatever happens below, the server's thread is let go.
  struct Opener {
    std::shared_ptr<Gate> gate;
    // Runs on a failed ASSERT too. Without it the held handler would go on waiting until its 20
    // seconds are over.
    ~Opener() { gate->open(); }
  } opener{gate};
  testnet::Route route;
  route.handler = [gate](const testnet::RecordedRequest&) {
    std::unique_lock<std::mutex> lock(gate->mutex);
    if (++gate->calls == 1) {
      // Waiting releases the mutex, so the handler of the second request can enter, count itself
      // and answer while the first is held.
      gate->changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate->release; });
      return testnet::Answer::envelope(0, "", page(3, 1));
    }
    return testnet::Answer::envelope(0, "", page(5, 11));
  };
  server_.setRoute("/liveapi/" + std::string(NoteDetailViewController::kFavoritesListApi), route);
  // open() cannot be used here: it waits for the first page, and that answer is being held.
  screen_ = std::make_shared<NoteDetailViewController>();
  screen_->setStrid(kRecord);
  screen_->setRecord_type(kNoteRecordLesson);
  pushed(screen_);
  // Kept because loaddata() puts a new request in its place, and the test later has to wait for
  // this one.
  const auto earlier = screen_->pageRequest();
  ASSERT_TRUE(earlier);
  // The second request may start only after the server has counted the first. Otherwise the two
  // could arrive in the other order and the wrong one would be held.
  ASSERT_TRUE(runUntil([&] {
    std::lock_guard<std::mutex> lock(gate->mutex);
    return gate->calls == 1;
  }));
  screen_->loaddata(true);
  waitForPage();
  EXPECT_EQ(rows(), 5);
  gate->open();
  ASSERT_TRUE(runUntil([&] { return earlier->isFinished(); }));
  // Gives the late answer its chance to be handled; only after that does the count of 5 show that
  // it was ignored.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(rows(), 5) << "the older answer is dropped";
  EXPECT_EQ(ToolObject::getStringValueInDic(screen_->notes()[0], "id"), "11");
}

}  // namespace notedetailtest
