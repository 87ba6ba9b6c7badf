// What the end-to-end tests of the host share: the program on pipes, a
// local server set on ports of its own, the server's recorded requests,
// the first-run state of a data folder, the phone sign-in, the window's
// dump and the pictures taken.
#pragma once

#include <regex>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"
#include "tools/host/LocalServerSet.h"

namespace hoste2e {

// Every wait of a test (for a host's answer, for what a peer sends, for a
// program to end) ends at one overall limit counted from the test's start,
// well above what a test needs on an idle machine (a minute at most), so
// that a loaded machine only makes the test slower; it stays below the
// case's CTest budget, so a test that runs out still reports its waits.
inline constexpr std::chrono::seconds kTestLimit{240};

namespace limit_detail {
inline std::chrono::steady_clock::time_point& testEnd() {
  static std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + kTestLimit;
  return end;
}
class Restart : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { testEnd() = std::chrono::steady_clock::now() + kTestLimit; }
};
// The limit starts again with every test.
inline const bool kRestartsWithEveryTest = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new Restart());
  return true;
}();
}  // namespace limit_detail

// When the running test's overall limit ends.
inline std::chrono::steady_clock::time_point testDeadline() { return limit_detail::testEnd(); }
// Gives the running test another overall limit, counted from now (a test
// that runs whole test programs beside a host).
inline void setTestLimit(std::chrono::seconds limit) {
  limit_detail::testEnd() = std::chrono::steady_clock::now() + limit;
}

