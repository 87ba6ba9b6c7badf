// The learning notes list against the project's local content, as the
// host's local server set serves it: the seeded student's four records
// (a lesson, a live class with a picture, a group chat, a chat) fill the
// drawn list with their users' pictures and the note picture; a finger
// opens a record's notes, and a swipe's action deletes a record's
// favourites on the server.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/feed/LearningNoteViewController.h"
#include "app/feed/MyNoteCell.h"
#include "app/feed/NoteContent.h"
#include "app/feed/NoteDetailViewController.h"
#include "app/feed/NoteModel.h"
#include "app/ui/BaseTableView.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/feed/FeedTestSupport.h"
#include "tests/testnet/LocalContentPictures.h"

namespace learningnotelocaltest {

namespace ui = plat::ui;

constexpr const char* kStudent = "100001";
constexpr const char* kStudentSecret = "5f0c2b7e9a4d41c8b6e3a1d09c7f4e21";
// The colours at the centre of the content's pictures.
uint32_t danielColour() { return localcontentpictures::centreRgb("user/image/local/avatar/200001.jpg"); }
uint32_t wideNotePictureColour() { return localcontentpictures::centreRgb("user/image/local/note/500004.jpg"); }
class LearningNoteLocalContentTest : public feedtest::FeedScreenTest {
 protected:
  void SetUp() override {
    FeedScreenTest::SetUp();
    std::string error;
    ASSERT_TRUE(content_.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    apptest::signIn(kStudent, kStudentSecret);
  }
  void TearDown() override {
    screen_.reset();
    FeedScreenTest::TearDown();
  }
  void open() {
    screen_ = std::make_shared<LearningNoteViewController>();
    screen_->setTag_id(kStudent);
    pushed(screen_);
    waitForPage();
  }
  void waitForPage() {
    ASSERT_TRUE(runUntil([&] { return screen_->pageRequest() && screen_->pageRequest()->isFinished(); }));
    plat::MainLoop::main().runUntilIdle();
  }
  std::shared_ptr<MyNoteCell> visibleCell(int row) {
    return std::dynamic_pointer_cast<MyNoteCell>(
        screen_->tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
  }
  std::string recordAt(int row) const { return screen_->entries()[static_cast<Json::ArrayIndex>(row)]["record_id"].asString(); }

  testnet::LocalContent content_;
  std::shared_ptr<LearningNoteViewController> screen_;
};

TEST_F(LearningNoteLocalContentTest, TheSeededStudentsNotesAreListedAndDrawn) {
  open();
  ASSERT_EQ(screen_->entries().size(), 4u);
  EXPECT_TRUE(screen_->finished());
  // The record with the newest note first: the lesson, the group chat,
  // the chat with Grace, the live class.
  EXPECT_EQ(recordAt(0), "600001");
  EXPECT_EQ(recordAt(1), "@TGS#2000011");
  EXPECT_EQ(recordAt(2), "200002");
  EXPECT_EQ(recordAt(3), "299001");

  window_->layoutIfNeeded();
  auto lesson = visibleCell(0);
  auto group = visibleCell(1);
  auto chat = visibleCell(2);
  auto live = visibleCell(3);
  ASSERT_TRUE(lesson && live && group && chat);
  EXPECT_EQ(lesson->username()->text(), "Oliver Hayes");
  EXPECT_EQ(lesson->labeltype()->text(), LangUtil::langForKey("notetitle1v1", kFeedTextsTable));
  EXPECT_EQ(lesson->labeltext()->text(), "Short a as in cat, long a as in cake.");
  EXPECT_TRUE(lesson->iconVip()->isHidden()) << "a teacher without VIP";
  EXPECT_EQ(live->username()->text(), "Daniel Brooks");
  EXPECT_FALSE(live->iconVip()->isHidden());
  EXPECT_EQ(live->labeltitle()->text(), "Conversation starters");
  EXPECT_EQ(group->labeltype()->text(), "From the group Speaking Club");
  EXPECT_EQ(chat->labeltype()->text(), LangUtil::langForKey("notetitleLT", kFeedTextsTable));
  // The live class's newest note is its wide picture (900 × 300 by
  // "width" and "height"): a third of the box's width high.
  ASSERT_FALSE(live->picture()->isHidden());
  EXPECT_NEAR(live->picture()->frame().height(), (375 - 120) / 3.0, 1e-9);
  EXPECT_EQ(live->pictureAddress(), AppServerMgr::sharedInstance().getResUrl() + "user/image/local/note/500004.jpg");

  ASSERT_TRUE(runUntil([&] {
    return live->picturebig()->image() && live->pictureview()->image() && live->userimage()->image() &&
           live->userimage()->image()->pixelWidth() == 480;
  })) << "the avatar file is 480 pixels wide, the placeholder is not";
  for (const auto& request : answeredRequests()) {
    EXPECT_EQ(request.status, 200) << request.path << ": every request is answered locally";
  }

  window_->layoutIfNeeded();
  auto drawing = drawn(*window_, "learning-notes");
  ASSERT_TRUE(drawing);
  auto pixelOf = [&](const ui::View& view, ui::Point point) { return apptest::pixelOfView(*drawing, view, point); };
  auto centreOf = [&](const ui::View& view) { return apptest::centreOfView(*drawing, view); };
  const ui::Color avatar = centreOf(*live->userimage());
  EXPECT_TRUE(apptest::nearColour(avatar, danielColour())) << apptest::describeColour(avatar);
  const ui::Color picture = centreOf(*live->picture());
  EXPECT_TRUE(apptest::nearColour(picture, wideNotePictureColour())) << apptest::describeColour(picture);
  // The grey panel left of a text, the white row above it, and the
  // round picture's corner shows the row's white.
  const ui::Color panel = pixelOf(*lesson->bgview(), {20, 10});
  EXPECT_TRUE(apptest::nearColour(panel, 0xF7F7F7)) << apptest::describeColour(panel);
  EXPECT_TRUE(apptest::nearColour(pixelOf(*lesson, {200, 5}), 0xFFFFFF));
  const ui::Color corner = pixelOf(*live->userimage(), {1, 1});
  EXPECT_TRUE(apptest::nearColour(corner, 0xFFFFFF)) << apptest::describeColour(corner);
}

TEST_F(LearningNoteLocalContentTest, AFingerOpensARecordsNotesAndASwipeDeletesThem) {
  open();
  window_->layoutIfNeeded();
  auto live = visibleCell(3);
  ASSERT_TRUE(live);
  // On the row's head, left of its picture.
  const ui::Point head = live->convertPointToView({30, 60}, nullptr);
  finger_->tap(head);
  pass();
  auto detail = std::dynamic_pointer_cast<NoteDetailViewController>(nav_->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->strid(), "299001");
  EXPECT_EQ(detail->record_type(), kNoteRecordLive);
  EXPECT_TRUE(detail->isTeacher());
  EXPECT_TRUE(detail->isVip());
  ASSERT_TRUE(runUntil([&] { return detail->pageRequest() && detail->pageRequest()->isFinished(); }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(detail->notes().size(), 4u) << "the record's favourites";
  nav_->popViewControllerAnimated(false);
  pass();

  // A swipe on the lesson's row reveals its action; its tap deletes the
  // record's favourites, and the row goes.
  window_->layoutIfNeeded();
  auto lesson = visibleCell(0);
  ASSERT_TRUE(lesson);
  const ui::Point right = lesson->convertPointToView({300, 40}, nullptr);
  finger_->swipe(right, {right.x - 200, right.y});
  pass();
  ASSERT_EQ(lesson->actionButtons().size(), 1u);
  ASSERT_TRUE(finger_->tapView(*lesson->actionButtons()[0]));
  ASSERT_TRUE(runUntil([&] { return screen_->entries().size() == 3; }));
  EXPECT_EQ(recordAt(0), "@TGS#2000011");
  // The list is short: the next page is asked for half a second later, and
  // the list, finished, asks for nothing.
  const auto before = screen_->pageRequest();
  clock_->advanceSeconds(0.6);
  plat::WorkQueue::global().drain();
  plat::MainLoop::main().runUntilIdle();
  settle();
  EXPECT_EQ(screen_->pageRequest(), before);
  // The server keeps the deletion: a new list shows three records.
  nav_->popToRootViewControllerAnimated(false);
  pass();
  open();
  ASSERT_EQ(screen_->entries().size(), 3u);
  EXPECT_EQ(recordAt(0), "@TGS#2000011");
}

}  // namespace learningnotelocaltest
