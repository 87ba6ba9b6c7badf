// The note page against the project's local content, as the host's local
// server set serves it: the seeded student's favourites of the live class
// 299001 fill the page, their pictures and the teacher's avatar come from
// the content's files (thumbnail first), the drawn screen shows them, and a
// finger on a picture row opens the big-picture viewer at that picture.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/core/AppServerMgr.h"
#include "app/feed/NoteDetailCell.h"
#include "app/feed/NoteDetailViewController.h"
#include "app/feed/NoteModel.h"
#include "app/ui/BaseTableView.h"
#include "app/ui/LookBigPicViewController.h"
#include "platform/MainLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/feed/FeedTestSupport.h"
#include "tests/testnet/LocalContentPictures.h"

namespace notedetaillocaltest {

namespace ui = plat::ui;

// The seeded student and the teacher of the live class.
constexpr const char* kStudent = "100001";
constexpr const char* kStudentSecret = "5f0c2b7e9a4d41c8b6e3a1d09c7f4e21";
constexpr const char* kTeacherAvatar = "local/avatar/200001.jpg";
// The colours at the centre of the content's pictures.
uint32_t teacherColour() { return localcontentpictures::centreRgb(std::string("user/image/") + kTeacherAvatar); }
uint32_t notePictureColour() { return localcontentpictures::centreRgb("user/image/local/note/500002.jpg"); }
uint32_t wideNotePictureColour() { return localcontentpictures::centreRgb("user/image/local/note/500004.jpg"); }
class NoteDetailLocalContentTest : public feedtest::FeedScreenTest {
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
  std::shared_ptr<NoteDetailCell> visibleCell(int row) {
    return std::dynamic_pointer_cast<NoteDetailCell>(
        screen_->tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
  }
  static std::string stored(const std::string& name) {
    return AppServerMgr::sharedInstance().getResUrl() + "user/image/" + name;
  }

  testnet::LocalContent content_;
  std::shared_ptr<NoteDetailViewController> screen_;
};

TEST_F(NoteDetailLocalContentTest, TheStudentsFavouritesOfALiveClassShowWithTheirPictures) {
  screen_ = std::make_shared<NoteDetailViewController>();
  screen_->setStrid("299001");
  screen_->setRecord_type(kNoteRecordLive);
  screen_->setStrusername("Daniel Brooks");
  screen_->setStrimage(kTeacherAvatar);
  screen_->setStrtime("1/31/2027");
  screen_->setIsTeacher(true);
  screen_->setIsVip(true);
  pushed(screen_);
  ASSERT_TRUE(runUntil([&] { return screen_->pageRequest() && screen_->pageRequest()->isFinished(); }));
  plat::MainLoop::main().runUntilIdle();

  // The four favourites of the record, oldest first; the page ends there.
  ASSERT_EQ(screen_->notes().size(), 4u);
  EXPECT_TRUE(screen_->finished());
  EXPECT_EQ(screen_->notes()[0]["id"].asString(), "500001");
  EXPECT_EQ(screen_->notes()[3]["id"].asString(), "500004");
  ASSERT_TRUE(screen_->titleLabel());
  EXPECT_EQ(screen_->titleLabel()->text(), "Conversation starters");
  EXPECT_FALSE(screen_->vipImage()->isHidden());

  // The cells are on screen; their pictures and the avatar come in.
  window_->layoutIfNeeded();
  auto picture = visibleCell(1);
  auto wide = visibleCell(3);
  ASSERT_TRUE(picture);
  ASSERT_TRUE(wide);
  EXPECT_EQ(picture->pictureAddress(), stored("local/note/500002.jpg"));
  EXPECT_EQ(wide->thumbnailAddress(), stored("local/note/500004-s.jpg"));
  // 900 × 300 given as "width" and "height": a third of the box's width;
  // 640 × 352 whole in its box, below the 170 points a box shows at most.
  EXPECT_NEAR(wide->picture()->frame().height(), (375 - 106) / 3.0, 1e-9);
  EXPECT_NEAR(picture->picture()->frame().height(), (375 - 106) * 352 / 640.0, 1e-9);
  EXPECT_LT(picture->picture()->frame().height(), 170);
  ASSERT_TRUE(runUntil([&] {
    return picture->picturebig()->image() && picture->pictureview()->image() && wide->picturebig()->image() &&
           screen_->headImage()->image() && screen_->headImage()->image()->pixelWidth() == 480;
  })) << "the avatar file is 480 pixels wide, the placeholder is not";
  EXPECT_EQ(picture->picturebig()->image()->pixelWidth(), 640);
  EXPECT_EQ(picture->pictureview()->image()->pixelWidth(), 160) << "the thumbnail";
  for (const auto& request : answeredRequests()) {
    EXPECT_EQ(request.status, 200) << request.path << ": every request is answered locally";
  }

  window_->layoutIfNeeded();
  auto drawing = drawn(*window_, "note-detail-favourites");
  ASSERT_TRUE(drawing);
  auto pixelOf = [&](const ui::View& view, ui::Point point) { return apptest::pixelOfView(*drawing, view, point); };
  auto centreOf = [&](const ui::View& view) { return apptest::centreOfView(*drawing, view); };
  const ui::Color avatar = centreOf(*screen_->headImage());
  EXPECT_TRUE(apptest::nearColour(avatar, teacherColour())) << apptest::describeColour(avatar);
  const ui::Color first = centreOf(*picture->picture());
  EXPECT_TRUE(apptest::nearColour(first, notePictureColour())) << apptest::describeColour(first);
  const ui::Color second = centreOf(*wide->picture());
  EXPECT_TRUE(apptest::nearColour(second, wideNotePictureColour())) << apptest::describeColour(second);
  // A text row's grey left of its text, the header's white right of the name.
  auto text = visibleCell(0);
  ASSERT_TRUE(text);
  const ui::Color panel = pixelOf(*text, {20, 10});
  EXPECT_TRUE(apptest::nearColour(panel, 0xF7F7F7)) << apptest::describeColour(panel);
  EXPECT_TRUE(apptest::nearColour(pixelOf(*screen_->headerView(), {300, 8}), 0xFFFFFF));
  // Below the box of the 640 × 352 picture, shown whole: the row's grey.
  EXPECT_TRUE(apptest::nearColour(pixelOf(*picture, {100, 10 + (375 - 106) * 352 / 640.0 + 5}), 0xF7F7F7));

  // A finger on the second picture (the row's middle is in its box): the
  // viewer at it.
  const ui::Rect box = wide->picture()->convertRectToView(wide->picture()->bounds(), nullptr);
  const ui::Rect row = wide->convertRectToView(wide->bounds(), nullptr);
  ASSERT_TRUE(box.contains(row.center()));
  ASSERT_TRUE(finger_->tapView(*wide));
  pass();
  auto viewer = std::dynamic_pointer_cast<LookBigPicViewController>(nav_->topViewController());
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->index(), 1);
  ASSERT_EQ(viewer->bigImgArr().size(), 2u);
  EXPECT_EQ(viewer->bigImgArr()[0], stored("local/note/500002.jpg"));
  EXPECT_EQ(viewer->bigImgArr()[1], stored("local/note/500004.jpg"));
  // Once its picture came in, the viewer shows it across the screen on black.
  ASSERT_TRUE(runUntil([&] {
    window_->layoutIfNeeded();
    auto shown = plat::ui::snapshotImage(*window_);
    return shown && apptest::nearColour(shown->pixelAt(shown->pixelWidth() / 2, shown->pixelHeight() / 2),
                                        wideNotePictureColour());
  }));
  auto viewed = drawn(*window_, "note-detail-viewer");
  ASSERT_TRUE(viewed);
  EXPECT_TRUE(apptest::nearColour(viewed->pixelAt(viewed->pixelWidth() / 2, viewed->pixelHeight() / 4), 0x000000));
}

TEST_F(NoteDetailLocalContentTest, TheLiveClassesCoursewareAndTheSharePageAreServed) {
  screen_ = std::make_shared<NoteDetailViewController>();
  screen_->setIsCourseware(true);
  screen_->setStrid("299001");
  screen_->setRecord_type(kNoteRecordLive);
  screen_->setStrusername("Daniel Brooks");
  screen_->setStrimage(kTeacherAvatar);
  pushed(screen_);
  ASSERT_TRUE(runUntil([&] { return screen_->pageRequest() && screen_->pageRequest()->isFinished(); }));
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(screen_->notes().size(), 2u);
  EXPECT_EQ(screen_->notes()[1]["id"].asString(), "550002");
  EXPECT_NE(screen_->timeLabel()->text(), "");
  // The courseware's picture shows whole in its box, its last line too:
  // the box is as high as the picture at the box's width, below the 170
  // points that cut a taller one, and the picture view no higher than it.
  window_->layoutIfNeeded();
  auto page = std::dynamic_pointer_cast<NoteDetailCell>(
      screen_->tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(page);
  const double height = (375 - 106) * 440 / 800.0;
  EXPECT_NEAR(page->picture()->frame().height(), height, 1e-9);
  EXPECT_LT(height, 170);
  EXPECT_LE(page->picturebig()->frame().height(), page->picture()->frame().height() + 1e-9);

  screen_->share();
  ASSERT_TRUE(runUntil([&] { return screen_->shareRequest() && screen_->shareRequest()->isFinished(); }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(shareView::sharedInstance()->url(),
            AppServerMgr::sharedInstance().getResUrl() + "share/courseware/1/299001.html");
}

}  // namespace notedetaillocaltest
