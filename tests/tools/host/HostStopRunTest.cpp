// The host ended by SIGTERM (a harness's kill) or SIGINT (Ctrl-C) ends as
// on "quit": its main loop stops, the run's end runs and the process exits
// normally, so a setting made in the very turn the signal came in is in
// the data folder afterwards. Each run is a process of its own (the
// application is process-wide): the signal is raised inside a turn of its
// main loop, right after the setting is made.
#include <csignal>
#include <cstdlib>

#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/UserDefaults.h"
#include "tests/tools/host/HostRunSupport.h"

namespace hoststopruntest {

namespace fs = std::filesystem;

constexpr const char* kFolderVariable = "TAVOLEN_HOST_STOP_RUN_FOLDER";
constexpr const char* kKey = "HostStopRunTest";
// A bound for a signal that would not end the run.
constexpr double kLongestRun = 60;

// One folder for the test and the runs it starts (the runs see it through
// the environment).
fs::path testFolder() {
  if (const char* given = std::getenv(kFolderVariable)) return given;
  const std::string made = plat::FileManager::createUniqueFolder("", "tavolen-host-stop-");
  setenv(kFolderVariable, made.c_str(), 1);
  return made;
}

// In the run's process: the host on `folder`, whose first turn after the
// launch stores a setting and raises `signal`; exits 0 when the run ended
// as a quit does.
[[noreturn]] void runAndSignal(const fs::path& folder, int signal) {
  const hostrun::HostRun run = hostrun::runHost(folder, kLongestRun, [signal] {
    plat::postToMain([signal] {
      plat::UserDefaults::standardUserDefaults().setObject(Json::Value(std::string("set before the signal")), kKey);
      std::raise(signal);
    });
  });
  const bool quit = run.started && run.exitCode == 0 && run.log.find(": quitting") != std::string::npos &&
                    run.log.find("main loop stopped") != std::string::npos;
  if (!quit) std::fprintf(stderr, "the run did not end as a quit:\n%s\n", run.log.c_str());
  std::exit(quit ? 0 : 3);
}

// What the run's data folder holds under the key, read as the next start
// reads it.
Json::Value storedSetting(const fs::path& folder) {
  std::string why;
  EXPECT_TRUE(plat::AppPaths::setHome((folder / "data").string(), &why)) << why;
  plat::UserDefaults::resetForTesting();
  return plat::UserDefaults::standardUserDefaults().objectForKey(kKey);
}

TEST(HostStopRunTest, ASignalEndsTheRunAsQuitAndKeepsTheSettingOfItsLastTurn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path folder = testFolder();
  ASSERT_FALSE(folder.empty());
  struct Case {
    int signal;
    const char* name;
  };
  for (const Case& c : {Case{SIGTERM, "sigterm"}, Case{SIGINT, "sigint"}}) {
    SCOPED_TRACE(c.name);
    const fs::path run = folder / c.name;
    EXPECT_EXIT(runAndSignal(run, c.signal), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(storedSetting(run), Json::Value("set before the signal"));
    // The run's end came: its exit picture is there.
    bool exitPicture = false;
    for (const auto& png : hostrun::filesWith(run / "snapshots", ".png")) {
      exitPicture = exitPicture || png.filename().string().find("-exit") != std::string::npos;
    }
    EXPECT_TRUE(exitPicture);
  }
  unsetenv(kFolderVariable);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace hoststopruntest
