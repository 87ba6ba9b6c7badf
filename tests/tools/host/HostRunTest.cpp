// The host on a fresh data folder, as `scripts/run --run-for 3 --snapshot
// DIR` runs it: the application comes up in its main window with no
// dialog, and every request it sent was answered 2xx from the local content.
#include <set>

#include "platform/FileManager.h"
#include "platform/ui/DialogView.h"
#include "platform/ui/Image.h"
#include "tests/tools/host/HostRunSupport.h"

namespace hostruntest {

namespace fs = std::filesystem;

TEST(HostRunTest, AFreshStartShowsTheMainWindowAndEveryRequestIsAnsweredLocally) {
  const std::string folder = plat::FileManager::createUniqueFolder("", "tavolen-host-run-");
  ASSERT_FALSE(folder.empty());
  const hostrun::HostRun run = hostrun::runHost(folder);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.log.find("local server set not fully started"), std::string::npos)
      << "the build's ports are taken or the content does not read:\n" << run.log;
  EXPECT_EQ(run.log.find("refused"), std::string::npos) << run.log;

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
  // The start-up's own requests reached the local server.
  for (const char* path : {"/liveapi/base/report/device", "/liveapi/base/getServerConfig"}) {
    EXPECT_TRUE(paths.count(path)) << path;
  }

  // The last picture is the window at exit; its text dump shows the main
  // window with its tab bar and no dialog. (On a first start the first-run
  // view lies over it, white while it has no video, until it is closed.)
  const auto pngs = hostrun::filesWith(run.pictures, ".png");
  ASSERT_FALSE(pngs.empty());
  const fs::path last = pngs.back();
  EXPECT_NE(last.filename().string().find("-exit.png"), std::string::npos) << last;
  ASSERT_TRUE(plat::ui::Image::imageWithContentsOfFile(last.string())) << last;
  fs::path dumpPath = last;
  dumpPath.replace_extension(".txt");
  const auto dump = plat::FileManager::contentsOfFile(dumpPath.string());
  ASSERT_TRUE(dump) << dumpPath;
  EXPECT_NE(dump->find("root screen BQTabBarController\n"), std::string::npos) << *dump;
  EXPECT_NE(dump->find("BQTabbarButton"), std::string::npos) << *dump;
  for (const char* dialog : {"DialogView", "AlertView", "ActionSheet", "buttons=["}) {
    EXPECT_EQ(dump->find(dialog), std::string::npos) << dialog << " in\n" << *dump;
  }
  EXPECT_TRUE(plat::ui::DialogView::visibleDialogs().empty());

  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace hostruntest
