// The host ended by SIGTERM (a harness's kill), SIGINT (Ctrl-C) or SIGHUP
// (its terminal gone) ends as on "quit": its main loop stops, the run's end
// runs and the process exits normally, so a setting made in the very turn
// the signal came in is in the data folder afterwards; so too when the
// signal comes twice, or while a finger's drag runs the loop inside its
// turn. Each run is a process of its own (the application is
// process-wide): the signal is raised inside a turn of its main loop, right
// after the setting is made.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/TouchInjector.h"
#include "tests/tools/host/HostRunSupport.h"
#include "tools/host/HostStopSignals.h"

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

// How the signal comes in the run's turn.
enum class Signalled {
  kOnce,
  // Again once the first was taken: the run's end has begun.
  kTwice,
  // While a finger's drag runs the loop inside the turn.
  kInsideADrag,
  // Ignored by whoever started the host (nohup), then SIGTERM ends the run.
  kIgnoredByTheStarter,
};

// Until the host has taken the signal and asked its main loop to quit.
bool quitAsked() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!plat::MainLoop::main().quitRequested()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Set when the run outlived the signal by half its longest run: the signal
// was lost, and only the run's limit would end it.
bool outlived = false;

// In the run's process: the host on `folder`, whose first turn after the
// launch stores a setting and raises `signal` as `how` says; exits 0 when
// the run ended as a quit asked by `signal` does (SIGTERM for a SIGHUP that
// the starter ignores).
[[noreturn]] void runAndSignal(const fs::path& folder, int signal, Signalled how) {
  std::signal(SIGHUP, how == Signalled::kIgnoredByTheStarter ? SIG_IGN : SIG_DFL);
  const hostrun::HostRun run = hostrun::runHost(folder, kLongestRun, [signal, how] {
    plat::MainLoop::main().postDelayed(plat::seconds(kLongestRun / 2), [] { outlived = true; });
    plat::postToMain([signal, how] {
      plat::UserDefaults::standardUserDefaults().setObject(Json::Value(std::string("set before the signal")), kKey);
      switch (how) {
        case Signalled::kOnce:
          std::raise(signal);
          break;
        case Signalled::kTwice:
          std::raise(signal);
          if (quitAsked()) std::raise(signal);
          break;
        case Signalled::kInsideADrag: {
          plat::postToMain([signal] {
            std::raise(signal);
            quitAsked();
          });
          plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
          if (window) plat::ui::TouchInjector(*window).drag({10, 100}, {10, 700}, kLongestRun / 3, 4);
          break;
        }
        case Signalled::kIgnoredByTheStarter:
          std::raise(signal);
          std::raise(SIGTERM);
          break;
      }
    });
  });
  const std::string asked = how == Signalled::kIgnoredByTheStarter ? "SIGTERM" : host::HostStopSignals::nameOf(signal);
  const bool quit = run.started && run.exitCode == 0 && !outlived &&
                    run.log.find("signal " + asked + ": quitting") != std::string::npos &&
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
    Signalled how;
    const char* name;
  };
  for (const Case& c : {Case{SIGTERM, Signalled::kOnce, "sigterm"}, Case{SIGINT, Signalled::kOnce, "sigint"},
                        Case{SIGHUP, Signalled::kOnce, "sighup"}, Case{SIGTERM, Signalled::kTwice, "sigterm-twice"},
                        Case{SIGINT, Signalled::kTwice, "sigint-twice"},
                        Case{SIGTERM, Signalled::kInsideADrag, "sigterm-in-a-drag"},
                        Case{SIGHUP, Signalled::kIgnoredByTheStarter, "sighup-ignored"}}) {
    SCOPED_TRACE(c.name);
    const fs::path run = folder / c.name;
    EXPECT_EXIT(runAndSignal(run, c.signal, c.how), ::testing::ExitedWithCode(0), "");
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
