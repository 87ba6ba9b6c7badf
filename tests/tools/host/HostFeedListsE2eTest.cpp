// The host's feed lists and admiration page beside the test's own local
// server set: the seeded student signs in; the home tab's interest button
// (in sight and touchable above the tab bar) opens the interest list of
// the seeded courses, whose row's comment button opens the course's post
// page with its navigation bar; the recent-messages tab's admire row opens
// the admiration page with what others did to the student's post. Each is
// pictured, and every request the application sent was answered 2xx.
#include "platform/ui/Image.h"
#include "tests/tools/host/HostE2eSupport.h"

namespace hostfeedlistse2etest {

namespace fs = std::filesystem;

constexpr const char* kPhone = "13800000001";  // the seeded student's
constexpr uint64_t kTinyId = 1100001;
constexpr const char* kInterestButton = "Find people you may like";
constexpr const char* kInterestTitle = "You may like";
constexpr const char* kCourse = "Small talk that works";
constexpr const char* kCommentButton = "comments";
constexpr const char* kRecentTab = "news_v2";
constexpr const char* kAdmireRow = "Likes & comments";
constexpr const char* kListScreen = "BQDynamicListViewController";
constexpr const char* kDetailScreen = "BQDynamicDetailViewController";
constexpr const char* kAdmireScreen = "BQAdmireViewController";
constexpr double kScreenWidth = 375;
constexpr double kBarMiddle = 42;  // in the 64-point navigation bar

// Waits for the screen on top; the last dump.
std::string waitForTop(hoste2e::HostProcess& tavolen, const std::string& screen) {
  std::string dump;
  hoste2e::until([&] {
    dump = hoste2e::dumpOf(tavolen.command("tree"));
    return dump.empty() || dump.find("top screen " + screen + "\n") != std::string::npos;
  });
  return dump;
}

// The navigation bar is drawn across the top of the picture (dark, not the
// white of a page).
bool showsItsBar(const fs::path& picture) {
  const auto image = plat::ui::Image::imageWithContentsOfFile(picture.string());
  if (!image) return false;
  const double scale = image->pixelWidth() / kScreenWidth;
  // The bar beside the back chevron (drawn light on it), in its first 30 points.
  for (double x = 0; x < 30; x += 0.5) {
    const plat::ui::Color pixel = image->pixelAt(static_cast<int>(x * scale), static_cast<int>(kBarMiddle * scale));
    if (pixel.red < 0.5 && pixel.green < 0.5 && pixel.blue < 0.5) return true;
  }
  return false;
}

TEST(HostFeedListsE2eTest, TheInterestListAPostsPageAndTheAdmirationPageOpenFromTheirRoads) {
  hoste2e::SetInFolder run("feedlists-e2e");
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kPhone, kTinyId));

  // The home tab's interest button, below the home list's rows: scrolled
  // into sight, it is touchable (a covered button refuses the tap).
  // The home list may still grow below the button after a scroll (its
  // later rows arriving), pushing it out of sight again: scroll again then.
  std::string inSight;
  for (int attempt = 0; attempt < 5 && inSight != "ok"; ++attempt) {
    std::string scrolled;
    hoste2e::until([&] {
      scrolled = tavolen.command(std::string("scroll ") + kInterestButton);
      return scrolled == "ok" || scrolled.empty();
    });
    ASSERT_EQ(scrolled, "ok");
    inSight = tavolen.command(std::string("wait ") + kInterestButton);
  }
  ASSERT_EQ(inSight, "ok") << "in sight above the tab bar";
  ASSERT_EQ(tavolen.command("snapshot home-interest-button"), "ok");
  ASSERT_EQ(tavolen.command(std::string("tap ") + kInterestButton), "ok");
  std::string dump = waitForTop(tavolen, kListScreen);
  ASSERT_NE(dump.find("top screen " + std::string(kListScreen) + "\n"), std::string::npos) << dump;
  ASSERT_EQ(tavolen.command(std::string("wait ") + kCourse), "ok");
  EXPECT_EQ(tavolen.command(std::string("wait ") + kInterestTitle), "ok");
  EXPECT_GE(hoste2e::requestsTo(run.set, "/liveapi/v3/mainpage/getInterestList"), 1u);
  ASSERT_EQ(tavolen.command("snapshot interest-list"), "ok");
  EXPECT_TRUE(showsItsBar(hoste2e::newestPicture(run.shots(), "-interest-list.png")));

  // A row's comment button: the course's post page, with its bar.
  ASSERT_EQ(tavolen.command(std::string("tap ") + kCommentButton), "ok");
  dump = waitForTop(tavolen, kDetailScreen);
  ASSERT_NE(dump.find("top screen " + std::string(kDetailScreen) + "\n"), std::string::npos) << dump;
  EXPECT_TRUE(hoste2e::until([&] { return hoste2e::requestsTo(run.set, "/liveapi/v2/dynamic/getComment") > 0; }))
      << "the post's comments asked for";
  EXPECT_GE(hoste2e::requestsTo(run.set, "/liveapi/v2/dynamic/info"), 1u);
  EXPECT_EQ(tavolen.command(std::string("wait ") + kCourse), "ok");
  ASSERT_EQ(tavolen.command("snapshot interest-post"), "ok");
  EXPECT_TRUE(showsItsBar(hoste2e::newestPicture(run.shots(), "-interest-post.png")))
      << "the post's page shows its bar";

  // Back to the tabs; the recent-messages tab's admire row.
  ASSERT_EQ(tavolen.command("tap return"), "ok");
  waitForTop(tavolen, kListScreen);
  ASSERT_EQ(tavolen.command("tap return"), "ok");
  ASSERT_EQ(tavolen.command(std::string("tap ") + kRecentTab), "ok");
  ASSERT_EQ(tavolen.command(std::string("tap ") + kAdmireRow), "ok");
  dump = waitForTop(tavolen, kAdmireScreen);
  ASSERT_NE(dump.find("top screen " + std::string(kAdmireScreen) + "\n"), std::string::npos) << dump;
  for (const char* shown : {"Grace Miller", "Well done, Mia!", "Oliver Hayes"}) {
    EXPECT_EQ(tavolen.command(std::string("wait ") + shown), "ok") << shown;
  }
  ASSERT_EQ(tavolen.command("snapshot admire-page"), "ok");
  EXPECT_TRUE(showsItsBar(hoste2e::newestPicture(run.shots(), "-admire-page.png")));

  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  for (const auto& request : run.set.appServer().recordedRequests()) {
    EXPECT_TRUE(request.status >= 200 && request.status < 300) << request.path << ": " << request.status;
  }
  run.set.stop();
  for (const char* screen : {kListScreen, kDetailScreen, kAdmireScreen}) {
    EXPECT_TRUE(hoste2e::hasPicture(run.shots(), screen)) << screen << " in " << run.shots();
  }
}

}  // namespace hostfeedlistse2etest
