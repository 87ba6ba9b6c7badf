// The post's page against the project's local content with the feed
// service, as the host's local server set serves them: the seeded post
// 400001 fills the page (its picture, its author, the two rewarders, the
// three comments with their writers' avatars, the voice reply), the drawn
// screen shows them, and fingers on the praise button and on a comment
// (then the reply typed and sent) reach the service, which keeps them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/feed/BQCommentModel.h"
#include "app/feed/BQDynamicCell.h"
#include "app/feed/BQDynamicDetailCell.h"
#include "app/feed/BQDynamicDetailTopCell.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/ui/BQHeadView.h"
#include "platform/MainLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "testnet/appserver/FeedService.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/feed/FeedTestSupport.h"
#include "tests/testnet/LocalContentPictures.h"

namespace feeddetaillocaltest {

namespace ui = plat::ui;

constexpr const char* kStudent = "100001";
constexpr const char* kStudentSecret = "5f0c2b7e9a4d41c8b6e3a1d09c7f4e21";
constexpr const char* kPost = "400001";
// The colours at the centre of the content's pictures.
uint32_t postPictureColour() { return localcontentpictures::centreRgb("user/image/local/post/400001.jpg"); }
uint32_t teacherColour() { return localcontentpictures::centreRgb("user/image/local/avatar/200001.jpg"); }
uint32_t studentColour() { return localcontentpictures::centreRgb("user/image/local/avatar/100001.jpg"); }
uint32_t secondTeacherColour() { return localcontentpictures::centreRgb("user/image/local/avatar/200002.jpg"); }
constexpr double kJpegTolerance = 0.05;
// The widths of the content's pictures, which tell them from placeholders.
constexpr int kAvatarThumbnailPixels = 240;
constexpr int kAvatarPixels = 480;
constexpr int kPostPicturePixels = 640;

bool near(const ui::Color& pixel, uint32_t rgb) {
  const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  return std::abs(pixel.red - r) < kJpegTolerance && std::abs(pixel.green - g) < kJpegTolerance &&
         std::abs(pixel.blue - b) < kJpegTolerance;
}

std::string describe(const ui::Color& c) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X%02X%02X", static_cast<int>(std::lround(c.red * 255)),
                static_cast<int>(std::lround(c.green * 255)), static_cast<int>(std::lround(c.blue * 255)));
  return text;
}

class FeedDetailLocalContentTest : public feedtest::FeedScreenTest {
 protected:
  void SetUp() override {
    FeedScreenTest::SetUp();
    std::random_device device;
    files_ = std::filesystem::temp_directory_path() / ("tavolen-feed-" + std::to_string(device()));
    std::string error;
    ASSERT_TRUE(content_.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    feed_ = std::make_unique<testnet::FeedService>(server_);
    ASSERT_TRUE(feed_->install(files_.string(), &error)) << error;
    apptest::signIn(kStudent, kStudentSecret);
  }
  void TearDown() override {
    screen_.reset();
    FeedScreenTest::TearDown();
    feed_.reset();
    std::error_code ec;
    std::filesystem::remove_all(files_, ec);
  }
  std::shared_ptr<BQDynamicDetailCell> row(int r) const {
    const auto path = ui::IndexPath::forRow(r, BQDynamicDetailViewController::kCommentSection);
    screen_->tableView()->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Bottom, false);
    window_->layoutIfNeeded();
    return std::dynamic_pointer_cast<BQDynamicDetailCell>(screen_->tableView()->cellForRowAtIndexPath(path));
  }
  std::shared_ptr<BQDynamicDetailTopCell> rewards() const {
    return std::dynamic_pointer_cast<BQDynamicDetailTopCell>(screen_->tableView()->cellForRowAtIndexPath(
        ui::IndexPath::forRow(0, BQDynamicDetailViewController::kPostSection)));
  }
  // The avatar came from the content: its file (240 pixels for the
  // thumbnail, 480 for the full picture), not the 100-pixel placeholder.
  static bool pictured(const BQHeadView& head) {
    const auto image = head.imageView()->image();
    return image && (image->pixelWidth() == kAvatarThumbnailPixels || image->pixelWidth() == kAvatarPixels);
  }

