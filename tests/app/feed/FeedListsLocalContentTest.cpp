// The feed lists and the admiration page against the project's local
// content with the feed service, as the host's local server set serves
// them, signed in as the seeded student: the own feed's two pages (a
// finger on "my" shows the student's post), the interest list of the
// seeded courses, and the admiration page with the others' comments and
// admirations of the student's post (a finger on a voice bubble plays the
// clip). Each is drawn and checked by its pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/chat/BQAudioMgr.h"
#include "app/feed/BQAdmireTableViewCell.h"
#include "app/feed/BQAdmireViewController.h"
#include "app/feed/BQDynamicCell.h"
#include "app/feed/BQDynamicListTableView.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/BQMyDynamicListViewController.h"
#include "app/feed/FeedTexts.h"
#include "app/ui/BQHeadView.h"
#include "platform/AudioPlayer.h"
#include "platform/BuildSettings.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "testnet/appserver/FeedService.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/feed/FeedTestSupport.h"
#include "tests/testnet/LocalContentPictures.h"

namespace feedlistslocaltest {

namespace ui = plat::ui;

constexpr const char* kStudent = "100001";
constexpr const char* kStudentSecret = "5f8e4615283ef15cffbb00c6c82c1115";
using localcontentpictures::centreRgb;
// Expected colours are read from the content's own picture files, so replacing a picture there
// does not call for a change here.
uint32_t secondTeacherColour() { return centreRgb("user/image/local/avatar/200002.jpg"); }
uint32_t studentColour() { return centreRgb("user/image/local/avatar/100001.jpg"); }

class FeedListsLocalContentTest : public feedtest::FeedScreenTest {
 protected:
  void SetUp() override {
    FeedScreenTest::SetUp();
    // A random suffix gives each test its own folder, so runs at the same time do not write into
    // each other's files.
    std::random_device device;
    files_ = std::filesystem::temp_directory_path() / ("tavolen-feedlists-" + std::to_string(device()));
    std::string error;
    // A failed ASSERT here keeps the test body from running, while TearDown still does. The order
    // matters: the content goes to the server, then the feed service is installed on it, and only
    // then does the student sign in.
    ASSERT_TRUE(content_.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    feed_ = std::make_unique<testnet::FeedService>(server_);
    ASSERT_TRUE(feed_->install(files_.string(), &error)) << error;
    apptest::signIn(kStudent, kStudentSecret);
    BQAudioMgr::resetForTesting();
  }
  // Playback and the page stop first, while the server is still up. The folder is removed after
  // the service that was given it, and the error code keeps a failed removal from throwing.
  void TearDown() override {
    BQAudioMgr::resetForTesting();
    screen_.reset();
    FeedScreenTest::TearDown();
    feed_.reset();
    std::error_code ec;
    std::filesystem::remove_all(files_, ec);
  }
  // Judges the HTTP status only; a refusal inside an answer with status 200 would not show here.
  // Called at the end of a test, so that it covers all that was asked on the way.
  void everyRequestSucceeded() const {
    for (const auto& request : server_.recordedRequests()) {
      EXPECT_TRUE(request.status >= 200 && request.status < 300) << request.path << ": " << request.status;
    }
  }
  // One pixel, at the view's centre, stands for the whole view, so the view must be in sight when
  // the window is drawn.
  ui::Color at(const ui::Image& drawing, const ui::View& view) const { return apptest::centreOfView(drawing, view); }

  std::filesystem::path files_;
  testnet::LocalContent content_;
  std::unique_ptr<testnet::FeedService> feed_;
  ui::ViewController::Ptr screen_;
};

TEST_F(FeedListsLocalContentTest, TheOwnFeedShowsTheStudentsPostOnMy) {
  auto mine = std::make_shared<BQMyDynamicListViewController>();
  screen_ = mine;
  pushed(mine);
  // Both lists load although only one is in sight, so the wait covers the two of them and every
  // request still open.
  ASSERT_TRUE(runUntil([&] {
    return mine->myList()->sourceData().size() == 1 && mine->allList()->sourceData().size() == 3 && allAnswered();
  }));
  pass();
  // "All": her own post and the followed teachers', newest first.
  std::vector<std::string> all;
  for (const auto& post : mine->allList()->sourceData()) all.push_back(post->record_id);
  EXPECT_EQ(all, (std::vector<std::string>{"400003", "400002", "400001"}));
  EXPECT_TRUE(mine->allList()->noNotiView()->isHidden());
  // A finger on "my": its page.
  const ui::Rect my = mine->segmentControl()->rectForSegmentAtIndex(1);
  // The segment's centre is converted from the control to the window, since the finger taps in
  // window coordinates.
  finger_->tap(mine->segmentControl()->convertPointToView(my.center(), nullptr));
  pass();
  EXPECT_EQ(mine->segmentControl()->selectedSegmentIndex(), 1);
  EXPECT_TRUE(mine->myList()->scrollsToTop());
  // The two lists lie side by side, so the second one is shown at an offset of exactly one width.
  EXPECT_DOUBLE_EQ(mine->scrollView()->contentOffset().x, mine->scrollView()->bounds().width());
  const auto post = mine->myList()->sourceData()[0];
  EXPECT_EQ(post->record_id, "400003");
  EXPECT_EQ(post->msg, "Ordered my coffee in English today!");
  window_->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<BQDynamicCell>(mine->myList()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  // Pictures and names arrive after the rows. The pixel widths, 640 and 240, identify the served
  // files; merely having an image would also be true of a placeholder.
  ASSERT_TRUE(runUntil([&] {
    const auto picture = cell->mainImageView()->image();
    const auto avatar = cell->headImageView()->imageView()->image();
    return picture && picture->pixelWidth() == 640 && avatar && avatar->pixelWidth() == 240 &&
           cell->topName()->text() == "Mia Chen";
  }));
  pass();
  window_->layoutIfNeeded();
  auto picture = drawn(*window_, "feed-my-list");
  ASSERT_TRUE(picture);
  // Compares the drawn pixel with the centre of the source file, which shows that the right
  // picture is on screen and not just held by the view.
  const ui::Color shown = at(*picture, *cell->mainImageView());
  EXPECT_TRUE(apptest::nearColour(shown, centreRgb("user/image/local/post/400003.jpg"))) << apptest::describeColour(shown);
  const ui::Color author = at(*picture, *cell->headImageView()->imageView());
  EXPECT_TRUE(apptest::nearColour(author, studentColour())) << apptest::describeColour(author);
  everyRequestSucceeded();
}

TEST_F(FeedListsLocalContentTest, TheInterestListShowsTheSeededCourses) {
  auto list = std::make_shared<BQDynamicListViewController>();
  // Type 5 is the list whose title is the text "Lovely". It is set before the push, as loading the
  // page depends on it.
  list->setType(5);
  screen_ = list;
  pushed(list);
  ASSERT_TRUE(runUntil([&] { return list->sourceData().size() == 2 && allAnswered(); }));
  pass();
  window_->layoutIfNeeded();
  EXPECT_EQ(list->title(), feedtexts::text("Lovely"));
  auto cell = std::dynamic_pointer_cast<BQDynamicCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->model()->record_id, "300001");
  auto picture = drawn(*window_, "feed-interest-list");
  ASSERT_TRUE(picture);
  // The teacher's orange V is drawn on the row's avatar, and the row's
  // picture is the grey placeholder (the course names none).
  const ui::Color badge = at(*picture, *cell->headImageView()->vImageView());
  // Bounds and not an exact colour, as the edge of a small badge blends with what lies under it.
  // White fails on blue, and a grey fails because it cannot have red above 0.8 and blue below 0.4.
  EXPECT_TRUE(badge.red > 0.8 && badge.green > 0.5 && badge.blue < 0.4) << apptest::describeColour(badge);
  const ui::Color placeholder = at(*picture, *cell->mainImageView());
  EXPECT_FALSE(apptest::nearColour(placeholder, 0xFFFFFF)) << apptest::describeColour(placeholder);
  EXPECT_EQ(cell->topName()->text(), "Daniel Brooks");
  everyRequestSucceeded();
}

TEST_F(FeedListsLocalContentTest, TheAdmirationPageShowsWhatOthersDidToTheStudentsPost) {
  auto page = std::make_shared<BQAdmireViewController>();
  screen_ = page;
  pushed(page);
  // The layout runs inside the condition, so rows are built as the data comes in and not only
  // after the wait.
  ASSERT_TRUE(runUntil([&] {
    window_->layoutIfNeeded();
    return page->data().size() == 4 && allAnswered();
  }));
  window_->layoutIfNeeded();
  // Looks the cell up anew each time; null if the row has no cell or one of another class.
  auto row = [&](int r) {
    return std::dynamic_pointer_cast<BQAdmireTableViewCell>(page->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)));
  };
  // Three kinds of entry in a fixed order: row 0 a voice comment of four seconds, row 1 an
  // admiration, which shows its image, and row 2 a written comment.
  auto voice = row(0);
  ASSERT_TRUE(voice);
  EXPECT_FALSE(voice->voiceView()->isHidden());
  EXPECT_EQ(voice->voiceTimeLab()->text(), "4\"");
  EXPECT_FALSE(row(1)->admireImage()->isHidden());
  EXPECT_EQ(row(2)->tagsLab()->text(), "Well done, Mia!");
  ASSERT_TRUE(runUntil([&] {
    const auto cover = voice->cover()->image();
    const auto avatar = voice->avatar()->image();
    // The served picture, not the placeholder (which is as wide).
    return cover && cover->pixelWidth() > 100 && cover->name().empty() && avatar && avatar->pixelWidth() == 240 &&
           voice->name()->text() == "Grace Miller";
  }));
  pass();
  window_->layoutIfNeeded();
  auto picture = drawn(*window_, "feed-admire");
  ASSERT_TRUE(picture);
  const ui::Color cover = at(*picture, *voice->cover());
  EXPECT_TRUE(apptest::nearColour(cover, centreRgb("user/image/local/post/400003.jpg")))
      << apptest::describeColour(cover);
  const ui::Color avatar = at(*picture, *voice->avatar());
  EXPECT_TRUE(apptest::nearColour(avatar, secondTeacherColour())) << apptest::describeColour(avatar);
  const ui::Color bubble = at(*picture, *voice->voiceBgIamge());
  // Any colour but white will do: it is enough that the bubble's background was drawn.
  EXPECT_FALSE(apptest::nearColour(bubble, 0xFFFFFF)) << apptest::describeColour(bubble);

  // A finger on the bubble: the clip comes from the resource base and plays.
  ASSERT_TRUE(finger_->tapView(*voice->voiceView()));
  // Animation starts with the tap itself, while the clip may still be on its way; only the playing
  // has to be waited for.
  EXPECT_TRUE(voice->voiceImage()->isAnimating());
  ASSERT_TRUE(runUntil([&] {
    // Asked for again at every turn, because there may be no player until the clip has come.
    const auto& player = BQAudioMgr::sharedInstance().player();
    return player && player->isPlaying();
  }));
  everyRequestSucceeded();
}

}  // namespace feedlistslocaltest
