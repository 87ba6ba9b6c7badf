// The host from the find-teacher tab to a post's page, beside the test's
// own local server set: the seeded student signs in, searches for the
// seeded teacher, and a result's comment button opens the post's page,
// filled from the local content (the post, its picture and author, then
// its comments, with a reply the student sends) and pictured; every
// request the application sent was answered.
#include <cmath>

#include "platform/ui/Image.h"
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
// avatar (the content's local/post/400001.jpg and local/avatar/200001.jpg).
constexpr uint32_t kPostPictureColour = 0xF4A261;
constexpr uint32_t kAuthorColour = 0x457B9D;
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

// The newest picture of the folder whose name ends in `suffix`.
fs::path newestPicture(const fs::path& shots, const std::string& suffix) {
  fs::path newest;
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(shots, ec)) {
    const std::string name = file.path().filename().string();
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        (newest.empty() || name > newest.filename().string())) {
      newest = file.path();
    }
  }
  return newest;
}

// Whether the picture shows the post's picture and its author's avatar
// where the page draws them.
bool showsThePost(const plat::ui::Image& picture) {
  const double scale = picture.pixelWidth() / kScreenWidth;
  auto at = [&](double x, double y) {
    return picture.pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
  };
  return near(at(kScreenWidth / 2, kPictureTop + kScreenWidth / 2), kPostPictureColour) &&
         near(at(kAvatarCentre, kTop + kAvatarCentre), kAuthorColour);
}

TEST(HostFeedE2eTest, ASearchedTeachersPostOpensItsPageFilledFromTheLocalContent) {
  const fs::path folder = fs::temp_directory_path() / ("tavolen-feed-e2e-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path shots = folder / "shots";
  host::LocalServerSet set;
  std::string error;
  const uint16_t base = hoste2e::startOnFreePortBase(set, (folder / "servers").string(), &error);
  ASSERT_NE(base, 0) << error;
  hoste2e::skipIntroduction(folder / "data");
  hoste2e::HostProcess tavolen;
  ASSERT_TRUE(tavolen.start({TAVOLEN_PROGRAM, "--data", (folder / "data").string(), "--server-set", "local",
                             "--port-base", std::to_string(base), "--snapshot", shots.string()}));
  hoste2e::signInByPhone(tavolen, set, kPhone, kTinyId);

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
  for (int i = 0; i < 400 && !opened; ++i) {
    dump = hoste2e::dumpOf(tavolen.command("tree"));
    opened = dump.find(std::string("top screen ") + kDetailScreen + "\n") != std::string::npos &&
             hoste2e::requestsTo(set, "/liveapi/v2/dynamic/getComment") > 0;
  }
  ASSERT_TRUE(opened) << dump;
  EXPECT_NE(dump.find(std::string("\"") + kPostText + "\""), std::string::npos) << dump;
  EXPECT_NE(dump.find(std::string("\"") + kAuthor + "\""), std::string::npos) << dump;
  EXPECT_EQ(hoste2e::requestsTo(set, "/liveapi/v2/dynamic/info"), 1u) << "the counts, once";

  // Pictured once the post's picture and the author's avatar came in;
  // each picture is a round trip, bounded in count.
  bool pictured = false;
  for (int i = 0; i < 200 && !pictured; ++i) {
    ASSERT_EQ(tavolen.command("snapshot feed-detail"), "ok");
    const auto picture = plat::ui::Image::imageWithContentsOfFile(newestPicture(shots, "-feed-detail.png").string());
    ASSERT_TRUE(picture);
    pictured = showsThePost(*picture);
  }
  EXPECT_TRUE(pictured) << "the post's picture and its author's avatar in " << shots;
  EXPECT_TRUE(hoste2e::hasPicture(shots, kDetailScreen)) << shots;

  // A reply to the post from the page's own comment button: sent, kept,
  // and the page scrolled to its end, where the comments show.
  ASSERT_EQ(tavolen.command(std::string("tap ") + kCommentButton), "ok");
  ASSERT_EQ(tavolen.command(std::string("type ") + kReply), "ok");
  ASSERT_EQ(tavolen.command("return"), "ok");
  EXPECT_EQ(tavolen.command(std::string("wait ") + kReply), "ok");
  EXPECT_EQ(tavolen.command(std::string("wait ") + kFirstComment), "ok");
  EXPECT_EQ(hoste2e::requestsTo(set, "/liveapi/v2/dynamic/comment"), 1u);
  ASSERT_EQ(tavolen.command("snapshot feed-detail-comments"), "ok");

  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  for (const auto& request : set.appServer().recordedRequests()) {
    EXPECT_TRUE(request.status >= 200 && request.status < 300) << request.path << ": " << request.status;
  }
  set.stop();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace hostfeede2etest