// The hosts are separate programs on the real clock, and so are the
// servers' records of what they sent: the test can only look again until
// `done` holds, within the overall limit.
inline bool until(const std::function<bool()>& done) {
  while (!done()) {
    if (std::chrono::steady_clock::now() > testDeadline()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The program on pipes: commands to its input, lines from its output.
class HostProcess {
 public:
  bool start(const std::vector<std::string>& args) { return start(args, {}, false); }
  // The same with `environment` ("NAME=value") added to the program's and,
  // with `keepErrors`, its standard error kept line by line (errorLines())
  // instead of shown.
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& environment, bool keepErrors) {
    int in[2];
    int out[2];
    int err[2] = {-1, -1};
    if (pipe(in) != 0 || pipe(out) != 0 || (keepErrors && pipe(err) != 0)) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      if (keepErrors) {
        dup2(err[1], 2);
        close(err[0]);
      }
      close(in[1]);
      close(out[0]);
      for (const auto& variable : environment) putenv(const_cast<char*>(variable.c_str()));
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
    if (keepErrors) {
      close(err[1]);
      errorReader_ = std::thread([this, fd = err[0]] { readErrors(fd); });
    }
    return true;
  }
  // Every line of its standard error so far (when kept).
  std::vector<std::string> errorLines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
  }
  // Until its standard error holds a line with `text`, within the test's
  // overall limit; that line, or "" when none came.
  std::string waitForErrorLine(const std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto until = testDeadline();
    while (true) {
      for (const std::string& line : errors_) {
        if (line.find(text) != std::string::npos) return line;
      }
      if (errorsClosed_ || cv_.wait_until(lock, until) == std::cv_status::timeout) return "";
    }
  }
  ~HostProcess() {
    if (::testing::Test::HasFailure()) printTail();
    if (toChild_ >= 0) close(toChild_);
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (errorReader_.joinable()) errorReader_.join();
    if (fromChild_ >= 0) close(fromChild_);
  }
  // Sends a command and answers its answer line; "" when none came within
  // the test's overall limit.
  std::string command(const std::string& line) {
    const std::string sent = line + "\n";
    if (write(toChild_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) return "";
    std::unique_lock<std::mutex> lock(mutex_);
    const auto until = testDeadline();
    while (true) {
      while (!lines_.empty()) {
        std::string next = lines_.front();
        lines_.pop_front();
        if (next != "ok" && next.rfind("error:", 0) != 0 && next.rfind("tree ", 0) != 0 &&
            next.rfind("look ", 0) != 0) {
          continue;
        }
        // The late answer of a command that was given up on is not this
        // command's.
        if (late_ > 0) {
          --late_;
          continue;
        }
        return next;
      }
      if (closed_ || cv_.wait_until(lock, until) == std::cv_status::timeout) {
        ++late_;
        return "";
      }
    }
  }
  // The first line of the output that starts with `prefix` (answers
  // included), waiting for it within the test's overall limit; "" when none
  // came.
  std::string waitForLine(const std::string& prefix) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto until = testDeadline();
    while (true) {
      for (const std::string& line : all_) {
        if (line.rfind(prefix, 0) == 0) return line;
      }
      if (closed_ || cv_.wait_until(lock, until) == std::cv_status::timeout) return "";
    }
  }
  // Every line of its output so far.
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return all_;
  }
  // The program's process id (-1 before its start).
  pid_t pid() const { return pid_; }
  // Sends the program a signal (SIGTERM as a harness's kill, SIGINT as a
  // Ctrl-C, SIGKILL); false once it has ended.
  bool sendSignal(int number) { return pid_ > 0 && !exited_ && kill(pid_, number) == 0; }
  // The exit code once the program ended within the test's overall limit
  // (128 + the signal that ended it, as a shell gives it); -1 otherwise.
  int waitForExit() {
    const auto until = testDeadline();
    int status = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!closed_) {
      if (cv_.wait_until(lock, until) == std::cv_status::timeout) return -1;
    }
    lock.unlock();
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    exited_ = true;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // The program's last lines (window dumps left out), for a test that
  // failed.
  void printTail() {
    constexpr size_t kLines = 80;
    constexpr size_t kWidth = 300;
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> shown;
    for (auto it = all_.rbegin(); it != all_.rend() && shown.size() < kLines; ++it) {
      if (it->rfind("tree ", 0) != 0) shown.push_back(it->substr(0, kWidth));
    }
    std::fprintf(stderr, "--- the last lines of host %d:\n", static_cast<int>(pid_));
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) std::fprintf(stderr, "  | %s\n", it->c_str());
    const size_t kept = errors_.size() > kLines ? errors_.size() - kLines : 0;
    for (size_t i = kept; i < errors_.size(); ++i) std::fprintf(stderr, "  ! %s\n", errors_[i].substr(0, kWidth).c_str());
  }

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
        all_.push_back(lines_.back());
        partial.erase(0, at + 1);
      }
      cv_.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    cv_.notify_all();
  }

  void readErrors(int fd) {
    std::string partial;
    char buffer[4096];
    while (true) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      partial.append(buffer, static_cast<size_t>(n));
      size_t at;
      std::lock_guard<std::mutex> lock(mutex_);
      while ((at = partial.find('\n')) != std::string::npos) {
        errors_.push_back(partial.substr(0, at));
        partial.erase(0, at + 1);
      }
      cv_.notify_all();
    }
    close(fd);
    std::lock_guard<std::mutex> lock(mutex_);
    errorsClosed_ = true;
    cv_.notify_all();
  }

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  bool exited_ = false;
  std::thread reader_;
  std::thread errorReader_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::string> lines_;  // not yet taken by command()
  std::vector<std::string> all_;   // every line so far
  std::vector<std::string> errors_;  // of its standard error, when kept
  bool closed_ = false;
  bool errorsClosed_ = false;
  size_t late_ = 0;  // answers still owed to commands that timed out
};

// Starts `set` on the ports counted from a base that is free, tried at
// random below the system's ephemeral ports until the set binds them all;
// answers the base, for the program's --port-base (the program's own set
// then finds the ports taken and its application talks to this one), or
// 0 with `error` set.
inline uint16_t startOnFreePortBase(host::LocalServerSet& set, const std::string& folder, std::string* error) {
  constexpr int kLowest = 20000;
  constexpr int kEphemeral = 32768;
  const int highest = kEphemeral - 1 - host::LocalServerSet::portSpan();
  std::random_device device;
  std::uniform_int_distribution<int> pick(kLowest, highest);
  for (int attempt = 0; attempt < 40; ++attempt) {
    const auto base = static_cast<uint16_t>(pick(device));
    host::LocalServerSet::usePorts(host::LocalServerSet::portsFrom(base));
    if (set.start(folder, error)) return base;
    set.stop();
  }
  return 0;
}

