// The host end to end: this test runs the local set's servers itself and
// the `tavolen` program beside them on a fresh data folder (the program's
// own set finds the ports taken and talks to these), drives it through its
// standard input from the entry screen through the phone sign-in with the
// code the account service recorded (past the first-run introduction,
// marked as seen), and checks that the run ends signed
// in at the application server and at the IM access point, with pictures
// of both sign-in screens.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/UserDefaults.h"
#include "tools/host/LocalServerSet.h"

namespace hoste2etest {

constexpr const char* kPhone = "13800000001";  // the seeded student's
constexpr uint64_t kStudentTinyId = 1100001;

// The program on pipes: commands to its input, lines from its output.
class HostProcess {
 public:
  bool start(const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    reader_ = std::thread([this] { readLines(); });
    return true;
  }
  ~HostProcess() {
    if (toChild_ >= 0) close(toChild_);
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (fromChild_ >= 0) close(fromChild_);
  }
  // Sends a command and answers its answer line; "" when none came in time.
  std::string command(const std::string& line, double seconds = 30) {
    const std::string sent = line + "\n";
    if (write(toChild_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) return "";
    std::unique_lock<std::mutex> lock(mutex_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
      while (!lines_.empty()) {
        std::string next = lines_.front();
        lines_.pop_front();
        if (next == "ok" || next.rfind("error:", 0) == 0 || next.rfind("tree ", 0) == 0) return next;
      }
      if (closed_ || cv_.wait_until(lock, until) == std::cv_status::timeout) return "";
    }
  }
  // The exit code once the program ended within `seconds`; -1 otherwise.
  int waitForExit(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!closed_) {
      if (cv_.wait_until(lock, until) == std::cv_status::timeout) return -1;
    }
    lock.unlock();
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  void readLines() {
    std::string partial;
    char buffer[4096];
    while (true) {
      const ssize_t n = read(fromChild_, buffer, sizeof buffer);
      if (n <= 0) break;
      partial.append(buffer, static_cast<size_t>(n));
      size_t at;
      std::lock_guard<std::mutex> lock(mutex_);
      while ((at = partial.find('\n')) != std::string::npos) {
        lines_.push_back(partial.substr(0, at));
        partial.erase(0, at + 1);
      }
      cv_.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    cv_.notify_all();
  }

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  bool exited_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::string> lines_;
  bool closed_ = false;
};

size_t requestsTo(host::LocalServerSet& set, const std::string& path) {
  size_t n = 0;
  for (const auto& r : set.appServer().recordedRequests()) n += r.path == path ? 1 : 0;
  return n;
}

TEST(HostSignInE2eTest, ThePhoneSignInFromTheEntryScreenEndsSignedIn) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tavolen-e2e-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  host::LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start((folder / "servers").string(), &error)) << error;
  ASSERT_TRUE(set.accountService());

  // The first-run introduction is over: its close area never shows in the
  // host (its delayed call does not come), and it would lie over the
  // sign-in. Nothing else is stored.
  {
    std::string why;
    ASSERT_TRUE(plat::AppPaths::setHome((folder / "data").string(), &why)) << why;
    ASSERT_TRUE(plat::AppPaths::ensureFolders(&why)) << why;
    auto& defaults = plat::UserDefaults::standardUserDefaults();
    defaults.setObject(Json::Value("1"), "BQSTART");
    defaults.synchronize();
  }
  HostProcess tavolen;
  const std::filesystem::path shots = folder / "shots";
  ASSERT_TRUE(tavolen.start({TAVOLEN_PROGRAM, "--data", (folder / "data").string(), "--server-set", "local",
                             "--snapshot", shots.string()}));
  // The entry screen shows first.
  ASSERT_EQ(tavolen.command("wait Choose how to sign in"), "ok");
  const std::string first = tavolen.command("tree");
  EXPECT_NE(first.find("LoginMainViewController"), std::string::npos) << first;

  ASSERT_EQ(tavolen.command("tap Phone"), "ok");
  ASSERT_EQ(tavolen.command("wait Phone number"), "ok");
  ASSERT_EQ(tavolen.command("tap Phone number"), "ok");
  ASSERT_EQ(tavolen.command(std::string("type ") + kPhone), "ok");
  ASSERT_EQ(tavolen.command("tap Send"), "ok");
  // The tip comes with the server's answer: the code is recorded by then.
  ASSERT_EQ(tavolen.command("wait The code was sent"), "ok");
  const std::string code = set.accountService()->lastAuthCode("login", "86", kPhone).value_or("");
  ASSERT_FALSE(code.empty());
  ASSERT_EQ(tavolen.command("tap SMS code"), "ok");
  ASSERT_EQ(tavolen.command("type " + code), "ok");
  ASSERT_EQ(tavolen.command("tap Sign in"), "ok");

  // Signed in: the stack goes, the user's information is answered and the
  // IM kit exchanges its signature at the access point. Each tree is a
  // round trip to the program; bounded in count.
  bool signedIn = false;
  std::string tree;
  for (int i = 0; i < 600 && !signedIn; ++i) {
    tree = tavolen.command("tree");
    ASSERT_FALSE(tree.empty());
    signedIn = tree.find("LoginViewController") == std::string::npos &&
               tree.find("LoginMainViewController") == std::string::npos &&
               requestsTo(set, "/liveapi/account/info/getBasic") > 0 &&
               set.imServer().issuedExchange(kStudentTinyId).has_value();
  }
  EXPECT_TRUE(signedIn) << tree;
  EXPECT_GT(requestsTo(set, "/liveapi/v2/account/login/submit"), 0u);
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(30), 0);
  set.stop();

  const std::regex entry("[0-9]{3}-LoginMainViewController[.]png");
  const std::regex phone("[0-9]{3}-LoginViewController[.]png");
  bool sawEntry = false;
  bool sawPhone = false;
  std::error_code ec;
  for (const auto& file : std::filesystem::directory_iterator(shots, ec)) {
    const std::string name = file.path().filename().string();
    sawEntry = sawEntry || std::regex_match(name, entry);
    sawPhone = sawPhone || std::regex_match(name, phone);
  }
  EXPECT_TRUE(sawEntry);
  EXPECT_TRUE(sawPhone);
  std::filesystem::remove_all(folder, ec);
}

}  // namespace hoste2etest
