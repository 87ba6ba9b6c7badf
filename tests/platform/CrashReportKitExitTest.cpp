// The linked crash-report kit at process exit: the kits' threads, which
// are never joined, log through it while the process's statics are
// destroyed. The case runs in a fresh child process, which exits for real.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/CrashReportKit.h"

namespace {

// Exit codes of the child's check, run as an exit handler.
constexpr int kKitKept = 7;
constexpr int kKitEnded = 8;
constexpr int kLineLost = 9;

std::atomic<bool>& KitEnded() {
  static std::atomic<bool>* ended = new std::atomic<bool>(false);
  return *ended;
}
std::atomic<int>& LinesLogged() {
  static std::atomic<int>* lines = new std::atomic<int>(0);
  return *lines;
}

// A kit that counts its log lines and notes its end.
class EndNotingKit : public plat::CrashReportKit {
 public:
  ~EndNotingKit() override { KitEnded() = true; }
  void setSdkConfig(const std::string&, const std::string&) override {}
  void setComponentIdentifier(const std::string&, const std::string&) override {}
  void log(int, const std::string&, const std::string&) override { ++LinesLogged(); }
  void startWithAppId(const std::string&) override {}
  void setUserIdentifier(const std::string&) override {}
};

// Registered before the kit's slot exists, so it runs after whatever exit
// handler the slot has: as a thread that logs while the process exits.
void LogWhileTheProcessExits() {
  if (KitEnded()) std::_Exit(kKitEnded);
  const std::shared_ptr<plat::CrashReportKit> kit = plat::CrashReportKit::linked();
  if (!kit) std::_Exit(kLineLost);
  const int before = LinesLogged();
  kit->log(4, "AV", "a line at exit");
  std::_Exit(LinesLogged() == before + 1 ? kKitKept : kLineLost);
}

TEST(CrashReportKitExitTest, TheLinkedKitStillTakesLinesWhileTheProcessExits) {
  // A fresh process: the check depends on the order of its exit handlers.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(&LogWhileTheProcessExits);
        plat::CrashReportKit::setLinked(std::make_shared<EndNotingKit>());
        std::exit(0);
      },
      ::testing::ExitedWithCode(kKitKept), "");
}

}  // namespace