// One test's local server set, started as `startOnFreePortBase` starts it,
// in a fresh temporary folder of its own named after the test ("tavolen-"
// `name` "-" the process id), which goes with it unless the test failed or
// TAVOLEN_KEEP_E2E is set (the pictures and stores kept for a look); `base`
// is 0, with `error` set, when the set did not start. Declared before the
// test's hosts, it outlives them.
struct SetInFolder {
  explicit SetInFolder(const std::string& name)
      : folder(std::filesystem::temp_directory_path() / ("tavolen-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    base = startOnFreePortBase(set, (folder / "servers").string(), &error);
  }
  ~SetInFolder() {
    set.stop();
    if (::testing::Test::HasFailure() || std::getenv("TAVOLEN_KEEP_E2E") != nullptr) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  SetInFolder(const SetInFolder&) = delete;
  SetInFolder& operator=(const SetInFolder&) = delete;
  // Where `startSignedIn` has its host put its pictures.
  std::filesystem::path shots() const { return folder / "shots"; }

  std::filesystem::path folder;
  host::LocalServerSet set;
  std::string error;
  uint16_t base = 0;
};

inline size_t requestsTo(host::LocalServerSet& set, const std::string& path) {
  size_t n = 0;
  for (const auto& r : set.appServer().recordedRequests()) n += r.path == path ? 1 : 0;
  return n;
}

// Phone sign-in from the entry screen with the code `code` gives once it
// was sent, then until the sign-in screens are gone and `done` holds
// (none: at once).
inline void signInByPhone(HostProcess& tavolen, const std::string& phone, const std::function<std::string()>& code,
                          const std::function<bool()>& done = {}) {
  ASSERT_EQ(tavolen.command("wait Choose how to sign in"), "ok");
  ASSERT_EQ(tavolen.command("tap Phone"), "ok");
  ASSERT_EQ(tavolen.command("tap Phone number"), "ok");
  ASSERT_EQ(tavolen.command("type " + phone), "ok");
  ASSERT_EQ(tavolen.command("tap Send"), "ok");
  ASSERT_EQ(tavolen.command("wait The code was sent"), "ok");
  const std::string sent = code();
  ASSERT_FALSE(sent.empty());
  ASSERT_EQ(tavolen.command("tap SMS code"), "ok");
  ASSERT_EQ(tavolen.command("type " + sent), "ok");
  ASSERT_EQ(tavolen.command("tap Sign in"), "ok");
  std::string tree;
  bool signedIn = false;
  // An empty answer: the program ended, or the limit is over.
  until([&] {
    tree = tavolen.command("tree");
    signedIn = !tree.empty() && tree.find("LoginViewController") == std::string::npos &&
               tree.find("LoginMainViewController") == std::string::npos && (!done || done());
    return signedIn || tree.empty();
  });
  ASSERT_TRUE(signedIn) << tree;
}

// The code of the SMS banner on the phone's screen, as the look tells it
// apart ("SMS: your code is 123456"); "" when none came.
inline std::string codeOnTheScreen(HostProcess& tavolen) {
  static const std::string kText = "SMS: your code is ";
  std::string banner;
  until([&] {
    const std::string answer = tavolen.command("look");
    const auto sight = answer.rfind("look ", 0) == 0 ? plat::json::parse(answer.substr(5)) : std::nullopt;
    banner = sight ? (*sight)["banner"].asString() : std::string();
    return banner.rfind(kText, 0) == 0 || answer.empty();
  });
  return banner.rfind(kText, 0) == 0 ? banner.substr(kText.size()) : std::string();
}

// Until the phone's SMS banner is gone (its seconds over): a picture of
// the bar under it then shows the bar.
inline bool untilNoBanner(HostProcess& tavolen) {
  return until([&] {
    const std::string answer = tavolen.command("look");
    const auto sight = answer.rfind("look ", 0) == 0 ? plat::json::parse(answer.substr(5)) : std::nullopt;
    return answer.empty() || (sight && (*sight)["banner"].asString().empty());
  });
}

// The same beside the test's own set: the code read from the phone's
// screen, the one its account service recorded, until the IM kit signed
// in as `tinyId` too.
inline void signInByPhone(HostProcess& tavolen, host::LocalServerSet& set, const std::string& phone,
                          uint64_t tinyId) {
  signInByPhone(
      tavolen, phone,
      [&] {
        const std::string shown = codeOnTheScreen(tavolen);
        EXPECT_EQ(shown, set.accountService()->lastAuthCode("login", "86", phone).value_or(""));
        return shown;
      },
      [&] { return set.imServer().issuedExchange(tinyId).has_value(); });
}

// The code the program's own local server set printed for `phone` (the
// host's "sms to +86 PHONE: CODE" line); "" when none came.
inline std::string printedSmsCode(HostProcess& tavolen, const std::string& phone) {
  const std::string prefix = "sms to +86 " + phone + ": ";
  const std::string line = tavolen.waitForLine(prefix);
  return line.empty() ? std::string() : line.substr(prefix.size());
}

// The window's text dump that a "tree" answer carries.
inline std::string dumpOf(const std::string& answer) {
  if (answer.rfind("tree ", 0) != 0) return std::string();
  // The dump is one JSON text; read it as the only element of an array.
  const auto list = plat::json::parse("[" + answer.substr(5) + "]");
  return list && list->isArray() && list->size() == 1 && (*list)[0].isString() ? (*list)[0].asString()
                                                                              : std::string();
}

// Until the host's window tree holds `text` (its last dump in `tree`).
inline bool treeShows(HostProcess& host, const std::string& text, std::string* tree) {
  bool shown = false;
  until([&] {
    const std::string answer = host.command("tree");
    *tree = dumpOf(answer);
    shown = tree->find(text) != std::string::npos;
    return shown || answer.empty();
  });
  return shown;
}

// Until the host answers a window tree without `text` (its last dump in
// `tree`): a screen or view gone; an empty answer is no tree.
inline bool treeLacks(HostProcess& host, const std::string& text, std::string* tree) {
  return until([&] {
    *tree = dumpOf(host.command("tree"));
    return !tree->empty() && tree->find(text) == std::string::npos;
  });
}

// Until the host shows `text` where a person sees it: what a peer sends
// may take longer than one "wait" of the host, so the wait is asked again
// within the overall limit.
inline std::string waitShown(HostProcess& host, const std::string& text) {
  std::string answer;
  until([&] { return (answer = host.command("wait " + text)) == "ok" || answer.empty(); });
  return answer;
}

// Whether the folder holds a picture of the screen (the host's names).
inline bool hasPicture(const std::filesystem::path& shots, const std::string& screen) {
  // Named by the screen, and by a view laid over it, if any (a toast).
  const std::regex name("[0-9]{3}-" + screen + "(-[A-Za-z]+)?[.]png");
  std::error_code ec;
  for (const auto& file : std::filesystem::directory_iterator(shots, ec)) {
    if (std::regex_match(file.path().filename().string(), name)) return true;
  }
  return false;
}

// The newest picture of the folder whose name ends in `suffix` (the host
// numbers its pictures in order: "snapshot NAME" ends in "-NAME.png"), or
// none.
inline std::filesystem::path newestPicture(const std::filesystem::path& shots, const std::string& suffix) {
  std::filesystem::path newest;
  std::error_code ec;
  for (const auto& file : std::filesystem::directory_iterator(shots, ec)) {
    const std::string name = file.path().filename().string();
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        (newest.empty() || name > newest.filename().string())) {
      newest = file.path();
    }
  }
  return newest;
}

// The first-run introduction is over: it would lie over the sign-in for
// the seconds it plays. Nothing else is stored.
inline void skipIntroduction(const std::filesystem::path& data) {
  std::string why;
  ASSERT_TRUE(plat::AppPaths::setHome(data.string(), &why)) << why;
  ASSERT_TRUE(plat::AppPaths::ensureFolders(&why)) << why;
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value("1"), "BQSTART");
  defaults.synchronize();
}

// Starts the host on the local server set at `base` with its data in
// `folder`/data (the introduction skipped) and its pictures in
// `folder`/shots, and the `extra` options, then signs in by phone as
// `signInByPhone` does.
inline void startSignedIn(HostProcess& tavolen, host::LocalServerSet& set, const std::filesystem::path& folder,
                          uint16_t base, const std::string& phone, uint64_t tinyId,
                          const std::vector<std::string>& extra = {}) {
  skipIntroduction(folder / "data");
  std::vector<std::string> args = {TAVOLEN_PROGRAM, "--data", (folder / "data").string(), "--server-set", "local",
                                   "--port-base", std::to_string(base), "--snapshot", (folder / "shots").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  ASSERT_TRUE(tavolen.start(args));
  signInByPhone(tavolen, set, phone, tinyId);
}

// The same beside the test's own set, in its folder, once the set started.
inline void startSignedIn(HostProcess& tavolen, SetInFolder& run, const std::string& phone, uint64_t tinyId,
                          const std::vector<std::string>& extra = {}) {
  ASSERT_NE(run.base, 0) << run.error;
  startSignedIn(tavolen, run.set, run.folder, run.base, phone, tinyId, extra);
}

}  // namespace hoste2e
