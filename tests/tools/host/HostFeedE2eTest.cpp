// The host from the find-teacher tab to a post's page, beside the test's
// own local server set: the seeded student signs in, searches for the
// seeded teacher, and a result's comment button opens the post's page,
// filled from the local content (the post, its picture and author, then
// its comments, with a reply the student sends) and pictured; every
// request the application sent was answered.
#include <cmath>

#include "platform/ui/Image.h"
#include "tests/testnet/LocalContentPictures.h"
#include "tests/tools/host/HostE2eSupport.h"

namespace hostfeede2etest {

namespace fs = std::filesystem;

constexpr const char* kPhone = "13800000001";  // the seeded student's
constexpr uint64_t kTinyId = 1100001;
constexpr const char* kFindTab = "one_v2";
constexpr const char* kSearchButton = "found_search";
constexpr const char* kCommentButton = "comments";
constexpr const char* kTeacher = "Daniel";
constexpr const char* kAuthor = "Daniel Brooks";
constexpr const char* kPostText = "Five phrases that make small talk easy. Which one do you use most?";
constexpr const char* kFirstComment = "Great list, Daniel.";
constexpr const char* kReply = "Thanks, Daniel!";
constexpr const char* kDetailScreen = "BQDynamicDetailViewController";
// The colours at the centre of the post's picture and of its author's
// avatar, read from the content's files.
uint32_t postPictureColour() { return localcontentpictures::centreRgb("user/image/local/post/400001.jpg"); }
uint32_t authorColour() { return localcontentpictures::centreRgb("user/image/local/avatar/200001.jpg"); }
constexpr double kJpegTolerance = 0.05;
// Where the page draws them, in points of the 375-point-wide screen: the
// post starts under the 64-point navigation bar with its 64-point head
// bar, over which the 90-point avatar sits at (8, 8).
constexpr double kScreenWidth = 375;
constexpr double kTop = 64;
constexpr double kAvatarCentre = 8 + 45;
constexpr double kPictureTop = kTop + 64;

bool near(const plat::ui::Color& pixel, uint32_t rgb) {
  const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  return std::abs(pixel.red - r) < kJpegTolerance && std::abs(pixel.green - g) < kJpegTolerance &&
         std::abs(pixel.blue - b) < kJpegTolerance;
}

// Whether the picture shows the post's picture and its author's avatar
// where the page draws them.
bool showsThePost(const plat::ui::Image& picture) {
  const double scale = picture.pixelWidth() / kScreenWidth;
  auto at = [&](double x, double y) {
    return picture.pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
  };
  return near(at(kScreenWidth / 2, kPictureTop + kScreenWidth / 2), postPictureColour()) &&
         near(at(kAvatarCentre, kTop + kAvatarCentre), authorColour());
}

TEST(HostFeedE2eTest, ASearchedTeachersPostOpensItsPageFilledFromTheLocalContent) {
  hoste2e::SetInFolder run("feed-e2e");
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kPhone, kTinyId));

  // The find-teacher tab's search, for the teacher by name.
  ASSERT_EQ(tavolen.command(std::string("tap ") + kFindTab), "ok");
  ASSERT_EQ(tavolen.command(std::string("tap ") + kSearchButton), "ok");
  ASSERT_EQ(tavolen.command(std::string("type ") + kTeacher), "ok");
  ASSERT_EQ(tavolen.command("return"), "ok");
  // His post, the newest found, under the row of users; its comment button
  // is below the screen's edge until the list scrolls.
  ASSERT_EQ(tavolen.command(std::string("wait ") + kAuthor), "ok");
  ASSERT_EQ(tavolen.command(std::string("scroll ") + kPostText), "ok");
  ASSERT_EQ(tavolen.command(std::string("wait ") + kPostText), "ok");
  ASSERT_EQ(tavolen.command(std::string("scroll ") + kCommentButton), "ok");

  // The result's comment button: the post's page, the post at once, its
  // counts and comments from the server.
  ASSERT_EQ(tavolen.command(std::string("tap ") + kCommentButton), "ok");
  std::string dump;
  bool opened = false;
  hoste2e::until([&] {
    dump = hoste2e::dumpOf(tavolen.command("tree"));
    opened = dump.find(std::string("top screen ") + kDetailScreen + "\n") != std::string::npos &&
             hoste2e::requestsTo(run.set, "/liveapi/v2/dynamic/getComment") > 0;
    return opened || dump.empty();
  });
  ASSERT_TRUE(opened) << dump;
  EXPECT_NE(dump.find(std::string("\"") + kPostText + "\""), std::string::npos) << dump;
  EXPECT_NE(dump.find(std::string("\"") + kAuthor + "\""), std::string::npos) << dump;
  EXPECT_EQ(hoste2e::requestsTo(run.set, "/liveapi/v2/dynamic/info"), 1u) << "the counts, once";

  // Pictured once the post's picture and the author's avatar came in;
  // pictured again until then, within the test's overall limit.
  bool pictured = false;
  hoste2e::until([&] {
    if (tavolen.command("snapshot feed-detail") != "ok") return true;
    const auto picture =
        plat::ui::Image::imageWithContentsOfFile(hoste2e::newestPicture(run.shots(), "-feed-detail.png").string());
    pictured = picture && showsThePost(*picture);
    return pictured || !picture;
  });
  EXPECT_TRUE(pictured) << "the post's picture and its author's avatar in " << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), kDetailScreen)) << run.shots();

  // A reply to the post from the page's own comment button: sent, kept,
  // and the page scrolled to its end, where the comments show.
  ASSERT_EQ(tavolen.command(std::string("tap ") + kCommentButton), "ok");
  ASSERT_EQ(tavolen.command(std::string("type ") + kReply), "ok");
  ASSERT_EQ(tavolen.command("return"), "ok");
  EXPECT_EQ(tavolen.command(std::string("wait ") + kReply), "ok");
  EXPECT_EQ(tavolen.command(std::string("wait ") + kFirstComment), "ok");
  EXPECT_EQ(hoste2e::requestsTo(run.set, "/liveapi/v2/dynamic/comment"), 1u);
  ASSERT_EQ(tavolen.command("snapshot feed-detail-comments"), "ok");

  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  for (const auto& request : run.set.appServer().recordedRequests()) {
    EXPECT_TRUE(request.status >= 200 && request.status < 300) << request.path << ": " << request.status;
  }
  run.set.stop();
}

}  // namespace hostfeede2etest
