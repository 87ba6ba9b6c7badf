// KitProcess: one kit_peer process driven by a test, commands on its
// standard input and its answers collected line by line; and Fields, the
// "key=value" reading of a described message. Every wait is bounded.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileManager.h"

extern char** environ;

namespace kitpeer {

inline constexpr std::chrono::seconds kWait{30};

// One kit process: commands go to its standard input, its standard output
// is collected line by line, its log goes to a file beside its data folder.
class KitProcess {
 public:
  // `form`: the port download-form addresses name (0: the build's).
  KitProcess(const std::string& folder, const std::string& logFile, uint16_t tcp, uint16_t http,
             uint16_t form = 0)
      : logFile_(logFile) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string tcpText = std::to_string(tcp);
    const std::string httpText = std::to_string(http);
    const std::string formText = std::to_string(form);
    std::vector<char*> argv = {const_cast<char*>(KIT_PEER_PATH), const_cast<char*>(folder.c_str()),
                               const_cast<char*>(tcpText.c_str()),
                               const_cast<char*>(httpText.c_str())};
    if (form != 0) argv.push_back(const_cast<char*>(formText.c_str()));
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, KIT_PEER_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(in[1]);
      close(out[0]);
      return;
    }
    input_ = in[1];
    output_ = out[0];
    reader_ = std::thread([this] { readLines(); });
  }
  ~KitProcess() {
    if (input_ >= 0) close(input_);
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (output_ >= 0) close(output_);
  }
  KitProcess(const KitProcess&) = delete;
  KitProcess& operator=(const KitProcess&) = delete;

  bool running() const { return pid_ > 0 && !exited_; }

  void send(const std::string& line) {
    const std::string framed = line + "\n";
    if (input_ < 0 || write(input_, framed.data(), framed.size()) !=
                          static_cast<ssize_t>(framed.size())) {
      ADD_FAILURE() << "cannot write to the kit: " << line;
    }
  }

  // The first line not taken yet that starts with `prefix`, taken now; none
  // when it has not come within the wait.
  std::optional<std::string> next(const std::string& prefix) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<std::string> found;
    arrived_.wait_for(lock, kWait, [&] {
      for (size_t i = 0; i < lines_.size(); ++i) {
        if (!taken_[i] && lines_[i].rfind(prefix, 0) == 0) {
          taken_[i] = true;
          found = lines_[i];
          return true;
        }
      }
      return closed_;
    });
    return found;
  }
  // Every line so far that starts with `prefix`.
  std::vector<std::string> all(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const std::string& line : lines_) {
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }

  // Waits for the process to end by itself; its exit status.
  std::optional<int> waitForExit() {
    const auto limit = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < limit) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  std::string transcript() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const std::string& line : lines_) out += "  > " + line + "\n";
    return out;
  }
  std::string logTail() const {
    std::ifstream in(logFile_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string out;
    for (size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i) {
      out += "  | " + lines[i] + "\n";
    }
    return out;
  }

 private:
  void readLines() {
    std::string pending;
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n <= 0) break;
      pending.append(buffer, static_cast<size_t>(n));
      size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(pending.substr(0, end));
        taken_.push_back(false);
        pending.erase(0, end + 1);
        arrived_.notify_all();
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    arrived_.notify_all();
  }

  std::string logFile_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int input_ = -1;
  int output_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> lines_;
  std::vector<bool> taken_;
  bool closed_ = false;
};

inline // "key=value" fields of a described message; `elem0` is the rest of the
// line, since a text can hold blanks.
std::map<std::string, std::string> Fields(const std::string& line) {
  std::map<std::string, std::string> fields;
  const size_t elem = line.find(" elem0=");
  std::istringstream words(line.substr(0, elem));
  for (std::string word; words >> word;) {
    const size_t eq = word.find('=');
    if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
  }
  if (elem != std::string::npos) fields["elem0"] = line.substr(elem + 7);
  return fields;
}

using KitMap = std::map<std::string, std::unique_ptr<KitProcess>>;

// After a failed test: what each kit said and the end of its log, on
// standard error.
inline void dumpKits(const KitMap& kits) {
  for (const auto& [name, kit] : kits) {
    if (!kit) continue;
    std::fprintf(stderr, "--- %s said:\n%s--- %s logged:\n%s", name.c_str(),
                 kit->transcript().c_str(), name.c_str(), kit->logTail().c_str());
  }
}

// Starts (or starts again) the kit of `name` on its data folder under
// `home`, talking to the access point's ports (and naming the download
// form's `form` port, when not 0), and starts its IM kit.
inline KitProcess& launchKit(KitMap& kits, const std::string& home, const std::string& name,
                             uint16_t tcp, uint16_t http, uint32_t sdkAppId, uint16_t form = 0) {
  const std::string folder = home + "/" + name;
  plat::FileManager::createDirectory(folder, true);
  auto& slot = kits[name];
  slot.reset();
  slot = std::make_unique<KitProcess>(folder, home + "/" + name + ".log", tcp, http, form);
  EXPECT_TRUE(slot->running()) << "kit_peer did not start";
  slot->send("start " + std::to_string(sdkAppId));
  EXPECT_EQ(slot->next("start "), "start 0");
  return *slot;
}

}  // namespace kitpeer
