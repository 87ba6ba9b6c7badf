// The host on a fresh data folder, as `scripts/run --run-for 7` runs it:
// the first picture shows the first-run video over the sign-in screen, the
// video plays to its end and the first-run view ends there (the next
// picture is the sign-in screen alone), the application stands in its
// main window with no dialog, and every request it sent was answered 2xx
// from the local content.
#include <set>

#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/UserDefaults.h"
#include "platform/ui/DialogView.h"
#include "platform/ui/Image.h"
#include "platform/ui/MovieAsset.h"
#include "tests/tools/host/HostRunSupport.h"

namespace hostruntest {

namespace fs = std::filesystem;

// The share of a picture's pixels, on a grid of 20 x 20, that are far
// from white.
double colouredShare(const plat::ui::Image& picture) {
  int coloured = 0;
  constexpr int kGrid = 20;
  for (int gx = 0; gx < kGrid; ++gx) {
    for (int gy = 0; gy < kGrid; ++gy) {
      const auto c = picture.pixelAt((2 * gx + 1) * picture.pixelWidth() / (2 * kGrid),
                                     (2 * gy + 1) * picture.pixelHeight() / (2 * kGrid));
      coloured += c.red + c.green + c.blue < 2.7 ? 1 : 0;
    }
  }
  return static_cast<double>(coloured) / (kGrid * kGrid);
}

std::string dumpBeside(fs::path png) {
  png.replace_extension(".txt");
  return plat::FileManager::contentsOfFile(png.string()).value_or("");
}

TEST(HostRunTest, AFreshStartPlaysTheFirstRunVideoToItsEndThenShowsTheSignInScreen) {
  const std::string folder = plat::FileManager::createUniqueFolder("", "tavolen-host-run-");
  ASSERT_FALSE(folder.empty());
  // The run outlasts the video by a few seconds, but not the close area's
  // 21 s: only the video's end ends the first run.
  const auto movie = plat::ui::MovieAsset::assetWithPath(plat::Bundle::main().resourcePath() + "/start.mp4");
  ASSERT_TRUE(movie->duration().isValid());
  const double length = static_cast<double>(movie->duration().value) / movie->duration().timescale;
  ASSERT_LT(length + 3, 21);
  const hostrun::HostRun run = hostrun::runHost(folder, length + 3);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.log.find("local server set not fully started"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("refused"), std::string::npos) << run.log;

  const auto pngs = hostrun::filesWith(run.pictures, ".png");
  ASSERT_GE(pngs.size(), 3u) << run.log;
  // First: the video over the sign-in screen, showing its pictures.
  EXPECT_EQ(pngs[0].filename().string(), "001-LoginMainViewController-BQStartView.png") << run.log;
  const auto first = plat::ui::Image::imageWithContentsOfFile(pngs[0].string());
  ASSERT_TRUE(first) << pngs[0];
  EXPECT_GT(colouredShare(*first), 0.5) << "the first-run view shows its video, not a white page";
  // Next: the sign-in screen, the first-run view gone with its video's end.
  EXPECT_EQ(pngs[1].filename().string(), "002-LoginMainViewController.png") << run.log;
  const std::string second = dumpBeside(pngs[1]);
  EXPECT_NE(second.find("top screen LoginMainViewController\n"), std::string::npos) << second;
  EXPECT_EQ(second.find("BQStartView"), std::string::npos) << second;
  EXPECT_EQ(plat::UserDefaults::standardUserDefaults().stringForKey("BQSTART"), std::optional<std::string>("1"));

  // Every request the application sent, as the server recorded it.
  std::set<std::string> paths;
  std::string unanswered;
  for (const auto& r : run.requests) {
    paths.insert(r.path);
    if (r.status < 200 || r.status > 299) {
      unanswered += "  " + r.method + " " + r.path + ": " + std::to_string(r.status) + "\n";
    }
  }
  EXPECT_TRUE(unanswered.empty()) << "paths without a local answer:\n" << unanswered;
  // The start-up's own requests reached the local server (the gift
  // catalogue 2 s in).
  for (const char* path : {"/liveapi/base/report/device", "/liveapi/base/getServerConfig",
                           "/liveapi/v2/multilive/gift/list"}) {
    EXPECT_TRUE(paths.count(path)) << path;
  }

  // The last picture is the window at exit; its text dump shows the main
  // window with its tab bar and no dialog.
  const fs::path last = pngs.back();
  EXPECT_NE(last.filename().string().find("-exit.png"), std::string::npos) << last;
  ASSERT_TRUE(plat::ui::Image::imageWithContentsOfFile(last.string())) << last;
  const std::string dump = dumpBeside(last);
  EXPECT_NE(dump.find("root screen BQTabBarController\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("BQTabbarButton"), std::string::npos) << dump;
  for (const char* dialog : {"DialogView", "AlertView", "ActionSheet", "buttons=["}) {
    EXPECT_EQ(dump.find(dialog), std::string::npos) << dialog << " in\n" << dump;
  }
  EXPECT_TRUE(plat::ui::DialogView::visibleDialogs().empty());

  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace hostruntest
