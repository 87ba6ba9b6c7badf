#include "platform/StorageTrouble.h"

#include <errno.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>

#include <json/value.h>

#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"

namespace plat {
namespace {

// The room a file system must have again before a full disk's episode
// ends: a write that fits in the last few pages is no sign that the disk
// has room, and ending the episode on it would tell the person again at
// the next refusal.
constexpr unsigned long long kRoomAgain = 1ull << 20;

struct State {
  std::mutex mutex;
  StorageTrouble::Sink sink;
  std::atomic<bool> full{false};
  // The file system that is full (under mutex): a write to another one
  // says nothing of it.
  dev_t fullDevice = 0;
  std::set<std::string> reported;  // paths refused for other reasons
};

// Never destroyed: the kits' threads write (and fail to) while the process
// exits.
State& state() {
  static auto* s = new State();
  return *s;
}

void emit(const std::string& line) {
  StorageTrouble::Sink sink;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    sink = state().sink;
  }
  if (sink) {
    sink(line);
    return;
  }
  const std::string whole = line + "\n";
  // One write: the line never interleaves with another thread's.
  if (::write(STDERR_FILENO, whole.data(), whole.size()) < 0) return;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The device of the file system that holds `path`'s folder (0: unknown).
dev_t deviceOf(const std::string& path) {
  struct stat st;
  return ::stat(folderOf(path).c_str(), &st) == 0 ? st.st_dev : 0;
}

bool hasRoom(const std::string& path) {
  const std::string folder = folderOf(path);
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (deviceOf(path) != state().fullDevice) return false;
  }
  struct statvfs fs;
  if (::statvfs(folder.c_str(), &fs) != 0) return false;
  return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= kRoomAgain;
}

void refused(const std::string& path, bool full, const std::string& reason) {
  const std::string line = (full ? "storage full: cannot write " : "cannot write ") + path + ": " + reason;
  if (full) {
    if (state().full.exchange(true)) return;
    {
      std::lock_guard<std::mutex> lock(state().mutex);
      state().fullDevice = deviceOf(path);
    }
    emit(line);
    Json::Value info(Json::objectValue);
    info["path"] = path;
    info["error"] = reason;
    postToMain([info] { NotificationCenter::defaultCenter().postNotificationName(kStorageFullNotification, {}, info); });
    return;
  }
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (!state().reported.insert(path).second) return;
  }
  emit(line);
}

}  // namespace

void StorageTrouble::writeRefused(const std::string& path, int errorNumber) {
  refused(path, errorNumber == ENOSPC || errorNumber == EDQUOT, std::generic_category().message(errorNumber));
}

void StorageTrouble::writeRefused(const std::string& path, bool full, const std::string& reason) {
  refused(path, full, reason);
}

void StorageTrouble::writeDone(const std::string& path) {
  if (!state().full.load(std::memory_order_relaxed)) return;
  if (hasRoom(path)) state().full.store(false);
}

bool StorageTrouble::full() { return state().full.load(); }

void StorageTrouble::report(const std::string& line) { emit(line); }

void StorageTrouble::setReportSink(Sink sink) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().sink = std::move(sink);
}

void StorageTrouble::resetForTesting() {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().full.store(false);
  state().reported.clear();
}

}  // namespace plat