  std::filesystem::path files_;
  testnet::LocalContent content_;
  std::unique_ptr<testnet::FeedService> feed_;
  std::shared_ptr<BQDynamicDetailViewController> screen_;
};

TEST_F(FeedDetailLocalContentTest, TheSeededPostFillsThePageAndItsPraiseAndReplyAreKept) {
  screen_ = std::make_shared<BQDynamicDetailViewController>();
  screen_->setDynamic_id(kPost);
  screen_->setType(BQDynamicCell::kTypeHome);
  pushed(screen_);
  ASSERT_TRUE(runUntil([&] { return screen_->model() && screen_->sourceData().size() == 3; }));
  const auto post = screen_->model();
  EXPECT_EQ(post->content_owner_uid, "200001");
  EXPECT_EQ(post->msg, "Five phrases that make small talk easy. Which one do you use most?");
  EXPECT_EQ(post->praise_count, 12);
  EXPECT_EQ(post->comment_count, 3);
  ASSERT_EQ(post->rewardList.size(), 2u);
  // As the server pages them, newest first: the second teacher's comment,
  // the teacher's voice reply to the student, the student's comment.
  const auto& comments = screen_->sourceData();
  EXPECT_EQ(comments[0]->comment_id, "450003");
  EXPECT_EQ(comments[0]->from_uid, "200002");
  EXPECT_EQ(comments[1]->content_type, kCommentVoice);
  EXPECT_EQ(comments[1]->audio, "local/voice/450002.aac");
  EXPECT_EQ(comments[1]->duration, 4);
  EXPECT_EQ(comments[1]->parent_cid, "450001");
  EXPECT_EQ(comments[2]->comment_id, "450001");

  // The post's picture and avatar come in.
  auto cell = screen_->topCell();
  window_->layoutIfNeeded();
  ASSERT_TRUE(runUntil([&] {
    const auto picture = cell->mainImageView()->image();
    return picture && picture->pixelWidth() == kPostPicturePixels && pictured(*cell->headImageView());
  })) << "the full picture after its thumbnail";
  EXPECT_EQ(cell->topName()->text(), "Daniel Brooks");
  EXPECT_EQ(cell->mainContent()->text(), post->msg);
  window_->layoutIfNeeded();
  auto top = drawn(*window_, "feed-detail-post");
  ASSERT_TRUE(top);
  const double scale = top->scale();
  auto centreIn = [&](const ui::Image& drawing, const ui::View& view) {
    const ui::Point at = view.convertPointToView({view.bounds().width() / 2, view.bounds().height() / 2}, nullptr);
    return drawing.pixelAt(static_cast<int>(at.x * scale), static_cast<int>(at.y * scale));
  };
  const ui::Color picture = centreIn(*top, *cell->mainImageView());
  EXPECT_TRUE(near(picture, postPictureColour())) << describe(picture);
  const ui::Color author = centreIn(*top, *cell->headImageView()->imageView());
  EXPECT_TRUE(near(author, teacherColour())) << describe(author);

  // Below the post: the rewarders, then the comments with their writers.
  auto voice = row(1);
  auto last = row(2);
  ASSERT_TRUE(voice);
  ASSERT_TRUE(last);
  auto panel = rewards();
  ASSERT_TRUE(panel) << "the rewarders' row is in sight with the comments";
  const auto avatars = panel->avatars();
  ASSERT_EQ(avatars.size(), 2u);
  auto first = std::dynamic_pointer_cast<BQDynamicDetailCell>(screen_->tableView()->cellForRowAtIndexPath(
      ui::IndexPath::forRow(0, BQDynamicDetailViewController::kCommentSection)));
  ASSERT_TRUE(first);
  ASSERT_TRUE(runUntil([&] {
    return pictured(*avatars[0]) && pictured(*avatars[1]) && pictured(*first->headView()) &&
           pictured(*voice->headView()) && pictured(*last->headView());
  }));
  EXPECT_EQ(first->nameLabel()->text(), "Grace Miller");
  EXPECT_EQ(first->msgLabel()->text(), "Great list, Daniel.");
  EXPECT_FALSE(voice->bubble()->isHidden());
  EXPECT_EQ(voice->nameLabel()->text(), "Daniel Brooks");
  EXPECT_EQ(last->nameLabel()->text(), "Mia Chen");
  EXPECT_EQ(last->msgLabel()->text(), "The second one works every time, thank you!");
  window_->layoutIfNeeded();
  auto lower = drawn(*window_, "feed-detail-comments");
  ASSERT_TRUE(lower);
  struct Avatar {
    const char* what;
    const ui::View* view;
    uint32_t colour;
  };
  const Avatar shown[] = {
      {"the student rewarding", avatars[0]->imageView().get(), studentColour()},
      {"the second teacher rewarding", avatars[1]->imageView().get(), secondTeacherColour()},
      {"the second teacher's comment", first->headView()->imageView().get(), secondTeacherColour()},
      {"the teacher's voice reply", voice->headView()->imageView().get(), teacherColour()},
      {"the student's comment", last->headView()->imageView().get(), studentColour()},
  };
  for (const Avatar& a : shown) {
    const ui::Color pixel = centreIn(*lower, *a.view);
    EXPECT_TRUE(near(pixel, a.colour)) << a.what << ": " << describe(pixel);
  }
  // The voice bubble is drawn where the row shows it, off the white.
  const ui::Color bubble = centreIn(*lower, *voice->bubble());
  EXPECT_FALSE(near(bubble, 0xFFFFFF)) << describe(bubble);

  // A finger on the praise button: kept once for the student.
  screen_->tableView()->setContentOffset({0, 0}, false);
  window_->layoutIfNeeded();
  ASSERT_TRUE(finger_->tapView(*cell->btnPraise()));
  EXPECT_EQ(post->praise_count, 13);
  ASSERT_TRUE(runUntil([&] { return countOf("v2/dynamic/praise") == 1; }));
  ASSERT_TRUE(runUntil([&] { return testnet::FeedService::praiseOf(server_.store(), kPost, kStudent).byViewer; }));

  // A finger on the second teacher's comment, the reply typed and sent.
  ASSERT_TRUE(finger_->tapView(*row(0)));
  pass();
  EXPECT_EQ(screen_->parent_cid(), "450003");
  auto field = screen_->inText()->textInputView();
  field->insertText("Thanks, Grace!");
  field->insertText("\n");
  ASSERT_TRUE(runUntil([&] { return screen_->sourceData().size() == 4; }));
  const auto& reply = *screen_->sourceData().back();
  EXPECT_EQ(reply.comment_id, "450006");
  EXPECT_EQ(reply.parent_cid, "450003");
  EXPECT_EQ(reply.to_uid, "200002");
  EXPECT_EQ(post->comment_count, 4);
  // The service keeps both: a refresh reads the praise into the post and
  // the reply into the first page (placed by the time it was sent).
  screen_->loadData();
  // The refresh is in when the server has answered every request (the
  // page already held four rows before it).
  ASSERT_TRUE(runUntil([&] { return countOf("v2/dynamic/getComment") == 2 && allAnswered(); }));
  ASSERT_TRUE(runUntil([&] { return screen_->sourceData().size() == 4; }));
  EXPECT_EQ(post->praise_count, 13);
  std::shared_ptr<BQCommentModel> kept;
  for (const auto& comment : screen_->sourceData()) {
    if (comment->comment_id == "450006") kept = comment;
  }
  ASSERT_TRUE(kept) << "the reply is on the refreshed page";
  EXPECT_EQ(kept->content, "Thanks, Grace!");
  EXPECT_EQ(kept->parent_cid, "450003");
  EXPECT_EQ(kept->from_uid, kStudent);
  EXPECT_EQ(kept->to_uid, "200002");
  for (const auto& request : answeredRequests()) {
    EXPECT_EQ(request.status, 200) << request.path << ": every request is answered locally";
  }
}

}  // namespace feeddetaillocaltest
