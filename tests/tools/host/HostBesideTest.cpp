// The host's tests beside a running host, as they run while `scripts/run`
// runs on the same machine: a `tavolen` on the build's own ports (beside
// the user's, when one holds them already), then each test program that
// starts a host or a local server set, and a short run of the program on
// free ports. All of them pass: none of them needs the build's ports.
#include <fcntl.h>

#include "tests/tools/host/HostE2eSupport.h"

namespace hostbesidetest {

namespace fs = std::filesystem;

// The test's overall limit, below its CTest budget of 900 s.
constexpr std::chrono::seconds kBesideLimit{840};

// Runs a program to its end, its output into `log`; its exit code, or -1.
int runProgram(const std::vector<std::string>& args, const fs::path& log) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = ::open("/dev/null", O_RDONLY);
    if (out < 0 || none < 0) _exit(126);
    dup2(none, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a failed program's log tells: each failure GoogleTest printed with
// the lines after it, and the walk's findings (its stops that were not
// whole), then the log's end. The log itself is gone with the folder.
std::string tail(const fs::path& log) {
  const std::string text = plat::FileManager::contentsOfFile(log.string()).value_or("");
  constexpr size_t kShown = 4000;
  constexpr size_t kLinesAfter = 8;
  std::string found;
  size_t after = 0;
  size_t start = 0;
  while (start < text.size() && found.size() < 4 * kShown) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const bool walkFinding = line.rfind("walk: ", 0) == 0 && line.find(": whole") == std::string::npos;
    if (line.find(": Failure") != std::string::npos || line.rfind("[  FAILED  ]", 0) == 0 || walkFinding) {
      after = kLinesAfter;
      found += line + "\n";
    } else if (after > 0) {
      --after;
      found += line + "\n";
    }
    start = end + 1;
  }
  return found + "...\n" + (text.size() > kShown ? text.substr(text.size() - kShown) : text);
}

TEST(HostBesideTest, TheHostTestsPassBesideAHostOnTheBuildsOwnPorts) {
  // The programs run here take minutes, each bounded by its own tests.
  hoste2e::setTestLimit(kBesideLimit);
  const fs::path folder = fs::temp_directory_path() / ("tavolen-beside-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  hoste2e::HostProcess running;
  ASSERT_TRUE(running.start({TAVOLEN_PROGRAM, "--data", (folder / "running").string(), "--run-for", "600",
                             "--snapshot", (folder / "running-shots").string()}));
  // Launched (its window on the output): the build's ports are bound, by
  // it or by the host that held them before.
  ASSERT_FALSE(running.waitForLine("window ").empty());

  const std::vector<std::vector<std::string>> programs = {
      {HOST_TESTS}, {HOST_RUN_TESTS}, {HOST_LATER_RUN_TESTS}, {HOST_E2E_TESTS},
      {TAVOLEN_PROGRAM, "--data", (folder / "short").string(), "--run-for", "1", "--port-base", "0"}};
  for (size_t i = 0; i < programs.size(); ++i) {
    const fs::path log = folder / ("program-" + std::to_string(i) + ".log");
    EXPECT_EQ(runProgram(programs[i], log), 0) << programs[i][0] << ":\n" << tail(log);
    if (i + 1 == programs.size()) {
      const std::string text = plat::FileManager::contentsOfFile(log.string()).value_or("");
      EXPECT_NE(text.find("local server set: application server"), std::string::npos) << text;
      EXPECT_EQ(text.find("not fully started"), std::string::npos) << text;
    }
  }
  EXPECT_EQ(running.command("quit"), "ok");
  EXPECT_EQ(running.waitForExit(), 0);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace hostbesidetest
