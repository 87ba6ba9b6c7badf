// The host run as `scripts/run --run-for 3 --snapshot DIR` runs it, on a
// fresh data folder against the local server set on the build's own ports:
// the application comes up in its main window with no dialog, and every
// request it sent was answered 2xx from the local content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/core/AppMain.h"
#include "platform/FileManager.h"
#include "platform/ui/DialogView.h"
#include "platform/ui/Image.h"
#include "tools/host/Host.h"
#include "tools/host/HostOptions.h"

namespace hostruntest {

namespace fs = std::filesystem;

// The files of the snapshot folder with an extension, in name order.
std::vector<fs::path> filesWith(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == extension) out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(HostRunTest, AFreshStartShowsTheMainWindowAndEveryRequestIsAnsweredLocally) {
  const std::string folder = plat::FileManager::createUniqueFolder("", "tavolen-host-run-");
  ASSERT_FALSE(folder.empty());
  const fs::path data = fs::path(folder) / "data";  // not there yet: a fresh data folder
  const fs::path pictures = fs::path(folder) / "snapshots";
  std::string error;
  const auto options = host::parseHostOptions(
      {"--data", data.string(), "--run-for", "3", "--snapshot", pictures.string()}, &error);
  ASSERT_TRUE(options) << error;

  host::Host app(*options);
  ::testing::internal::CaptureStderr();
  const bool started = app.start(&error);
  const int rc = started ? AppMain([&app] { return app.run(); }) : -1;
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started) << error;
  EXPECT_EQ(rc, 0);
  ASSERT_TRUE(app.localServers());
  EXPECT_EQ(log.find("local server set not fully started"), std::string::npos)
      << "the build's ports are taken or the content does not read:\n" << log;
  EXPECT_EQ(log.find("refused"), std::string::npos) << log;

  // Every request the application sent, as the server recorded it.
  const auto records = app.localServers()->appServer().recordedRequests();
  std::set<std::string> paths;
  std::string unanswered;
  for (const auto& r : records) {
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

  // The last picture is the main window at exit, with its tab bar and no
  // dialog; its text dump says the same.
  const auto pngs = filesWith(pictures, ".png");
  ASSERT_FALSE(pngs.empty());
  const fs::path last = pngs.back();
  EXPECT_NE(last.filename().string().find("-exit.png"), std::string::npos) << last;
  const auto picture = plat::ui::Image::imageWithContentsOfFile(last.string());
  ASSERT_TRUE(picture) << last;
  EXPECT_GT(picture->pixelWidth(), 0);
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
